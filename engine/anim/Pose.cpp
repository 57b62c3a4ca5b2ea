// Weighted sums of node placements and morph weights, worked out as they are read.
#include "engine/anim/Pose.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"

namespace tg {

void Pose::resize(std::size_t nodes, std::size_t morphCount) {
    translation_.assign(nodes, Vec3(0.0f));
    scale_.assign(nodes, Vec3(0.0f));
    rotation_.assign(nodes, Vec4(0.0f));
    wT_.assign(nodes, 0.0f);
    wR_.assign(nodes, 0.0f);
    wS_.assign(nodes, 0.0f);
    state_.assign(nodes, Pending);
    morph_.assign(morphCount, 0.0f);
    wM_.assign(morphCount, 0.0f);
    played_.clear();
    // A cross-fade between two blends plays four clips: room for them from the start, so the
    // first cross-fade does not grow the list mid-game.
    played_.reserve(4);
    rest_ = nullptr;
    restMorph_ = nullptr;
    finished_ = false;
    anySettled_ = false;
    morphSummed_ = true;
    source_ = nullptr;
}

void Pose::clear() {
    // A node's sums are zeroed when it is next worked out.
    if (anySettled_) std::fill(state_.begin(), state_.end(), Pending);
    anySettled_ = false;
    played_.clear();
    rest_ = nullptr;
    restMorph_ = nullptr;
    finished_ = false;
    morphSummed_ = false;
    source_ = nullptr;
}

void Pose::accumulateTranslation(std::size_t node, const Vec3& v, float w) const {
    translation_[node] += v * w;
    wT_[node] += w;
}

void Pose::accumulateRotation(std::size_t node, const Quat& q, float w) const {
    Vec4 v(q.x, q.y, q.z, q.w);
    // q and -q are one rotation: add each in the half nearest what is summed so far.
    if (glm::dot(rotation_[node], v) < 0.0f) v = -v;
    rotation_[node] += v * w;
    wR_[node] += w;
}

void Pose::accumulateScale(std::size_t node, const Vec3& v, float w) const {
    scale_[node] += v * w;
    wS_[node] += w;
}

void Pose::play(const AnimationClip& clip, float time, float w) {
    fill();  // a deferred source's clips came first
    if (w <= 0.0f) return;
    played_.push_back({&clip, time, w});
    morphSummed_ = false;
    // A node read before this clip came has its sums already: add the clip to those at once.
    if (!anySettled_) return;
    for (const AnimationChannel& c : clip.channels) {
        if (!c.movesNode()) continue;
        const auto node = static_cast<std::size_t>(c.target);
        if (node < state_.size() && state_[node] == Settled) addChannel(c, time, w);
    }
}

// One channel's value at `time`, between its keys, added into its node.
void Pose::addChannel(const AnimationChannel& c, float time, float w) const {
    std::size_t i = 0, j = 0;
    float f = 0.0f;
    c.keysAt(time, i, j, f);
    const float* a = &c.values[i * static_cast<std::size_t>(c.width)];
    const float* b = &c.values[j * static_cast<std::size_t>(c.width)];
    const auto node = static_cast<std::size_t>(c.target);
    switch (c.path) {
        case ChannelPath::Translation:
            accumulateTranslation(node, glm::mix(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]), f), w);
            break;
        case ChannelPath::Scale: accumulateScale(node, glm::mix(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]), f), w); break;
        case ChannelPath::Rotation:
            accumulateRotation(node, glm::slerp(Quat(a[3], a[0], a[1], a[2]), Quat(b[3], b[0], b[1], b[2]), f), w);
            break;
        case ChannelPath::Weights: break;  // summed with the morphs
    }
}

// What finish() fills in for a node the clips left short of a whole weight.
void Pose::complete(std::size_t node) const {
    if (!finished_ || !rest_ || node >= rest_->size()) return;
    const NodeRest& r = (*rest_)[node];
    if (wT_[node] >= 1.0f) translation_[node] /= wT_[node];
    else translation_[node] += r.translation * (1.0f - wT_[node]);
    if (wS_[node] >= 1.0f) scale_[node] /= wS_[node];
    else scale_[node] += r.scale * (1.0f - wS_[node]);
    if (wR_[node] < 1.0f) accumulateRotation(node, r.rotation, 1.0f - wR_[node]);
}

void Pose::zero(std::size_t node) const {
    translation_[node] = scale_[node] = Vec3(0.0f);
    rotation_[node] = Vec4(0.0f);
    wT_[node] = wR_[node] = wS_[node] = 0.0f;
}

void Pose::settled(std::size_t node) const {
    complete(node);
    state_[node] = Settled;
    anySettled_ = true;
}

void Pose::settleWanted() const {
    const std::size_t n = state_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (state_[i] == Wanted) zero(i);
    for (const Played& p : played_)
        for (const AnimationChannel& c : p.clip->channels) {
            if (!c.movesNode()) continue;
            const auto node = static_cast<std::size_t>(c.target);
            if (node < n && state_[node] == Wanted) addChannel(c, p.time, p.w);
        }
    for (std::size_t i = 0; i < n; ++i)
        if (state_[i] == Wanted) settled(i);
}

// Node by node the sums take the same additions in the same order as settleWanted's: clip after
// clip, each clip's channels in their order.
void Pose::settleListed(const std::vector<int>& nodes) const {
    for (int n : nodes) zero(static_cast<std::size_t>(n));
    for (const Played& p : played_)
        for (int n : nodes)
            for (int c : p.clip->channelsOf(n)) addChannel(p.clip->channels[static_cast<std::size_t>(c)], p.time, p.w);
    for (int n : nodes) settled(static_cast<std::size_t>(n));
}

void Pose::settleOne(std::size_t node) const {
    state_[node] = Wanted;
    listed_.assign(1, static_cast<int>(node));
    settleListed(listed_);
}

void Pose::settle(const std::vector<int>& nodes) const {
    fill();
    listed_.clear();
    for (int i : nodes)
        if (i >= 0 && static_cast<std::size_t>(i) < state_.size() && state_[static_cast<std::size_t>(i)] == Pending) {
            state_[static_cast<std::size_t>(i)] = Wanted;
            listed_.push_back(i);
        }
    if (listed_.empty()) return;
    // A few nodes (a hand's chain) are summed from their own channels; many, in one pass over all.
    if (listed_.size() * 4 < state_.size())
        settleListed(listed_);
    else
        settleWanted();
}

void Pose::settleAll() const {
    fill();
    bool any = false;
    for (std::uint8_t& s : state_)
        if (s == Pending) {
            s = Wanted;
            any = true;
        }
    if (any) settleWanted();
}

void Pose::sumMorphs() const {
    std::fill(morph_.begin(), morph_.end(), 0.0f);
    std::fill(wM_.begin(), wM_.end(), 0.0f);
    // Clips come from files: a channel reaching past the model's slots is cut where they end.
    auto add = [&](std::size_t slot, const float* a, const float* b, float f, std::size_t count, float w) {
        if (slot >= morph_.size() || count == 0) return;
        count = std::min(count, morph_.size() - slot);
        float* m = morph_.data() + slot;
        float* wm = wM_.data() + slot;
        for (std::size_t i = 0; i < count; ++i) {
            m[i] += (a[i] + (b[i] - a[i]) * f) * w;
            wm[i] += w;
        }
    };
    for (const Played& p : played_)
        for (const AnimationChannel& c : p.clip->channels) {
            if (c.path != ChannelPath::Weights || c.times.empty() || c.target < 0) continue;
            std::size_t i = 0, j = 0;
            float f = 0.0f;
            c.keysAt(p.time, i, j, f);
            const auto width = static_cast<std::size_t>(std::max(c.width, 0));
            add(static_cast<std::size_t>(c.target), &c.values[i * width], &c.values[j * width], f, width, p.w);
        }
    if (finished_)
        for (std::size_t i = 0; i < morph_.size(); ++i) {
            const float restValue = restMorph_ && i < restMorph_->size() ? (*restMorph_)[i] : 0.0f;
            if (wM_[i] >= 1.0f) morph_[i] /= wM_[i];
            else morph_[i] += restValue * (1.0f - wM_[i]);
        }
    morphSummed_ = true;
}

const std::vector<float>& Pose::morph() const {
    fill();
    if (!morphSummed_) sumMorphs();
    return morph_;
}

void Pose::finish(const std::vector<NodeRest>& rest, const std::vector<float>& restMorph) {
    fill();
    rest_ = &rest;
    finished_ = true;
    // Nodes read before now are completed now; the rest as they are read.
    if (anySettled_)
        for (std::size_t i = 0; i < state_.size(); ++i)
            if (state_[i] == Settled) complete(i);
    restMorph_ = &restMorph;
    morphSummed_ = false;
}

Quat Pose::rotation(std::size_t node) const {
    fill();
    settleNode(node);
    const Vec4& v = rotation_[node];
    const float len = glm::length(v);
    if (len < 1e-8f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return Quat(v.w / len, v.x / len, v.y / len, v.z / len);
}

}  // namespace tg
