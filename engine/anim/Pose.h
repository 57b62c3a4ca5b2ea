// Pose: where every node of a model stands and how far each morph target is applied, as clips
// leave them. Clips add into a pose with weights; finish() then fills what they did not cover
// from the model's rest pose, so half a clip cross-faded with nothing is half-way to rest.
#pragma once

#include <cstddef>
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
    void addMorph(std::size_t slot, float value, float w);
    // `count` slots from `slot` on, each at a + (b - a) * f of its keys a and b, with weight w.
    void addMorphs(std::size_t slot, const float* a, const float* b, float f, std::size_t count, float w);

    // Completes the pose from the rest pose (nodes' own placement, meshes' default weights).
    void finish(const std::vector<NodeRest>& rest, const std::vector<float>& restMorph);

    std::size_t nodeCount() const { return translation_.size(); }
    const Vec3& translation(std::size_t node) const { return translation_[node]; }
    Quat rotation(std::size_t node) const;
    const Vec3& scale(std::size_t node) const { return scale_[node]; }
    const std::vector<float>& morph() const { return morph_; }

private:
    std::vector<Vec3> translation_, scale_;
    std::vector<Vec4> rotation_;  // summed quaternions (x, y, z, w), kept in one hemisphere
    std::vector<float> wT_, wR_, wS_;
    std::vector<float> morph_, wM_;
};

}  // namespace tg
