// The mission countdown: its label, the ten-second warning, and what running out of time does.
#include <gtest/gtest.h>

#include "engine/tween/TweenComponents.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/TimeController.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Plays the mission countdown through in a real scene and checks what the player sees: the label,
// the warning colours, the time-up message and the panel that ends the level. Each test shortens
// one level's limit before the first frame, runs a frame to start the clock, then moves on by
// seconds. Level 7 is the survival level, where running out of time wins instead of failing.
const std::string Label = "Canvas/HUD/TimeBar/TimeLabel";

// A mission scene at `level`, its time limit replaced before the first frame.
struct Countdown {
    MissionScene m;
    Countdown(int level, int limit) : m("Mission1", {{"Level", level}, {"M1UnlockedLevel", level}}) {
        // The scene is built by now but has not run a frame, so the countdown starts from the
        // replaced limit; `level` must be a valid index into the list.
        auto& limits = m.the<TimeController>().timeToCompleteLevels;
        limits[static_cast<std::size_t>(level)] = limit;
    }
};

TEST(Countdown, LabelShowsMinutesAndUnpaddedSeconds) {
    // A fixed "0" stands before the minutes and the seconds are not padded: 65 is 1 minute 5,
    // shown "01:5", and 720 is 12 minutes, shown "012:0".
    struct Case {
        int limit;
        double after;
        std::string shown;
    } cases[] = {
        {65, 0.0, "01:5"},       // the first frame, before its time is taken off
        {65, 0.5, "01:4"},       // within the second second
        {125, 0.0, "02:5"},
        {720, 0.0, "012:0"},
        {9, 0.0, "00:9"},
    };
    for (const Case& c : cases) {
        Countdown cd(0, c.limit);
        cd.m.frames(1);
        if (c.after > 0) cd.m.seconds(c.after);
        EXPECT_EQ(cd.m.text(Label), c.shown) << c.limit << " s after " << c.after;
    }
}

TEST(Countdown, TenSecondsLeftTurnsTheLabelRedOrGreenOnTheSurvivalLevel) {
    for (int level : {0, 7}) {
        Countdown cd(level, 12);
        cd.m.frames(1);
        auto& label = *cd.m.object(Label).getComponent<Text>();
        auto& pulse = *cd.m.object(Label).getComponent<TweenScale>();
        cd.m.seconds(0.5);  // 11.5 s left
        EXPECT_FALSE(pulse.enabled());
        EXPECT_EQ(label.color, Color::white());
        // The warning is already on at 10.5, so it goes by whole seconds left, not by the exact
        // time.
        cd.m.seconds(1.0);  // 10.5 s left
        Color want = level == 7 ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
        EXPECT_EQ(label.color, want) << "level " << level;
        EXPECT_TRUE(pulse.enabled()) << "level " << level;
    }
}

TEST(Countdown, TimeUpTypesTheMessageAndFailsThreeSecondsLater) {
    Countdown cd(0, 2);
    auto& ui = cd.m.the<UIManager>();
    cd.m.frames(1);
    cd.m.seconds(2.0);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(cd.m.active("Canvas/TimeUp"));
    cd.m.seconds(0.5);
    EXPECT_EQ(cd.m.text("Canvas/TimeUp/TimeUpText"), "Time's Up You Are Late");
    EXPECT_FALSE(ui.gameFailed->activeSelf());
    // Now 5.1 s in, just past three seconds after the two-second limit; at 2.5 s the panel was
    // still closed.
    cd.m.seconds(2.6);
    EXPECT_TRUE(ui.gameFailed->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    EXPECT_FALSE(ui.gameComplete->activeSelf());
}

TEST(Countdown, OnTheSurvivalLevelRunningOutOfTimeWins) {
    Countdown cd(7, 1);
    auto& ui = cd.m.the<UIManager>();
    cd.m.frames(1);
    cd.m.seconds(1.1);
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_FALSE(cd.m.active("Canvas/TimeUp"));
    // 3.1 s in all, about two seconds after time ran out.
    cd.m.seconds(2.0);
    EXPECT_TRUE(ui.gameComplete->activeSelf());
    EXPECT_FALSE(ui.gameFailed->activeSelf());
}

TEST(Countdown, ALimitOfZeroEndsTheLevelOnTheFirstFrame) {
    for (int level : {0, 7}) {
        Countdown cd(level, 0);
        cd.m.frames(1);
        EXPECT_TRUE(TimeController::isTimeOver) << level;
        EXPECT_EQ(cd.m.active("Canvas/TimeUp"), level != 7) << level;
        // Winning is recorded in that same frame, while failing waits for its delay, so level 0
        // has no result yet.
        EXPECT_EQ(cd.m.the<UIManager>().result(), level == 7 ? UIManager::Result::Complete : UIManager::Result::None)
            << level;
    }
}

}  // namespace
