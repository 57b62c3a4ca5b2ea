// Pose: where every node of a model stands and how far each morph target is applied, as clips
// leave them. Clips add into a pose with weights; finish() then fills what they did not cover
// from the model's rest pose, so half a clip cross-faded with nothing is half-way to rest.
// Morph weights only change how a figure is drawn, so they are summed when first read (by the
// drawing, on the frame loop's thread) rather than for every figure every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"

namespace tg {

struct NodeRest {
    Vec3 translation{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
};

class Pose {
public:
    // Sized for `nodes` nodes and morph weights in `morphCount` slots (every mesh's targets laid
    // end to end); the sizes stay, so a pose reused every frame allocates nothing.
    void resize(std::size_t nodes, std::size_t morphCount);
    void clear();  // every weight back to 0, ready for this frame's clips

    void addTranslation(std::size_t node, const Vec3& v, float w);
    void addRotation(std::size_t node, const Quat& q, float w);
    void addScale(std::size_t node, const Vec3& v, float w);
    // `count` slots from `slot` on, each at a + (b - a) * f of its keys a and b, with weight w.
    // The keys are read when the weights are first asked for, until the next clear(): they must
    // live that long (keep() holds what they belong to).
    void addMorphs(std::size_t slot, const float* a, const float* b, float f, std::size_t count, float w);
    // Holds what the morph keys belong to (the model an animator samples) while the pose needs it.
    template <class T>
    void keep(const std::shared_ptr<T>& owner) {
        if (owner_.get() != static_cast<const void*>(owner.get())) owner_ = owner;
    }

    // Completes the pose from the rest pose (nodes' own placement, meshes' default weights).
    void finish(const std::vector<NodeRest>& rest, const std::vector<float>& restMorph);

    std::size_t nodeCount() const { return translation_.size(); }
    const Vec3& translation(std::size_t node) const { return translation_[node]; }
    Quat rotation(std::size_t node) const;
    const Vec3& scale(std::size_t node) const { return scale_[node]; }
    // The morph weights: the clips' sums, completed from the rest weights once finish() has run.
    const std::vector<float>& morph() const;

private:
    struct MorphKeys {
        const float* a;
        const float* b;
        float f, w;
        std::size_t slot, count;
    };
    void sumMorphs() const;

    std::vector<Vec3> translation_, scale_;
    std::vector<Vec4> rotation_;  // summed quaternions (x, y, z, w), kept in one hemisphere
    std::vector<float> wT_, wR_, wS_;
    // Summed on first read from what the clips left, in the order they left it.
    std::vector<MorphKeys> morphKeys_;
    std::vector<float> restMorph_;
    bool finished_ = false;
    mutable bool morphSummed_ = true;
    mutable std::vector<float> morph_, wM_;
    std::shared_ptr<const void> owner_;
};

}  // namespace tg
