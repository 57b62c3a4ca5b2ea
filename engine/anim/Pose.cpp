// Weighted sums of node placements and morph weights.
#include "engine/anim/Pose.h"

#include <algorithm>

namespace tg {

void Pose::resize(std::size_t nodes, std::size_t morphCount) {
    translation_.assign(nodes, Vec3(0.0f));
    scale_.assign(nodes, Vec3(0.0f));
    rotation_.assign(nodes, Vec4(0.0f));
    wT_.assign(nodes, 0.0f);
    wR_.assign(nodes, 0.0f);
    wS_.assign(nodes, 0.0f);
    morph_.assign(morphCount, 0.0f);
    wM_.assign(morphCount, 0.0f);
}

void Pose::clear() {
    std::fill(translation_.begin(), translation_.end(), Vec3(0.0f));
    std::fill(scale_.begin(), scale_.end(), Vec3(0.0f));
    std::fill(rotation_.begin(), rotation_.end(), Vec4(0.0f));
    std::fill(wT_.begin(), wT_.end(), 0.0f);
    std::fill(wR_.begin(), wR_.end(), 0.0f);
    std::fill(wS_.begin(), wS_.end(), 0.0f);
    std::fill(morph_.begin(), morph_.end(), 0.0f);
    std::fill(wM_.begin(), wM_.end(), 0.0f);
}

void Pose::addTranslation(std::size_t node, const Vec3& v, float w) {
    translation_[node] += v * w;
    wT_[node] += w;
}

void Pose::addRotation(std::size_t node, const Quat& q, float w) {
    Vec4 v(q.x, q.y, q.z, q.w);
    // q and -q are one rotation: add each in the half nearest what is summed so far.
    if (glm::dot(rotation_[node], v) < 0.0f) v = -v;
    rotation_[node] += v * w;
    wR_[node] += w;
}

void Pose::addScale(std::size_t node, const Vec3& v, float w) {
    scale_[node] += v * w;
    wS_[node] += w;
}

void Pose::addMorph(std::size_t slot, float value, float w) {
    morph_[slot] += value * w;
    wM_[slot] += w;
}

void Pose::addMorphs(std::size_t slot, const float* a, const float* b, float f, std::size_t count, float w) {
    // Clips come from files: a channel reaching past the model's slots is cut where they end.
    if (slot >= morph_.size()) return;
    count = std::min(count, morph_.size() - slot);
    float* m = morph_.data() + slot;
    float* wm = wM_.data() + slot;
    for (std::size_t k = 0; k < count; ++k) {
        m[k] += (a[k] + (b[k] - a[k]) * f) * w;
        wm[k] += w;
    }
}

void Pose::finish(const std::vector<NodeRest>& rest, const std::vector<float>& restMorph) {
    const std::size_t n = std::min(rest.size(), translation_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const NodeRest& r = rest[i];
        if (wT_[i] >= 1.0f) translation_[i] /= wT_[i];
        else translation_[i] += r.translation * (1.0f - wT_[i]);
        if (wS_[i] >= 1.0f) scale_[i] /= wS_[i];
        else scale_[i] += r.scale * (1.0f - wS_[i]);
        if (wR_[i] < 1.0f) addRotation(i, r.rotation, 1.0f - wR_[i]);
    }
    for (std::size_t i = 0; i < morph_.size(); ++i) {
        const float restValue = i < restMorph.size() ? restMorph[i] : 0.0f;
        if (wM_[i] >= 1.0f) morph_[i] /= wM_[i];
        else morph_[i] += restValue * (1.0f - wM_[i]);
    }
}

Quat Pose::rotation(std::size_t node) const {
    const Vec4& v = rotation_[node];
    const float len = glm::length(v);
    if (len < 1e-8f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return Quat(v.w / len, v.x / len, v.y / len, v.z / len);
}

}  // namespace tg
