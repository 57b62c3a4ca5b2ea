// The fixed-step clock: physics and whatever must repeat runs in whole steps of scaled time, as
// many a frame as the frame's time holds, none behind a 0.001 time scale, a few after a long frame.
#include <gtest/gtest.h>

#include <cmath>

#include "support/EngineFixture.h"

using namespace tg;

namespace {

// Counts the fixed steps, the contact turns that follow them, and the steps of each frame.
struct Stepper : EngineSystem {
    PhaseSet phases() const override { return Phase::FixedStep | Phase::Contacts | Phase::Update; }
    void fixedStep(double dt) override {
        ++steps;
        ++stepsThisFrame;
        stepTotal += dt;
        lastDt = dt;
        if (contactsPending) contactsMissed = true;
        contactsPending = true;
    }
    void run(Phase phase) override {
        if (phase == Phase::Contacts) {
            contactsPending = false;
            ++contacts;
        } else {
            perFrame.push_back(stepsThisFrame);
            stepsThisFrame = 0;
        }
    }
    int steps = 0;
    int contacts = 0;
    int stepsThisFrame = 0;
    double stepTotal = 0.0;
    double lastDt = 0.0;
    bool contactsPending = false;
    bool contactsMissed = false;
    std::vector<int> perFrame;
};

struct FixedStepTest : tgtest::EngineFixture {
    Stepper& stepper = engine.add<Stepper>();
};

TEST_F(FixedStepTest, StepsFollowScaledTimeAtEveryTimeScale) {
    struct Case {
        float scale;
        double dt;
        int frames;
        int steps;  // whole fixed steps in scale * dt * frames
    } cases[] = {
        {1.0f, 1.0 / 60, 600, 500},  // 10 s at 50 a second
        {1.0f, 1.0 / 50, 100, 100},  // one a frame, never two or none
        {1.0f, 1.0 / 144, 288, 100},
        {0.5f, 1.0 / 60, 600, 250},  // slow motion: half as many
        {0.001f, 1.0 / 60, 600, 0},  // behind a panel: 10 s of play, 0.01 s of game time
        {0.0f, 1.0 / 60, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", dt " + std::to_string(c.dt));
        Engine e;
        Stepper& s = e.add<Stepper>();
        Time::setTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i) e.frame(c.dt);
        EXPECT_EQ(s.steps, c.steps);
        EXPECT_EQ(s.contacts, s.steps);
        EXPECT_FALSE(s.contactsMissed) << "every step is followed by its contacts";
        EXPECT_DOUBLE_EQ(s.lastDt, c.steps ? Clock::DefaultFixedStep : 0.0);
        EXPECT_NEAR(Time::fixedTime(), c.steps * Clock::DefaultFixedStep, 1e-9);
        if (c.dt == 1.0 / 50 && c.scale == 1.0f) {
            for (int n : s.perFrame) EXPECT_EQ(n, 1);
        }
        // The steps never run ahead of game time, and lag it by less than one step.
        EXPECT_LE(Time::fixedTime(), Time::time() + 1e-6);
        EXPECT_LT(Time::time() - Time::fixedTime(), Clock::DefaultFixedStep);
    }
}

TEST_F(FixedStepTest, AFrameLongerThanAStepRunsSeveralAndAStallDropsItsBacklog) {
    frames(1, 0.1);  // five steps' worth
    EXPECT_EQ(stepper.perFrame.back(), 5);
    frames(1, 0.03);  // one step and a half
    EXPECT_EQ(stepper.perFrame.back(), 1);
    frames(1, 0.01);  // the half left over and this half make one more
    EXPECT_EQ(stepper.perFrame.back(), 1);

    frames(1, 2.0);  // a two-second stall: at most eight steps, then the rest is dropped
    EXPECT_EQ(stepper.perFrame.back(), Clock::MaxFixedSteps);
    frames(1, 1.0 / 60);
    EXPECT_EQ(stepper.perFrame.back(), 0) << "no burst of catching up after the stall";
}

TEST_F(FixedStepTest, LeavingAFrozenPanelResumesWithoutABurst) {
    frames(30, 1.0 / 60);
    const int before = stepper.steps;
    Time::setTimeScale(0.001f);
    frames(3000, 1.0 / 60);  // fifty seconds behind the panel
    EXPECT_LE(stepper.steps - before, 2) << "0.05 s of game time gathered: two steps at most";
    Time::setTimeScale(1.0f);
    frames(1, 1.0 / 60);
    EXPECT_LE(stepper.perFrame.back(), 1);
}

TEST_F(FixedStepTest, TheStepLengthIsASetting) {
    Time::setFixedDeltaTime(0.01);
    frames(60, 1.0 / 60);  // one second at 100 a second
    EXPECT_EQ(stepper.steps, 100);
    EXPECT_DOUBLE_EQ(stepper.lastDt, 0.01);

    // Out of range: clamped, with a warning, never a step of nothing or a step of a minute.
    tg::LogCapture log;
    Time::setFixedDeltaTime(0.0);
    EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), Clock::MinFixedStep);
    Time::setFixedDeltaTime(std::nan(""));
    EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), Clock::MinFixedStep);
    Time::setFixedDeltaTime(60.0);
    EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), Clock::MaxFixedStep);
    EXPECT_EQ(log.messages(tg::LogLevel::Warn).size(), 3u);
}

TEST_F(FixedStepTest, TheInterpolationFactorSaysHowFarTheFrameIsTowardsTheNextStep) {
    frames(1, 0.03);  // one step run, half of the next gathered
    EXPECT_NEAR(Time::fixedInterpolation(), 0.5f, 1e-4f);
    frames(1, 0.01);
    EXPECT_NEAR(Time::fixedInterpolation(), 0.0f, 1e-4f);
}

}  // namespace
