// Script times: every action must fall at a time a run reaches, or its line is refused.
#include <gtest/gtest.h>

#include "engine/app/Scenario.h"

using namespace tg;

namespace {

// A good line stands before the bad one, so the t.txt:2: prefix proves that the refusal counts
// lines and blames the right one.
TEST(ScenarioTimes, TimesNoRunReachesAreBadLines) {
    // 86400.5 lies just past the limit of 86400, 1e400 overflows a double, and 1.5s and 1,5 begin
    // with a number but do not end with it.
    for (const char* t : {"nan", "NAN", "-nan", "inf", "-inf", "infinity", "1e308", "86400.5", "1e5", "-0.5", "-1e-9",
                          "0x1p70", "1e400", "", "1.5s", "1,5"}) {
        std::string error;
        std::string text = std::string("at 0 dump\nat ") + t + " quit\n";
        auto s = Scenario::parse(text, "t.txt", error);
        EXPECT_FALSE(s) << "at " << t;
        EXPECT_EQ(error.rfind("t.txt:2: ", 0), 0u) << "at " << t << ": " << error;
    }
}

TEST(ScenarioTimes, TimesUpToADayAreKeptInOrder) {
    std::string error;
    // Written out of order on purpose: the actions come back sorted as 0, 0.001, 16 (0x10) and
    // 86400, the last legal time.
    auto s = Scenario::parse("at 86400 quit\nat 0x10 dump\nat 1e-3 dump\nat 0 dump\n", "t.txt", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->actions.size(), 4u);
    EXPECT_EQ(s->actions[0].at, 0.0);
    EXPECT_EQ(s->actions[1].at, 0.001);
    EXPECT_EQ(s->actions[2].at, 16.0);
    EXPECT_EQ(s->actions[3].at, Scenario::MaxTime);
    EXPECT_TRUE(s->quits());
}

}  // namespace
