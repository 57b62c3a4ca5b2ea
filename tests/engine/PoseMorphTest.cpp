// Morph weights are summed when first read: what is read must be this frame's sum, whichever
// frames were never read, and the keys must still be there when the read comes late.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Pose.h"

using namespace tg;

namespace {

// Two slots; the rest weights are 0.25 and 0.5.
const std::vector<NodeRest> Rest(1);
const std::vector<float> RestMorph{0.25f, 0.5f};

// A clip's channel of morph weights from `slot` on: keys a at 0 s and b at 1 s (a alone when b is empty).
AnimationChannel weights(int slot, const std::vector<float>& a, const std::vector<float>& b = {}) {
    AnimationChannel c;
    c.target = slot;
    c.path = ChannelPath::Weights;
    c.width = static_cast<int>(a.size());
    c.times = b.empty() ? std::vector<float>{0.0f} : std::vector<float>{0.0f, 1.0f};
    c.values = a;
    c.values.insert(c.values.end(), b.begin(), b.end());
    return c;
}

TEST(PoseMorph, EachReadSumsThatFramesKeys) {
    const std::vector<float> a{0.0f, 1.0f}, b{1.0f, 0.0f};
    struct Frame {
        float f, w;    // how far from a to b, and the clip's weight
        bool read;     // whether anything reads the weights this frame
        float w0, w1;  // what a read finds
    };
    const Frame frames[] = {
        {0.0f, 1.0f, true, 0.0f, 1.0f},
        {0.5f, 1.0f, true, 0.5f, 0.5f},
        {1.0f, 1.0f, false, 1.0f, 0.0f},  // not read: the next read must not find it
        {1.0f, 0.5f, true, 0.5f * 1.0f + 0.5f * 0.25f, 0.5f * 0.0f + 0.5f * 0.5f},
        {0.25f, 0.0f, true, 0.25f, 0.5f},  // nothing sampled: the rest weights
    };
    AnimationClip clip;
    clip.channels.push_back(weights(0, a, b));
    Pose pose;
    pose.resize(1, 2);
    int n = 0;
    for (const Frame& fr : frames) {
        SCOPED_TRACE(n++);
        pose.clear();
        pose.play(clip, fr.f, fr.w);
        pose.finish(Rest, RestMorph);
        if (!fr.read) continue;
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(pose.morph().size(), 2u);
            EXPECT_FLOAT_EQ(pose.morph()[0], fr.w0);
            EXPECT_FLOAT_EQ(pose.morph()[1], fr.w1);
        }
    }
}

TEST(PoseMorph, KeysPastTheSlotsAreCutAndTwoClipsAddUp) {
    AnimationClip half, whole;
    half.channels.push_back(weights(1, {1.0f, 1.0f, 1.0f}));  // slot 1 and two past the end
    whole.channels.push_back(weights(5, {1.0f}));              // wholly past the end
    half.channels.push_back(weights(0, {1.0f, 1.0f}));
    Pose pose;
    pose.resize(1, 2);
    pose.clear();
    pose.play(half, 0.0f, 0.5f);
    pose.play(whole, 0.0f, 1.0f);
    pose.finish(Rest, RestMorph);
    EXPECT_FLOAT_EQ(pose.morph()[0], 0.5f + 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(pose.morph()[1], 1.0f);
}

TEST(PoseMorph, TheKeptOwnerOutlivesEveryoneElsesHold) {
    auto keys = std::make_shared<AnimationClip>();
    keys->channels.push_back(weights(0, {0.75f, 0.125f}));
    Pose pose;
    pose.resize(1, 2);
    pose.clear();
    pose.play(*keys, 0.0f, 1.0f);
    pose.keep(keys);
    std::weak_ptr<AnimationClip> watch = keys;
    keys.reset();
    pose.finish(Rest, RestMorph);
    ASSERT_FALSE(watch.expired());
    EXPECT_FLOAT_EQ(pose.morph()[0], 0.75f);
    EXPECT_FLOAT_EQ(pose.morph()[1], 0.125f);
}

}  // namespace
