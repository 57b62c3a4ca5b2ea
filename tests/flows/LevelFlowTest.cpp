// Levels played headless by the bot of --autoplay past steps that need more than kills: a "Secure"
// step won by walking into its checkpoint.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

std::string at(double seconds, const std::string& action) {
    std::ostringstream s;
    s << "at " << seconds << " " << action << "\n";
    return s.str();
}

// Level 1 of Mission1: "Kill 3", then "Secure" the depot gate, in 135 s.
TEST(LevelFlow, TheBotSecuresACheckpointByWalkingIntoIt) {
    GameRun run;
    run.set("Level", 1);
    run.set("M1UnlockedLevel", 1);
    run.autoplay = true;
    RunResult r = run.play("Mission1", at(140.0, "dump") + at(140.1, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const long reached = r.frameOf("info checkpoint");
    ASSERT_GE(reached, 0) << "the checkpoint was never reached";
    EXPECT_EQ(r.framesOf("info checkpoint").size(), 1u);
    EXPECT_EQ(r.frameOf("info prog2"), reached);
    const long won = r.frameOf("trace active Canvas/CompletePanel 1");
    ASSERT_GE(won, reached) << "never won";
    EXPECT_LT(static_cast<double>(won) / 60.0, 135.0);
    EXPECT_EQ(run.getInt("M1UnlockedLevel"), 2);
}

}  // namespace
