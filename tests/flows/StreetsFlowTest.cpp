// The town's streets in whole runs: the traffic of a level, and a car that stops for the soldier
// standing at its lane while the briefing is typed and drives on once he has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

struct At {
    float x = NAN, y = NAN, z = NAN;
};

// Where the run's dump at `frame` put the object's body.
At bodyAt(const RunResult& r, long frame, const std::string& path) {
    const std::string prefix = "dump body " + path + " ";
    for (const auto& rec : r.records)
        if (static_cast<long>(rec.frame) == frame && rec.message.rfind(prefix, 0) == 0) {
            At a;
            std::sscanf(rec.message.c_str() + prefix.size(), "%f %f %f", &a.x, &a.y, &a.z);
            return a;
        }
    return {};
}

// Level 0 of each mission starts on a street: the soldier stands between its lanes, and the first
// car comes down the nearer one towards him. It stops short of him and waits through the briefing;
// once he has walked off into the square (the stick pushed forward for two seconds) it drives on.
TEST(StreetsFlow, TheFirstCarStopsForTheSoldierStandingAtItsLaneAndDrivesOnWhenHeHasGone) {
    for (const char* scene : {"Mission1", "Mission2"}) {
        SCOPED_TRACE(scene);
        GameRun run;
        RunResult r = run.play(scene, "at 4 dump\nat 7 dump\nat 7.5 press UIManager.SkipTutorial\n"
                                      "at 8 axis V 1\nat 10 axis V 0\nat 16 dump\nat 16.1 quit\n");
        ASSERT_EQ(r.status, 0) << r.all();
        const std::vector<long> dumps = r.dumpFrames();
        ASSERT_EQ(dumps.size(), 3u);
        const At soldier = bodyAt(r, dumps[0], "Player");
        const At first = bodyAt(r, dumps[0], "Streets/Car 1"), later = bodyAt(r, dumps[1], "Streets/Car 1");
        ASSERT_FALSE(std::isnan(first.x)) << r.all();
        EXPECT_EQ(first.x, later.x);
        EXPECT_EQ(first.z, later.z);
        EXPECT_NE(r.dumpedText(dumps[1], "Streets/Car 1").find("speed 0.00 waiting"), std::string::npos)
            << r.dumpedText(dumps[1], "Streets/Car 1");
        const float gap = std::hypot(first.x - soldier.x, first.z - soldier.z);
        EXPECT_GT(gap, 2.0f) << "short of him";
        EXPECT_LT(gap, 12.0f) << "and it had come down his street";
        const At walked = bodyAt(r, dumps[2], "Player");
        EXPECT_GT(std::hypot(walked.x - soldier.x, walked.z - soldier.z), 4.0f) << "he walked off";
        const At gone = bodyAt(r, dumps[2], "Streets/Car 1");
        EXPECT_GT(std::hypot(gone.x - later.x, gone.z - later.z), 10.0f) << "it drove on";
    }
}

// The soldier carries the rocket launcher he chose in the store. The car that stopped for him stands
// on his right; he turns to it and fires: the car goes up, a wreck and an explosion in its place,
// the blast heard, and the rest of the traffic drives on.
TEST(StreetsFlow, ARocketFromTheSoldiersLauncherWrecksTheCarThatStoppedForHim) {
    GameRun run;
    run.set("Gun", 3);
    run.set("Gun4", 1);
    // The car stops 4.4 m off on his right (about 71 degrees round): the look turns 2 degrees a
    // frame with the axis held at 1.
    RunResult r = run.play("Mission1", "at 4 press UIManager.SkipTutorial\nat 4.5 axis MX 1\nat 5.1 axis MX 0\n"
                                       "at 5.5 control F down\nat 5.6 control F up\nat 7 dump\nat 7.1 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    ASSERT_TRUE(r.has("info ChosenGun: Player carries the Rocket Launcher in slot 2")) << r.all();
    const long wrecked = r.frameOf("trace active Streets/Car 1 0");
    ASSERT_GE(wrecked, 0) << r.all();
    EXPECT_GT(wrecked, 5.5 * 60 - 1) << "by the rocket he fired";
    EXPECT_EQ(r.all().find("playOneShot without a clip"), std::string::npos) << "the blast is heard";
    const long dump = r.dumpFrames().back();
    EXPECT_TRUE(r.dumpedObject(dump, "CarWreck"));
    EXPECT_TRUE(r.dumpedObject(dump, "CarExplosion"));
    EXPECT_FALSE(r.dumpedObject(dump, "Streets/Car 1"));
    EXPECT_TRUE(r.dumpedObject(dump, "Streets/Car 2")) << "the rest of the traffic is untouched";
}

// Level 3 of Mission2 has an attacker who goes for a person standing on the pavement ahead. The
// soldier stands where he starts: the fourth blow of the attacker's hand kills her and the failed
// panel opens on the frame that blow lands, not 3 s later as for the soldier's own death.
TEST(StreetsFlow, ACiviliansDeathFailsTheLevelAtOnce) {
    GameRun run;
    run.set("Level", 3);
    run.set("M2UnlockedLevel", 3);
    RunResult r = run.play("Mission2", "at 0.5 press UIManager.SkipTutorial\nat 30 dump\nat 30.1 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> blows = r.framesOf("trace active Levels/Level 3/Attacker 1/Fist 1");
    ASSERT_GE(blows.size(), 4u) << r.all();
    const long failed = r.frameOf("trace active Canvas/FailedPanel 1");
    ASSERT_GE(failed, 0) << r.all();
    EXPECT_GT(failed, blows[2]) << "three blows leave her standing";
    EXPECT_GE(failed, blows[3]);
    EXPECT_LE(failed, blows[3] + 2) << "the fourth fails the level as it lands (the next physics step)";
    const std::vector<long> dumps = r.dumpFrames();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(r.dumpedText(dumps[0], "Streets/Civilian 1"), "dead pace 0.00");
    EXPECT_EQ(r.dumpedText(dumps[0], "Canvas/FailedPanel/Title"), "Mission Failed");
}

}  // namespace
