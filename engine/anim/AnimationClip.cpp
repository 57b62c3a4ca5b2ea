// Sampling key frames.
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace tg {
namespace {

// The key at or before `t` and how far it is towards the next.
void locate(const std::vector<float>& times, float t, std::size_t& i, float& f) {
    if (times.size() < 2 || t <= times.front()) {
        i = 0;
        f = 0.0f;
        return;
    }
    if (t >= times.back()) {
        // The last pair at full fraction, not the last key itself, so that key i + 1 still exists.
        i = times.size() - 2;
        f = 1.0f;
        return;
    }
    // upper_bound finds the first key later than t, so the one before it is at or before t: with
    // keys at 0, 1 and 3, t = 1.5 gives i = 1 and f = 0.25.
    i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    f = span > 0.0f ? (t - times[i]) / span : 0.0f;
}

}  // namespace

float AnimationClip::localTime(float time, bool loop) const {
    if (duration <= 0.0f) return 0.0f;
    if (loop) {
        float t = std::fmod(time, duration);
        // fmod keeps the sign of time: -0.5 in a 2 second clip leaves -0.5, which becomes 1.5.
        return t < 0.0f ? t + duration : t;
    }
    return std::clamp(time, 0.0f, duration);
}

void AnimationChannel::keysAt(float time, std::size_t& i, std::size_t& j, float& f) const {
    i = 0;
    f = 0.0f;
    locate(times, time, i, f);
    if (interpolation == Interpolation::Step) {
        // locate gives 1 only from the last key's time on; without this step the key before it
        // would be held there.
        if (f >= 1.0f) ++i;
        f = 0.0f;
    }
    // With a single key, j equals i.
    j = times.empty() ? 0 : std::min(i + 1, times.size() - 1);
}

const std::vector<int>& AnimationClip::channelsOf(int node) const {
    if (byNodeFor_ != channels.size()) {
        byNode_.clear();
        byNodeFor_ = channels.size();
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const AnimationChannel& c = channels[i];
            if (!c.movesNode()) continue;
            const auto n = static_cast<std::size_t>(c.target);
            if (n >= byNode_.size()) byNode_.resize(n + 1);
            byNode_[n].push_back(static_cast<int>(i));
        }
    }
    // Static, so the returned reference outlives the call.
    static const std::vector<int> none;
    return node >= 0 && static_cast<std::size_t>(node) < byNode_.size() ? byNode_[static_cast<std::size_t>(node)] : none;
}

void AnimationClip::sample(float time, bool loop, float weight, Pose& pose) const {
    if (weight <= 0.0f) return;
    pose.play(*this, localTime(time, loop), weight);
}

}  // namespace tg
