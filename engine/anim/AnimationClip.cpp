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
        i = times.size() - 2;
        f = 1.0f;
        return;
    }
    i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    f = span > 0.0f ? (t - times[i]) / span : 0.0f;
}

}  // namespace

float AnimationClip::localTime(float time, bool loop) const {
    if (duration <= 0.0f) return 0.0f;
    if (loop) {
        float t = std::fmod(time, duration);
        return t < 0.0f ? t + duration : t;
    }
    return std::clamp(time, 0.0f, duration);
}

void AnimationClip::sample(float time, bool loop, float weight, Pose& pose) const {
    if (weight <= 0.0f) return;
    const float t = localTime(time, loop);
    for (const AnimationChannel& c : channels) {
        if (c.times.empty()) continue;
        std::size_t i = 0;
        float f = 0.0f;
        locate(c.times, t, i, f);
        if (c.interpolation == Interpolation::Step) {
            if (f >= 1.0f) ++i;
            f = 0.0f;
        }
        const std::size_t j = std::min(i + 1, c.times.size() - 1);
        const float* a = &c.values[i * static_cast<std::size_t>(c.width)];
        const float* b = &c.values[j * static_cast<std::size_t>(c.width)];
        const auto node = static_cast<std::size_t>(c.target);
        switch (c.path) {
            case ChannelPath::Translation:
                pose.addTranslation(node, glm::mix(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]), f), weight);
                break;
            case ChannelPath::Scale:
                pose.addScale(node, glm::mix(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]), f), weight);
                break;
            case ChannelPath::Rotation:
                pose.addRotation(node, glm::slerp(Quat(a[3], a[0], a[1], a[2]), Quat(b[3], b[0], b[1], b[2]), f), weight);
                break;
            case ChannelPath::Weights:
                pose.addMorphs(node, a, b, f, static_cast<std::size_t>(std::max(c.width, 0)), weight);
                break;
        }
    }
}

}  // namespace tg
