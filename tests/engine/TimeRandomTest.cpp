// The clock components read, and the one seeded source of random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Random.h"
#include "support/EngineFixture.h"

using namespace tg;
using tgtest::Recorder;

namespace {

// Checks that game time is real time multiplied by the time scale, and that random draws repeat
// for a given seed and stay inside their ranges. The clock tests step an engine by hand with fixed
// frame lengths and read the static Time from a component's update. The random tests need no
// engine, but they seed the shared generator first, because each draw depends on those made before
// it.
struct TimeTest : tgtest::EngineFixture {};

TEST_F(TimeTest, GameTimeFollowsTheScaleRealTimeDoesNot) {
    struct Sample {
        float delta, realDelta;
        double time, realTime;
    };
    for (float scale : {1.0f, 0.5f, 0.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // Each scale gets its own engine, and the times and the frame count below are expected to
        // start from zero with it.
        Engine e;
        Recorder& r = e.createObject("clock").addComponent<Recorder>();
        std::vector<Sample> seen;
        r.on["update"] = [&] { seen.push_back({Time::deltaTime(), Time::realDeltaTime(), Time::time(), Time::realTime()}); };
        Time::setTimeScale(scale);
        EXPECT_EQ(Time::timeScale(), scale);
        for (int i = 0; i < 4; ++i) e.frame(0.25);
        ASSERT_EQ(seen.size(), 4u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_FLOAT_EQ(seen[i].delta, 0.25f * scale);
            EXPECT_FLOAT_EQ(seen[i].realDelta, 0.25f);
            // The frame's own step is already counted when update runs, hence i + 1. At scale 0.5
            // the third sample has i = 2 and expects 0.25 * 0.5 * 3 = 0.375 s of game time against
            // 0.75 s of real time.
            EXPECT_DOUBLE_EQ(seen[i].time, 0.25 * scale * static_cast<double>(i + 1));
            EXPECT_DOUBLE_EQ(seen[i].realTime, 0.25 * static_cast<double>(i + 1));
        }
        EXPECT_EQ(Time::frameCount(), 4u);
    }
}

TEST_F(TimeTest, ChangingTheScaleIsTraced) {
    LogCapture log;
    Log::setTracing(true);
    Time::setTimeScale(0.25f);
    Time::setTimeScale(-3.0f);  // taken as 0
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setTimeScale(1.0f);
    EXPECT_EQ(log.messages(LogLevel::Trace), (std::vector<std::string>{"timescale 0.25", "timescale 0", "timescale 1"}));
}

TEST(RandomTest, SameSeedSameSequence) {
    auto draw = [](std::uint64_t seed) {
        Random::seed(seed);
        std::vector<double> out;
        // Mixing the three kinds of draw checks that they replay together from one seed: 16 rounds
        // give 48 numbers to compare.
        for (int i = 0; i < 16; ++i) {
            out.push_back(Random::range(0.0f, 10.0f));
            out.push_back(Random::range(0, 1000));
            out.push_back(Random::value());
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

// Floats come from [min, max], whole numbers from [min, max); max <= min gives min.
TEST(RandomTest, RangesTable) {
    struct IntCase {
        int min, max;
        std::set<int> all;  // every value that may come, each expected within 2000 draws
    };
    const IntCase ints[] = {
        {0, 2, {0, 1}},   {-3, 1, {-3, -2, -1, 0}}, {5, 6, {5}}, {5, 5, {5}}, {5, 4, {5}},
        {7, -7, {7}},     {-1, 0, {-1}},
    };
    // With a fixed seed every run draws the same numbers, so whether all values turn up within
    // 2000 draws does not vary from run to run.
    Random::seed(7);
    for (const IntCase& c : ints) {
        SCOPED_TRACE(::testing::Message() << "int [" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(Random::range(c.min, c.max));
        // Comparing whole sets fails both on a value outside the range and on one that never came.
        // For [-3, 1) all of -3 to 0 must appear and 1 must not.
        EXPECT_EQ(seen, c.all);
    }

    struct FloatCase {
        float min, max;
        bool bothEndsSeen;  // for a range one step wide, both ends must turn up
    };
    const FloatCase floats[] = {
        {0.0f, 1.0f, false},
        {-5.0f, -1.0f, false},
        {1.0f, std::nextafter(1.0f, 2.0f), true},
        {2.0f, 2.0f, true},
        {3.0f, 1.0f, false},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(::testing::Message() << "float [" << c.min << ", " << c.max << "]");
        std::set<float> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(Random::range(c.min, c.max));
        // An empty or reversed range has a single possible result, so it leaves before the spread
        // check, which one value could never pass.
        if (c.max <= c.min) {
            EXPECT_EQ(seen, std::set<float>{c.min});
            continue;
        }
        // The set is ordered, so checking its first and last elements covers all the draws.
        EXPECT_GE(*seen.begin(), c.min);
        EXPECT_LE(*seen.rbegin(), c.max);
        if (c.bothEndsSeen) {
            EXPECT_EQ(*seen.begin(), c.min);
            EXPECT_EQ(*seen.rbegin(), c.max);
        } else {
            EXPECT_GT(seen.size(), 1000u);  // spread, not stuck
        }
    }
}

}  // namespace
