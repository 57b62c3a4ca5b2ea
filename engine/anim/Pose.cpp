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
    morphKeys_.clear();
    finished_ = false;
    morphSummed_ = true;
}

void Pose::clear() {
    std::fill(translation_.begin(), translation_.end(), Vec3(0.0f));
    std::fill(scale_.begin(), scale_.end(), Vec3(0.0f));
    std::fill(rotation_.begin(), rotation_.end(), Vec4(0.0f));
    std::fill(wT_.begin(), wT_.end(), 0.0f);
    std::fill(wR_.begin(), wR_.end(), 0.0f);
    std::fill(wS_.begin(), wS_.end(), 0.0f);
    morphKeys_.clear();
    finished_ = false;
    morphSummed_ = false;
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

void Pose::addMorphs(std::size_t slot, const float* a, const float* b, float f, std::size_t count, float w) {
    // Clips come from files: a channel reaching past the model's slots is cut where they end.
    if (slot >= morph_.size() || count == 0) return;
    morphKeys_.push_back({a, b, f, w, slot, std::min(count, morph_.size() - slot)});
    morphSummed_ = false;
}

void Pose::sumMorphs() const {
    std::fill(morph_.begin(), morph_.end(), 0.0f);
    std::fill(wM_.begin(), wM_.end(), 0.0f);
    for (const MorphKeys& k : morphKeys_) {
        float* m = morph_.data() + k.slot;
        float* wm = wM_.data() + k.slot;
        for (std::size_t i = 0; i < k.count; ++i) {
            m[i] += (k.a[i] + (k.b[i] - k.a[i]) * k.f) * k.w;
            wm[i] += k.w;
        }
    }
    if (finished_)
        for (std::size_t i = 0; i < morph_.size(); ++i) {
            const float restValue = i < restMorph_.size() ? restMorph_[i] : 0.0f;
            if (wM_[i] >= 1.0f) morph_[i] /= wM_[i];
            else morph_[i] += restValue * (1.0f - wM_[i]);
        }
    morphSummed_ = true;
}

const std::vector<float>& Pose::morph() const {
    if (!morphSummed_) sumMorphs();
    return morph_;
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
    restMorph_.assign(restMorph.begin(), restMorph.end());
    finished_ = true;
    morphSummed_ = false;
}

Quat Pose::rotation(std::size_t node) const {
    const Vec4& v = rotation_[node];
    const float len = glm::length(v);
    if (len < 1e-8f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return Quat(v.w / len, v.x / len, v.y / len, v.z / len);
}

}  // namespace tg
