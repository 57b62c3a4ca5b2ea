// Fights played headless as a player would play them, through the control set alone: the bot of
// --autoplay clearing level 0 of each mission before its clock runs out, every kill counted; a
// soldier who stands still under fire dying, and the failed panel opening three seconds later; a
// scripted player walking up to an enemy, aiming and shooting him down; the gun bought and chosen
// in the store in the soldier's hands when the level starts.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

constexpr double Dt = 1.0 / 60.0;

std::string at(double seconds, const std::string& action) {
    std::ostringstream s;
    s.precision(10);
    s << "at " << seconds << " " << action << "\n";
    return s.str();
}

double secondsOf(long frame) { return static_cast<double>(frame) * Dt; }

// The first frame after the opening one with that record (guns are put away as a scene starts).
long firstAfterStart(const RunResult& r, const std::string& line) {
    for (long f : r.framesOf(line))
        if (f > 1) return f;
    return -1;
}

TEST(FightFlow, TheBotClearsLevelZeroOfEachMissionInTimeWithEveryKillCounted) {
    struct Mission {
        const char* scene;
        int index;
        const char* unlockKey;
        double timeLimit;  // content/missions/levels.json
    };
    for (const Mission& m :
         {Mission{"Mission1", 0, "M1UnlockedLevel", 120.0}, Mission{"Mission2", 1, "M2UnlockedLevel", 120.0}}) {
        SCOPED_TRACE(m.scene);
        GameRun run;
        run.set("UnlockedMission", m.index);  // as the level selection leaves it
        run.autoplay = true;
        // The bot never touches the briefing: play starts when it has been typed out.
        RunResult r = run.play(m.scene, at(m.timeLimit + 5.0, "dump") + at(m.timeLimit + 5.1, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const long won = r.frameOf("trace active Canvas/CompletePanel 1");
        ASSERT_GE(won, 0) << "never won";
        EXPECT_LT(secondsOf(won), m.timeLimit) << "won only after the clock ran out";
        EXPECT_FALSE(r.has("trace active Canvas/FailedPanel 1"));
        EXPECT_FALSE(r.has("info Time's Up You Are Late"));
        // A whole fight, shots and their effects included, goes by without a fault logged.
        const long fault = r.frameStarting("error ");
        EXPECT_EQ(fault, -1) << "a fault was logged at frame " << fault;
        // Both of the level's enemies reached the objective controller: none left, two killed.
        const long dump = r.dumpFrames().back();
        EXPECT_EQ(r.dumpedText(dump, "Canvas/HUD/ZoombieCountingBar/Kill"), "0");
        EXPECT_EQ(r.dumpedText(dump, "Canvas/CompletePanel/Kills"), "2");
        EXPECT_EQ(run.getInt(m.unlockKey), 1) << "the next level is open";
    }
}

TEST(FightFlow, ASoldierWhoStandsStillUnderFireDiesAndTheLevelFailsThreeSecondsLater) {
    GameRun run;
    run.set("Gun2", 1);  // the rifle, bought
    run.set("Gun", 1);   // and chosen in the store
    // Into the enemies' sight, then nothing more.
    RunResult r = run.play("Mission1", at(0.5, "press UIManager.SkipTutorial") + at(1.0, "axis V 1") +
                                           at(3.0, "axis V 0") + at(60.0, "dump") + at(60.1, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    // The soldier's rifle falls from his hand as he dies.
    const long died = firstAfterStart(r, "trace active Player/Body/Hand/Rifle 0");
    ASSERT_GE(died, 0) << "the soldier survived";
    EXPECT_GT(secondsOf(died), 3.5) << "it took them a while";
    EXPECT_EQ(r.frameOf("trace active Canvas/FailedPanel 1") - died, 180);
    EXPECT_EQ(r.frameOf("trace timescale 0.001"), died + 180);
    EXPECT_FALSE(r.has("trace active Canvas/CompletePanel 1"));
}

TEST(FightFlow, AScriptedPlayerWalksUpAimsAndShootsAnEnemyDown) {
    GameRun run;
    run.set("Gun2", 1);  // the rifle, bought
    run.set("Gun", 1);   // and chosen in the store
    std::string script = at(0.5, "axis V 1") + at(1.5, "axis V 0");
    // Over the shoulder, the crosshair sits right of the soldier: turn a little left, and down
    // to the enemy's chest.
    script += at(2.0, "axis MX -1.35") + at(2.0, "axis MY -1.4") + at(2.01, "axis MX 0") + at(2.01, "axis MY 0");
    // Single shots, the view settling between them.
    for (int shot = 0; shot < 10; ++shot) {
        const double t = 2.5 + 0.5 * shot;
        script += at(t, "control F down") + at(t + 0.05, "control F up");
    }
    script += at(2.4, "dump") + at(8.0, "dump") + at(8.1, "quit");
    RunResult r = run.play(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/Duel.json", script);
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> dumps = r.dumpFrames();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(r.dumpedObject(dumps[0], "Thug/Body/Hand/Pistol")) << "aware of the soldier, gun drawn";
    // Shot down: the gun falls from his hand, and a moment later the body is gone.
    const long died = firstAfterStart(r, "trace active Thug/Body/Hand/Pistol 0");
    ASSERT_GE(died, 0) << r.all();
    EXPECT_GT(secondsOf(died), 2.5);
    EXPECT_FALSE(r.dumpedObject(dumps[1], "Thug"));
    EXPECT_TRUE(r.dumpedObject(dumps[1], "Player/Body/Hand/Rifle")) << "the soldier lives";
}

// Where nothing is drawn, a figure's gun is put in its hand only when it fires; a level played so
// must be the very one played with every gun put in every hand every frame: each trace line, each
// body's place in each dump, the same frame.
TEST(FightFlow, GunsPutInHandsWhenTheyFireFightTheSameFightAsGunsPutThereEveryFrame) {
    for (const char* scene : {"Mission1", "Mission2"}) {
        SCOPED_TRACE(scene);
        std::string script;
        for (int t = 2; t <= 30; t += 2) script += at(t, "dump");
        script += at(30.1, "quit");
        std::string logs[2];
        for (int every = 0; every < 2; ++every) {
            GameRun run;
            run.set("UnlockedMission", std::string(scene) == "Mission1" ? 0 : 1);
            run.autoplay = true;
            run.bonesEveryFrame = every == 1;
            RunResult r = run.play(scene, script);
            ASSERT_EQ(r.status, 0) << r.all();
            ASSERT_TRUE(r.has("trace active Canvas/CompletePanel 1")) << "the bot won";
            logs[every] = r.all();
        }
        EXPECT_TRUE(logs[0] == logs[1]) << "the runs part ways";
    }
}

TEST(FightFlow, TheGunBoughtAndChosenInTheStoreIsInTheSoldiersHandsInTheLevel) {
    GameRun run;
    run.set("TotalEarning", 5000);
    const std::string closeVideo = "press AdPlaceholderControls.closeRewardedVideo";
    // The gun store: the rocket launcher (the store's fourth gun) bought and chosen; ten seconds
    // later the level selection, and play.
    RunResult r = run.play("MainMenu", at(0.3, closeVideo) + at(1.5, "click Guns") +
                                           at(1.7, "call GunSelection.SelectGun 3") + at(2.0, "click Buy") +
                                           at(2.4, "click Select") + at(13.0, "click Play") + at(25.0, "dump") +
                                           at(25.1, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(r.has("info Gun :3")) << r.all();
    EXPECT_EQ(run.getInt("Gun4"), 1);
    ASSERT_TRUE(r.has("trace scene Mission1")) << r.all();
    EXPECT_TRUE(r.has("info ChosenGun: Player carries the Rocket Launcher in slot 2")) << r.all();
    const long dump = r.dumpFrames().back();
    EXPECT_EQ(r.dumpedText(dump, "Player"), "gun Rocket Launcher");
    EXPECT_TRUE(r.dumpedObject(dump, "Player/Body/Hand/RocketLauncher")) << "in his hands";
    EXPECT_FALSE(r.dumpedObject(dump, "Player/Body/Hand/Rifle"));
    EXPECT_FALSE(r.dumpedObject(dump, "Player/Body/Hand/Shotgun")) << "the launcher took its slot";
}

}  // namespace
