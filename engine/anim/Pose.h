// Pose: where every node of a model stands and how far each morph target is applied, as clips
// leave them. Clips add into a pose with weights; finish() then fills what they did not cover
// from the model's rest pose, so half a clip cross-faded with nothing is half-way to rest.
//
// A played clip is worked out lazily: a node's place is summed from the clips when something first
// reads it this frame (the drawing reads every node of a figure it draws, a held gun only its hand's
// chain), and morph weights when the drawing first asks for them. A figure nobody draws costs only
// what its held gun reads. The sums are the ones an eager pass would make, in the same order, so
// the result is the same to the bit. All of it runs on the frame loop's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"

namespace tg {

class AnimationClip;
struct AnimationChannel;
class Pose;

// Who plays its clips into a pose only when the pose is first read (an animator): handed to
// Pose::defer, it is asked once, before the first read after the pose was cleared.
class PoseSource {
public:
    virtual void fillPose(Pose& pose) = 0;

protected:
    ~PoseSource() = default;
};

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

    // After clear(): this frame's clips and finish() come from `source`, asked at the first read
    // (or at play(), finish() or playDeferred()). A source that goes away or would play something
    // else first has itself asked with playDeferred().
    void defer(PoseSource& source) { source_ = &source; }
    void playDeferred() const { fill(); }

    // Adds `clip` at `time` seconds into it (already wrapped or held at its ends) with weight w,
    // worked out node by node as they are read (AnimationClip::sample wraps the time and calls
    // this). Call it before this frame's pose is read; the clip must live until the next clear()
    // (keep() holds its model).
    void play(const AnimationClip& clip, float time, float w);

    // Holds what the played clips belong to (the model an animator samples) while the pose needs it.
    template <class T>
    void keep(const std::shared_ptr<T>& owner) {
        if (owner_.get() != static_cast<const void*>(owner.get())) owner_ = owner;
    }

    // Completes the pose from the rest pose (nodes' own placement, meshes' default weights). Both
    // are read as nodes are, so they must live until the next clear() (they are the model's).
    void finish(const std::vector<NodeRest>& rest, const std::vector<float>& restMorph);

    std::size_t nodeCount() const { return translation_.size(); }
    const Vec3& translation(std::size_t node) const {
        fill();
        settleNode(node);
        return translation_[node];
    }
    Quat rotation(std::size_t node) const;
    const Vec3& scale(std::size_t node) const {
        fill();
        settleNode(node);
        return scale_[node];
    }
    // Works out these nodes (or all) in one pass over the played clips, for a reader about to read
    // many; reading a node works it out alone. Out-of-range nodes are passed over.
    void settle(const std::vector<int>& nodes) const;
    void settleAll() const;
    // The morph weights: the clips' sums, completed from the rest weights once finish() has run.
    const std::vector<float>& morph() const;

private:
    struct Played {
        const AnimationClip* clip;
        float time, w;
    };
    enum : std::uint8_t { Pending = 0, Wanted = 1, Settled = 2 };
    // The deferred source's clips, played in now (the pose's sums are all worked out lazily, so
    // playing them in is part of reading it).
    void fill() const {
        if (source_) {
            PoseSource* s = source_;
            source_ = nullptr;
            s->fillPose(const_cast<Pose&>(*this));
        }
    }
    void sumMorphs() const;
    void settleNode(std::size_t node) const {
        if (state_[node] != Settled) settleOne(node);
    }
    void settleOne(std::size_t node) const;
    void settleWanted() const;  // every Wanted node, from the played clips, then completed
    // The same for a few nodes, all of them Wanted and none twice: only their channels are read.
    void settleListed(const std::vector<int>& nodes) const;
    void addChannel(const AnimationChannel& c, float time, float w) const;
    void accumulateTranslation(std::size_t node, const Vec3& v, float w) const;
    void accumulateRotation(std::size_t node, const Quat& q, float w) const;
    void accumulateScale(std::size_t node, const Vec3& v, float w) const;
    void complete(std::size_t node) const;
    void zero(std::size_t node) const;     // its sums back to nothing, before it is worked out
    void settled(std::size_t node) const;  // completed and marked worked out

    // Per node: the sums, and how far this frame's played clips are in them.
    mutable std::vector<Vec3> translation_, scale_;
    mutable std::vector<Vec4> rotation_;  // summed quaternions (x, y, z, w), kept in one hemisphere
    mutable std::vector<float> wT_, wR_, wS_;
    mutable std::vector<std::uint8_t> state_;
    mutable std::vector<int> listed_;  // the few nodes a read asks for
    std::vector<Played> played_;
    const std::vector<NodeRest>* rest_ = nullptr;
    const std::vector<float>* restMorph_ = nullptr;
    bool finished_ = false;
    // Some node has been worked out since the last clear(): most figures nobody draws are never
    // read, and their frames then walk no node list at all.
    mutable bool anySettled_ = false;
    mutable bool morphSummed_ = true;
    mutable std::vector<float> morph_, wM_;
    std::shared_ptr<const void> owner_;
    mutable PoseSource* source_ = nullptr;
};

}  // namespace tg
