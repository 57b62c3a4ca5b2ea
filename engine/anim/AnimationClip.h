// AnimationClip: one named animation of a model (a glTF animation): key frames of node
// translations, rotations and scales and of mesh morph weights, sampled at any time into a Pose.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Pose.h"

namespace tg {

enum class ChannelPath { Translation, Rotation, Scale, Weights };
enum class Interpolation { Linear, Step };

struct AnimationChannel {
    int target = 0;  // node index; for Weights, the first morph slot of the node's mesh
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    int width = 3;               // values a key: 3, 4 (rotation x, y, z, w) or the mesh's target count
    std::vector<float> times;    // ascending seconds
    std::vector<float> values;   // times.size() * width

    // The keys either side of `time` (i, then j) and how far from i toward j it is, as the channel's
    // interpolation reads them; held at the first and last key.
    void keysAt(float time, std::size_t& i, std::size_t& j, float& f) const;
    // Whether it moves a node (rather than setting morph weights), and has keys to do it with.
    bool movesNode() const { return path != ChannelPath::Weights && !times.empty() && target >= 0; }
};

class AnimationClip {
public:
    std::string name;
    float duration = 0.0f;  // the last key's time
    std::vector<AnimationChannel> channels;

    // Adds the clip at `time` seconds (wrapped into the clip when looping, else held at its ends)
    // into `pose` with `weight` (Pose::play: worked out as the pose is read).
    void sample(float time, bool loop, float weight, Pose& pose) const;
    // The time inside the clip that `time` comes to.
    float localTime(float time, bool loop) const;
    // The places in `channels` of the node channels (not morph weights) that move `node`, in
    // their order there; empty for a node it does not move.
    const std::vector<int>& channelsOf(int node) const;

private:
    mutable std::vector<std::vector<int>> byNode_;  // worked out at the first ask
    mutable std::size_t byNodeFor_ = 0;             // the number of channels it was for
};

}  // namespace tg
