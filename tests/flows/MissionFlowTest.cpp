// Whole mission scenes played headless from scenario scripts, as a player would play them:
// the briefing and its skip button, kills through every step to the complete panel and its payout,
// the countdown running out, the pause panel and the ways out of a level, the ad requests a level
// makes (and a failing ad network that must never stop play), and the first result standing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/LocalAdNetwork.h"
#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

constexpr double Dt = 1.0 / 60.0;

// One line of a scenario script.
std::string at(double seconds, const std::string& action) {
    std::ostringstream s;
    s.precision(10);
    s << "at " << seconds << " " << action << "\n";
    return s.str();
}

// The frame a script action timed `seconds` runs on.
long frameAt(double seconds, double dt = Dt) { return std::lround(seconds / dt); }

const std::string Skip = "press UIManager.SkipTutorial";
const std::string Kill = "call ObjectiveHandler.EnemyKilled";
const std::string Checkpoint = "call ObjectiveHandler.Progressed";

// How many active objects at `path` the dump taken at `frame` recorded.
int dumpedCount(const RunResult& r, long frame, const std::string& path) {
    int n = 0;
    for (auto& rec : r.records)
        if (static_cast<long>(rec.frame) == frame && rec.message == "dump object " + path) ++n;
    return n;
}

// The dump taken at or after `frame`.
long dumpAtOrAfter(const RunResult& r, long frame) {
    for (long f : r.dumpFrames())
        if (f >= frame) return f;
    return -1;
}

int coins(const RunResult& r, long dump, const std::string& panel) {
    const std::string t = r.dumpedText(dump, "Canvas/" + panel + "/Coins");
    return t.empty() ? -1 : std::stoi(t);
}

// ---- the briefing ----------------------------------------------------------------------------

TEST(MissionFlow, SkippingTheBriefingStartsPlayAtOnceAndOnlyOnce) {
    for (double skipAt : {0.0, 2.0}) {
        SCOPED_TRACE("skip at " + std::to_string(skipAt) + " s");
        GameRun run;
        RunResult r = run.play("Mission1",
                               at(skipAt, Skip) + at(skipAt + 0.5, "dump") + at(10.0, "dump") + at(10.5, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const std::vector<long> dumps = r.dumpFrames();
        ASSERT_EQ(dumps.size(), 2u);

        // Play starts in the frame of the press: the briefing goes, the heads-up display returns.
        const long press = r.frameOf("trace active Canvas/Tutorial 0");
        EXPECT_EQ(press, std::max(1L, frameAt(skipAt))) << r.all();
        EXPECT_EQ(r.frameOf("trace active Canvas/HUD/PauseButton 1"), press);
        EXPECT_EQ(r.frameOf("trace active Levels/Level 0 1"), press);

        // The first step's count shows at the fade's peak, a second of game time later, and once.
        const long peak = r.frameOf("info Enemy :2");
        EXPECT_GE(peak, press + 58) << r.all();
        EXPECT_LE(peak, press + 62) << r.all();
        EXPECT_EQ(r.framesOf("info Enemy :2").size(), 1u) << r.all();
        // The first step, like every other, comes in behind the fade, which goes once it has cleared.
        EXPECT_TRUE(r.dumpedObject(dumps[0], "Canvas/StepFade")) << r.all();
        const long cleared = r.frameOf("trace active Canvas/StepFade 0");
        EXPECT_GE(cleared, peak + 58) << r.all();
        EXPECT_LE(cleared, peak + 64) << r.all();

        // Past the briefing's own 8 s: its closing steps never ran (they would hide the skip
        // button) and play did not start again (no second set of the first step's enemies).
        EXPECT_FALSE(r.has("trace active Canvas/Tutorial/SkipButton 0")) << r.all();
        EXPECT_EQ(dumpedCount(r, dumps[1], "Thug"), 2) << r.all();
        EXPECT_FALSE(r.dumpedObject(dumps[1], "Canvas/Tutorial"));
    }
}

TEST(MissionFlow, WithoutASkipTheBriefingEndsByItselfEightSecondsIn) {
    GameRun run;
    RunResult r = run.play("Mission1", at(7.9, "dump") + at(10.0, "dump") + at(10.5, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();

    // The mission statement is typed under the briefing while the soldier waits.
    const std::vector<long> dumps = r.dumpFrames();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(r.dumpedText(dumps[0], "Canvas/Tutorial/TutorialText"),
              "Commander, a gang of thugs has taken the market square. Clear them out before they scatter into "
              "the alleys.");
    EXPECT_FALSE(r.dumpedObject(dumps[0], "Canvas/HUD/PauseButton"));

    // Eight seconds after the start (the routine begins on the first frame) the panel, its text and
    // its skip button close together and play starts.
    const long closed = r.frameOf("trace active Canvas/Tutorial 0");
    EXPECT_EQ(closed, 1 + frameAt(8.0)) << r.all();
    EXPECT_EQ(r.frameOf("trace active Canvas/Tutorial/TutorialText 0"), closed);
    EXPECT_EQ(r.frameOf("trace active Canvas/Tutorial/SkipButton 0"), closed);
    EXPECT_EQ(r.frameOf("trace active Canvas/HUD/PauseButton 1"), closed);
    const long peak = r.frameOf("info Enemy :2");
    EXPECT_GE(peak, closed + 58);
    EXPECT_LE(peak, closed + 62);
    EXPECT_EQ(dumpedCount(r, dumps[1], "Thug"), 2) << r.all();
}

// ---- kills through every step to the complete panel ---------------------------------------------

// Level 3 of Mission1 is "Kill 2", "Destroy", "Kill 1" (the script's checkpoint report advances the
// middle step as the cache's destruction would). Each report waits out the fade before it.
const double LastKill = 9.0;
std::string levelThreeScript() {
    return at(0.5, Skip) + at(3.0, Kill) + at(3.5, Kill)  // the first step's two enemies
           + at(6.0, Checkpoint)                        // the checkpoint of the "Secure" step
           + at(LastKill, Kill)                          // the last step's one enemy
           + at(LastKill + 2.05, "dump") + at(LastKill + 2.6, "dump") + at(LastKill + 3.0, "quit");
}

struct Completion {
    const char* name;
    const char* scene;
    int mission;  // "UnlockedMission"
    const char* unlockKey;
    int unlockedBefore;
    int unlockedAfter;
};

TEST(MissionFlow, KillsThroughEveryStepCompleteTheLevelAndPayOut) {
    const Completion cases[] = {
        {"the highest unlocked level unlocks the next", "Mission1", 0, "M1UnlockedLevel", 3, 4},
        {"replaying a lower level unlocks nothing", "Mission1", 0, "M1UnlockedLevel", 6, 6},
        {"the second mission keeps its own counter", "Mission2", 1, "M2UnlockedLevel", 3, 4},
    };
    for (const Completion& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        run.set("UnlockedMission", c.mission);
        run.set(c.unlockKey, c.unlockedBefore);
        run.set("Level", 3);
        run.set("TotalEarning", 1000);
        run.set("Rewards", 0.5f);
        RunResult r = run.play(c.scene, levelThreeScript());
        ASSERT_EQ(r.status, 0) << r.all();

        // Each step's count shows at its fade's peak: 2, then the checkpoint's 0, then 1.
        const long first = r.frameOf("info Enemy :2");
        const long secure = r.frameOf("info Enemy :0");
        const long last = r.frameOf("info Enemy :1");
        EXPECT_LT(first, frameAt(3.0)) << r.all();
        EXPECT_GT(secure, frameAt(3.5));
        EXPECT_LT(secure, frameAt(6.0));
        EXPECT_GT(last, frameAt(6.0));
        EXPECT_LT(last, frameAt(LastKill));
        EXPECT_EQ(r.frameOf("info prog2"), frameAt(6.0));

        // The complete panel two game seconds after the last kill, the game near-frozen behind it.
        const long panel = r.frameOf("trace active Canvas/CompletePanel 1");
        EXPECT_EQ(panel, frameAt(LastKill) + 120) << r.all();
        EXPECT_EQ(r.frameOf("trace timescale 0.001"), panel);
        EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1"));

        // Paid 400 to 449 coins, the unlock as the case says, and a little more reward.
        const int paid = run.getInt("TotalEarning") - 1000;
        EXPECT_GE(paid, 400);
        EXPECT_LE(paid, 449);
        EXPECT_EQ(run.getInt(c.unlockKey), c.unlockedAfter);
        EXPECT_NEAR(run.getFloat("Rewards"), 0.52f, 1e-5f);

        // The coins count up on the panel in half a real second, though game time all but stops.
        const long early = dumpAtOrAfter(r, panel + 1);
        const long late = dumpAtOrAfter(r, panel + 31);
        ASSERT_GT(early, panel);
        ASSERT_GT(late, early);
        EXPECT_LT(early, panel + 30);
        EXPECT_GE(coins(r, early, "CompletePanel"), 0);
        EXPECT_LT(coins(r, early, "CompletePanel"), paid);
        EXPECT_EQ(coins(r, late, "CompletePanel"), paid);
        EXPECT_EQ(r.dumpedText(late, "Canvas/CompletePanel/Kills"), "3");
    }
}

// ---- the countdown running out ---------------------------------------------------------------

TEST(MissionFlow, TimeRunningOutFailsALevelButWinsTheSurvivalLevel) {
    struct Case {
        int level;
        double limit;  // the level's seconds in levels.json
        bool wins;
    } cases[] = {{0, 120.0, false}, {7, 90.0, true}};
    const double dt = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameRun run;
        run.set("Level", c.level);
        run.set("M1UnlockedLevel", c.level);
        const double out = c.limit + 0.5;  // the skip comes at 0.5 s, but the clock runs from the start
        RunResult r = run.play("Mission1",
                               at(0.5, Skip) + at(c.limit - 1.0, "dump") + at(out + 1.5, "dump") +
                                   at(out + 4.0, "dump") + at(out + 4.5, "quit"),
                               dt);
        ASSERT_EQ(r.status, 0) << r.all();
        const std::vector<long> dumps = r.dumpFrames();
        ASSERT_EQ(dumps.size(), 3u);
        // A second before the end nothing has happened yet.
        EXPECT_FALSE(r.dumpedObject(dumps[0], "Canvas/TimeUp"));
        EXPECT_EQ(r.dumpedText(dumps[0], "Canvas/HUD/TimeBar/TimeLabel"), "00:1");

        const long end = frameAt(c.limit, dt);
        if (c.wins) {
            EXPECT_FALSE(r.has("trace active Canvas/TimeUp 1")) << r.all();
            EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1"));
            const long panel = r.frameOf("trace active Canvas/CompletePanel 1");
            EXPECT_GE(panel, end + 2.0 / dt - 2) << r.all();
            EXPECT_LE(panel, end + 2.0 / dt + 2) << r.all();
            EXPECT_EQ(r.dumpedText(dumps[2], "Canvas/CompletePanel/Time"), "0:0");
            EXPECT_GE(coins(r, dumps[2], "CompletePanel"), 400);
            EXPECT_EQ(run.getInt("M1UnlockedLevel"), c.level + 1);
        } else {
            const long timeUp = r.frameOf("trace active Canvas/TimeUp 1");
            EXPECT_GE(timeUp, end - 2) << r.all();
            EXPECT_LE(timeUp, end + 2) << r.all();
            EXPECT_EQ(r.dumpedText(dumps[1], "Canvas/TimeUp/TimeUpText"), "Time's Up You Are Late");
            EXPECT_FALSE(r.dumpedObject(dumps[1], "Canvas/FailedPanel"));
            EXPECT_EQ(r.frameOf("trace active Canvas/FailedPanel 1"), timeUp + std::lround(3.0 / dt)) << r.all();
            EXPECT_EQ(r.frameOf("trace timescale 0.001"), timeUp + std::lround(3.0 / dt));
            EXPECT_FALSE(r.has("trace active Canvas/CompletePanel 1"));
            EXPECT_EQ(r.dumpedText(dumps[2], "Canvas/FailedPanel/Coins"), "0");
            EXPECT_EQ(r.dumpedText(dumps[2], "Canvas/FailedPanel/Time"), "0:0");
            EXPECT_EQ(r.dumpedText(dumps[2], "Canvas/FailedPanel/Kills"), "0");
            EXPECT_EQ(run.getInt("TotalEarning"), 0);
            EXPECT_EQ(run.getInt("M1UnlockedLevel"), c.level);
        }
    }
}

// The clock runs out while the complete panel is on its way (the last kill came under two seconds
// before the end): the level is won, and the time-out neither says otherwise nor asks again.
TEST(MissionFlow, TimeRunningOutAfterTheWinChangesNothing) {
    struct Case {
        int level;
        double limit;
        int enemies;  // the level's one "Kill" step (on the survival level, as many as its zones release)
    } cases[] = {{0, 120.0, 2}, {7, 90.0, 29}};  // level 7: its two zones hold 16 and 13
    const double dt = 0.25;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GameRun run;
        run.set("Level", c.level);
        run.set("M1UnlockedLevel", c.level);
        std::string script = at(0.5, Skip);
        const double lastKill = c.limit - 1.5;
        for (int i = c.enemies - 1; i >= 0; --i) script += at(lastKill - 0.25 * i, Kill);
        // Long enough for a second request's two game seconds to pass at the panel's time scale.
        script += at(c.limit + 2100.0, "dump") + at(c.limit + 2100.5, "quit");
        RunResult r = run.play("Mission1", script, dt);
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.framesOf("trace active Canvas/CompletePanel 1"),
                  std::vector<long>{frameAt(lastKill, dt) + frameAt(2.0, dt)})
            << r.all();
        EXPECT_EQ(r.framesOf("trace ad showRewardedVideo " + tgtest::placementOf("Mission1")).size(), 1u) << r.all();
        EXPECT_FALSE(r.has("trace active Canvas/TimeUp 1")) << r.all();
        EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1"));
        const long dump = r.dumpFrames().at(0);
        EXPECT_TRUE(r.dumpedObject(dump, "Canvas/CompletePanel"));
        EXPECT_EQ(run.getInt("M1UnlockedLevel"), c.level + 1);
    }
}

// The other way round: the last enemy falls in the three seconds between the time-out and the
// failed panel. The time ran out first, so the level is lost.
TEST(MissionFlow, ALastKillAfterTheTimeRanOutDoesNotWin) {
    const double dt = 0.05;
    GameRun run;
    RunResult r = run.play("Mission1",
                           at(0.5, Skip) + at(100.0, Kill) + at(121.0, Kill) + at(125.0, "dump") + at(125.5, "quit"),
                           dt);
    ASSERT_EQ(r.status, 0) << r.all();
    const long timeUp = r.frameOf("trace active Canvas/TimeUp 1");
    ASSERT_GT(timeUp, 0) << r.all();
    ASSERT_LT(timeUp, frameAt(121.0, dt));
    EXPECT_EQ(r.frameOf("trace active Canvas/FailedPanel 1"), timeUp + std::lround(3.0 / dt)) << r.all();
    EXPECT_FALSE(r.has("trace active Canvas/CompletePanel 1")) << r.all();
    EXPECT_EQ(run.getInt("TotalEarning"), 0);
    EXPECT_EQ(run.getInt("M1UnlockedLevel"), 0);
    EXPECT_EQ(r.dumpedText(r.dumpFrames().at(0), "Canvas/FailedPanel/Kills"), "2");
}

// ---- the pause panel and the ways out of a level ---------------------------------------------

TEST(MissionFlow, PauseShowsKillsTimeAndBalanceAndResumeReturnsToPlay) {
    for (const std::string pause : {"press UIManager.pauseFunction", "click PauseButton"}) {
        SCOPED_TRACE(pause);
        GameRun run;
        run.set("TotalEarning", 250);
        RunResult r = run.play("Mission1", at(0.5, Skip) + at(3.0, Kill) + at(4.0, pause) + at(4.05, "dump") +
                                               at(4.7, "dump") + at(5.0, "click Resume") + at(5.5, "dump") +
                                               at(6.5, "dump") + at(7.0, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long paused = frameAt(4.0);
        EXPECT_EQ(r.frameOf("trace active Canvas/PausePanel 1"), paused) << r.all();
        EXPECT_EQ(r.frameOf("trace timescale 0.001"), paused);

        const std::vector<long> d = r.dumpFrames();
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(r.dumpedText(d[1], "Canvas/PausePanel/Kills"), "1");
        EXPECT_EQ(r.dumpedText(d[1], "Canvas/PausePanel/Time"), "1:56");
        // The balance counts up from 0 in half a real second.
        EXPECT_LT(coins(r, d[0], "PausePanel"), 250);
        EXPECT_EQ(coins(r, d[1], "PausePanel"), 250);
        // Behind the panel the clock all but stands still.
        const std::string clock = "Canvas/HUD/TimeBar/TimeLabel";
        EXPECT_EQ(r.dumpedText(d[0], clock), r.dumpedText(d[1], clock));

        // Resume: full speed at once, the panel and the fade gone a real second later.
        const long resumed = frameAt(5.0);
        EXPECT_EQ(r.framesOf("trace timescale 1").back(), resumed) << r.all();
        EXPECT_EQ(r.frameOf("trace active Canvas/FadeImage 1"), resumed);
        EXPECT_TRUE(r.dumpedObject(d[2], "Canvas/PausePanel"));
        const long gone = r.frameOf("trace active Canvas/PausePanel 0");
        EXPECT_EQ(gone, resumed + 60) << r.all();
        EXPECT_EQ(r.frameStarting("trace ad showBanner", paused), gone);  // the banner back with play
        EXPECT_EQ(r.frameOf("trace active Canvas/FadeImage 0"), gone);
        EXPECT_FALSE(r.dumpedObject(d[3], "Canvas/PausePanel"));
        EXPECT_TRUE(r.dumpedObject(d[3], "Canvas/HUD/PauseButton"));
        // The level carries on: the clock moved on while resuming.
        EXPECT_NE(r.dumpedText(d[3], clock), r.dumpedText(d[1], clock));
    }
}

// The pause button under the pause panel pressed again during the resume's second: the player
// wants to stay paused, so the pause panel stays with the game held, and a later resume works.
TEST(MissionFlow, PausingAgainWhileResumingStaysPaused) {
    GameRun run;
    RunResult r = run.play("Mission1", at(0.5, Skip) + at(3.0, "click PauseButton") + at(4.0, "click Resume") +
                                           at(4.5, "click PauseButton") + at(6.0, "dump") + at(6.5, "click Resume") +
                                           at(8.0, "dump") + at(8.5, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> d = r.dumpFrames();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(r.frameOf("info dump timescale 0.001"), d[0]) << r.all();
    EXPECT_TRUE(r.dumpedObject(d[0], "Canvas/PausePanel")) << r.all();
    EXPECT_FALSE(r.dumpedObject(d[0], "Canvas/FadeImage"));
    // The banner stays down while paused; the second resume brings back play and the banner.
    const long resumed = frameAt(6.5);
    EXPECT_EQ(r.frameStarting("trace ad showBanner", frameAt(3.0)), resumed + 60) << r.all();
    EXPECT_EQ(r.frameOf("trace active Canvas/PausePanel 0"), resumed + 60) << r.all();
    EXPECT_EQ(r.frameOf("info dump timescale 1"), d[1]);
    EXPECT_FALSE(r.dumpedObject(d[1], "Canvas/PausePanel"));
}

TEST(MissionFlow, RestartMenuAndNextLeaveTheLevelAfterASecond) {
    // Each way to a panel has it open by 5 s; its button is pressed at 5.5 s.
    const std::string paused = at(0.5, Skip) + at(3.0, Kill) + at(4.0, "click PauseButton");
    const std::string won = at(0.5, Skip) + at(2.5, Kill) + at(3.0, Kill);
    const std::string died = at(0.5, Skip) + at(1.0, "call UIManager.Failed_On_Delay");
    struct Case {
        const char* level;  // the scene played
        const std::string& before;
        const char* panel;
        const char* button;
        const char* scene;  // where the button goes
        bool hidesBanner;
    } cases[] = {
        {"Mission1", paused, "PausePanel", "Restart", "Mission1", false},
        {"Mission2", paused, "PausePanel", "Restart", "Mission2", false},
        {"Mission1", paused, "PausePanel", "Menu", "MainMenu", true},
        {"Mission1", won, "CompletePanel", "Next", "MainMenu", true},
        {"Mission1", won, "CompletePanel", "Restart", "Mission1", false},
        {"Mission2", died, "FailedPanel", "Restart", "Mission2", false},
        {"Mission2", died, "FailedPanel", "Menu", "MainMenu", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.panel + " " + c.button);
        GameRun run;
        RunResult r = run.play(c.level, c.before + at(5.5, std::string("click ") + c.button) + at(6.0, "dump") +
                                            at(7.0, "dump") + at(7.5, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long pressed = frameAt(5.5);
        EXPECT_TRUE(r.has(std::string("trace active Canvas/") + c.panel + " 1")) << r.all();
        EXPECT_EQ(r.framesOf("trace timescale 1").back(), pressed) << r.all();
        EXPECT_EQ(r.frameOf("trace active Canvas/FadeImage 1"), pressed);
        EXPECT_EQ(r.frameStarting("trace ad hideBanner", pressed) == pressed, c.hidesBanner);
        // Still in the level, under its panel, for the second of the fade; then the new scene.
        const std::vector<long> d = r.dumpFrames();
        ASSERT_EQ(d.size(), 2u);
        EXPECT_TRUE(r.dumpedObject(d[0], std::string("Canvas/") + c.panel));
        const std::vector<long> scenes = r.framesOf(std::string("trace scene ") + c.scene);
        ASSERT_FALSE(scenes.empty()) << r.all();
        EXPECT_GE(scenes.back(), pressed + 60);
        EXPECT_LE(scenes.back(), pressed + 61);
        EXPECT_EQ(r.framesOf("trace timescale 0.001").size(), 1u);
    }
}

// The ways out of the pause panel take one real second even when a completion that was already
// on its way opens the complete panel (and near-freezes the game) within that second.
TEST(MissionFlow, LeavingThePausePanelTakesARealSecondThoughTheLevelIsWonMeanwhile) {
    struct Case {
        const char* button;
        const char* scene;  // the scene it goes to; none for Resume
    } cases[] = {{"Resume", nullptr}, {"Restart", "Mission1"}, {"Menu", "MainMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameRun run;
        // The last kill at 3 s asks for the complete panel at 5 s of game time; the pause at 4.5 s
        // holds the last half second back until the button at 5 s sets full speed again.
        RunResult r = run.play("Mission1", at(0.5, Skip) + at(2.5, Kill) + at(3.0, Kill) +
                                               at(4.5, "click PauseButton") +
                                               at(5.0, std::string("click ") + c.button) + at(7.0, "dump") +
                                               at(7.5, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long pressed = frameAt(5.0);
        const long won = r.frameOf("trace active Canvas/CompletePanel 1");
        EXPECT_GE(won, pressed + 28) << r.all();
        EXPECT_LE(won, pressed + 32) << r.all();
        EXPECT_GE(run.getInt("TotalEarning"), 400);
        if (c.scene) {
            const long left = r.framesOf(std::string("trace scene ") + c.scene).back();
            EXPECT_GE(left, pressed + 60) << r.all();
            EXPECT_LE(left, pressed + 61) << r.all();
        } else {
            // The pause panel and the fade go on time; the complete panel stays, the game held.
            EXPECT_EQ(r.frameOf("trace active Canvas/PausePanel 0"), pressed + 60) << r.all();
            EXPECT_EQ(r.frameOf("trace active Canvas/FadeImage 0"), pressed + 60);
            const long dump = r.dumpFrames().at(0);
            EXPECT_TRUE(r.dumpedObject(dump, "Canvas/CompletePanel"));
            EXPECT_EQ(r.framesOf("trace timescale 1").back(), pressed);
            EXPECT_EQ(r.framesOf("trace timescale 0.001").back(), won);
            // The complete panel took the banner down; the end of the resume does not bring it back.
            EXPECT_EQ(r.frameStarting("trace ad showBanner", won), -1) << r.all();
        }
    }
}

TEST(MissionFlow, ARestartedLevelStartsAfresh) {
    GameRun run;
    RunResult r = run.play("Mission1", at(0.5, Skip) + at(3.0, Kill) + at(4.0, "click PauseButton") +
                                           at(5.0, "click Restart") + at(7.0, Skip) + at(9.0, "click PauseButton") +
                                           at(9.7, "dump") + at(10.0, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    ASSERT_EQ(r.framesOf("trace scene Mission1").size(), 2u) << r.all();
    EXPECT_EQ(r.framesOf("info timeToCompleteLevel :120").size(), 2u);
    const long dump = r.dumpFrames().at(0);
    // The kill of the first go is forgotten, the step counts again from its full 2, and the clock
    // started again with the scene.
    EXPECT_EQ(r.dumpedText(dump, "Canvas/PausePanel/Kills"), "0");
    EXPECT_EQ(r.dumpedText(dump, "Canvas/HUD/ZoombieCountingBar/Kill"), "2");
    EXPECT_EQ(r.dumpedText(dump, "Canvas/PausePanel/Time"), "1:57");
    EXPECT_EQ(r.framesOf("info Enemy :2").size(), 2u);
}

// ---- ads -------------------------------------------------------------------------------------

TEST(MissionFlow, AdPlacementsFollowTheSceneBuildNumber) {
    struct Case {
        const char* scene;
        int placement;
    } cases[] = {{"Mission1", tgtest::buildNumber("Mission1")}, {"Mission2", tgtest::buildNumber("Mission2")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        GameRun run;
        RunResult r = run.play(c.scene, at(0.5, Skip) + at(3.0, Kill) + at(3.5, Kill) + at(6.0, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const std::string p = std::to_string(c.placement);
        EXPECT_EQ(r.frameOf("trace ad loadRewardedVideo " + p), 1) << r.all();
        EXPECT_EQ(r.frameOf("trace ad showBanner " + p), 1);
        EXPECT_EQ(r.frameOf("trace ad showRewardedVideo " + p), frameAt(3.5) + 120);
        EXPECT_EQ(r.frameStarting("trace ad showBanner"), 1);
        EXPECT_EQ(r.frameStarting("trace ad showRewardedVideo"), frameAt(3.5) + 120);
    }
    // From the level selection into a level, the placements change with the scene.
    GameRun run;
    RunResult r = run.play("LevelSelection", at(1.0, "click Play") + at(2.0, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const long level = r.frameOf("trace scene Mission1");
    ASSERT_GT(level, 0) << r.all();
    EXPECT_EQ(r.frameOf("trace ad loadRewardedVideo " + tgtest::placementOf("LevelSelection")), 1);
    EXPECT_EQ(r.frameStarting("trace ad showBanner"), level);
    EXPECT_EQ(r.frameOf("trace ad showBanner " + tgtest::placementOf("Mission1")), level);
}

struct FailingAds {
    tg::LocalAdNetwork net;
    FailingAds() {
        net.settings().failing = true;
        tgtest::installAds(&net);
    }
    ~FailingAds() { tgtest::installAds(nullptr); }
};

TEST(MissionFlow, AFailingAdNetworkNeverStopsPlay) {
    GameRun run;
    RunResult r;
    std::vector<tg::AdRequest> requests;
    {
        FailingAds ads;
        r = run.play("Mission1", at(0.5, Skip) + at(1.0, "click PauseButton") + at(1.5, "click Resume") +
                                     at(3.0, Kill) + at(3.5, Kill) + at(6.2, "dump") + at(6.5, "click Menu") +
                                     at(8.0, "quit"));
        requests = ads.net.requests();
    }
    ASSERT_EQ(r.status, 0) << r.all();
    // Every request failed and said so, in the network's own words.
    EXPECT_EQ(r.frameOf("error ads: initialize failed: the local ad network is set to fail"), 1) << r.all();
    EXPECT_EQ(r.frameOf("error ads: hideBanner failed: the local ad network is set to fail"), 1);
    EXPECT_EQ(r.framesOf("error ads: showRewardedVideo " + tgtest::placementOf("Mission1") +
                          " failed: the local ad network is set to fail"),
              (std::vector<long>{frameAt(1.0), frameAt(3.5) + 120}));  // the pause, the complete panel
    // The level went on regardless: paused and resumed, complete, paid, and left for the menu.
    EXPECT_EQ(r.frameOf("trace active Canvas/PausePanel 1"), frameAt(1.0)) << r.all();
    EXPECT_EQ(r.frameOf("trace active Canvas/PausePanel 0"), frameAt(1.5) + 60) << r.all();
    EXPECT_EQ(r.frameOf("trace active Canvas/CompletePanel 1"), frameAt(3.5) + 120) << r.all();
    EXPECT_GE(run.getInt("TotalEarning"), 400);
    EXPECT_EQ(run.getInt("M1UnlockedLevel"), 1);
    EXPECT_GE(coins(r, r.dumpFrames().at(0), "CompletePanel"), 400);
    EXPECT_GT(r.frameOf("trace scene MainMenu"), frameAt(6.5));
    // And the facade asked for what it always asks for.
    auto asked = [&](const std::string& op, int placement) {
        for (auto& q : requests)
            if (q.operation == op && q.placement == placement) return true;
        return false;
    };
    EXPECT_TRUE(asked("showRewardedVideo", tgtest::buildNumber("Mission1")));
    int starts = 0;  // the level's facade and the menu's
    for (auto& q : requests) starts += q.operation == "initialize";
    EXPECT_EQ(starts, 2);
}

// ---- the first result stands -----------------------------------------------------------------

TEST(MissionFlow, TheFirstResultOfALevelStands) {
    struct Case {
        const char* name;
        double lastKill;
        double death;  // the soldier dies: the failed panel would come 3 s later
        bool wins;
    } cases[] = {
        {"dying after the last kill still wins", 3.5, 4.0, true},
        {"the last kill after dying does not win", 3.5, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run;
        RunResult r = run.play("Mission1", at(0.5, Skip) + at(2.5, Kill) + at(c.lastKill, Kill) +
                                               at(c.death, "call UIManager.Failed_On_Delay") + at(9.0, "dump") +
                                               at(9.5, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long dump = r.dumpFrames().at(0);
        if (c.wins) {
            EXPECT_EQ(r.frameOf("trace active Canvas/CompletePanel 1"), frameAt(c.lastKill) + 120) << r.all();
            EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1")) << r.all();
            EXPECT_GE(run.getInt("TotalEarning"), 400);
            EXPECT_EQ(run.getInt("M1UnlockedLevel"), 1);
            EXPECT_FALSE(r.dumpedObject(dump, "Canvas/FailedPanel"));
        } else {
            EXPECT_EQ(r.frameOf("trace active Canvas/FailedPanel 1"), frameAt(c.death) + 180) << r.all();
            EXPECT_FALSE(r.has("trace active Canvas/CompletePanel 1")) << r.all();
            EXPECT_EQ(run.getInt("TotalEarning"), 0);
            EXPECT_EQ(run.getInt("M1UnlockedLevel"), 0);
            EXPECT_EQ(r.dumpedText(dump, "Canvas/FailedPanel/Kills"), "2");
        }
    }
}

// A civilian's death fails a level at once, unless the level is already won; and a second
// request to open the complete panel pays nothing more.
TEST(MissionFlow, ACivilianLostAfterTheWinAndASecondCompletionChangeNothing) {
    GameRun run;
    RunResult r = run.play("Mission1", at(0.5, Skip) + at(2.5, Kill) + at(3.0, Kill) +
                                           at(4.0, "call UIManager.FailedFunction") +
                                           at(6.0, "call UIManager.LevelComplete") + at(7.0, "dump") + at(7.5, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.frameOf("trace active Canvas/CompletePanel 1"), frameAt(3.0) + 120) << r.all();
    EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1")) << r.all();
    const int paid = run.getInt("TotalEarning");
    EXPECT_GE(paid, 400);
    EXPECT_LE(paid, 449);
    EXPECT_EQ(coins(r, r.dumpFrames().at(0), "CompletePanel"), paid);
    EXPECT_EQ(run.getInt("M1UnlockedLevel"), 1);

    // Before any result, the same death fails the level on the spot.
    GameRun early;
    RunResult f = early.play("Mission1", at(0.5, Skip) + at(2.5, "call UIManager.FailedFunction") + at(3.0, "quit"));
    ASSERT_EQ(f.status, 0) << f.all();
    EXPECT_EQ(f.frameOf("trace active Canvas/FailedPanel 1"), frameAt(2.5)) << f.all();
}

}  // namespace
