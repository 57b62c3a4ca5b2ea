// Morph weights are summed when first read: what is read must be this frame's sum, whichever
// frames were never read, and the keys must still be there when the read comes late.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/Pose.h"

using namespace tg;

namespace {

// Two slots; the rest weights are 0.25 and 0.5.
const std::vector<NodeRest> Rest(1);
const std::vector<float> RestMorph{0.25f, 0.5f};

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
    Pose pose;
    pose.resize(1, 2);
    int n = 0;
    for (const Frame& fr : frames) {
        SCOPED_TRACE(n++);
        pose.clear();
        pose.addMorphs(0, a.data(), b.data(), fr.f, 2, fr.w);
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
    const std::vector<float> a{1.0f, 1.0f, 1.0f}, b{1.0f, 1.0f, 1.0f};
    Pose pose;
    pose.resize(1, 2);
    pose.clear();
    pose.addMorphs(1, a.data(), b.data(), 0.0f, 3, 0.5f);  // slot 1 and two past the end
    pose.addMorphs(5, a.data(), b.data(), 0.0f, 1, 1.0f);  // wholly past the end
    pose.addMorphs(0, a.data(), b.data(), 0.0f, 2, 0.5f);
    pose.finish(Rest, RestMorph);
    EXPECT_FLOAT_EQ(pose.morph()[0], 0.5f + 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(pose.morph()[1], 1.0f);
}

TEST(PoseMorph, TheKeptOwnerOutlivesEveryoneElsesHold) {
    auto keys = std::make_shared<std::vector<float>>(std::vector<float>{0.75f, 0.125f});
    Pose pose;
    pose.resize(1, 2);
    pose.clear();
    pose.addMorphs(0, keys->data(), keys->data(), 0.0f, 2, 1.0f);
    pose.keep(keys);
    std::weak_ptr<std::vector<float>> watch = keys;
    keys.reset();
    pose.finish(Rest, RestMorph);
    ASSERT_FALSE(watch.expired());
    EXPECT_FLOAT_EQ(pose.morph()[0], 0.75f);
    EXPECT_FLOAT_EQ(pose.morph()[1], 0.125f);
}

}  // namespace
