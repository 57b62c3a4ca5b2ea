// The frame contracts a component author relies on.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/Recorder.h"

using namespace tg;
using tgtest::journal;
using tgtest::Recorder;

namespace {

struct FrameTest : ::testing::Test {
    void SetUp() override {
        Log::setConsole(false);
        journal().clear();
    }
    void TearDown() override { Log::setConsole(true); }
    Engine engine;
    Recorder& rec(GameObject& o, const std::string& label) {
        auto& r = o.addComponent<Recorder>();
        r.Label = label;
        return r;
    }
};

TEST_F(FrameTest, CallbacksRunInTheFrameOrder) {
    GameObject& a = engine.createObject("a");
    rec(a, "a");
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.create", "a.enable"}));
    journal().clear();
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

TEST_F(FrameTest, DelayedCallFollowsTheTimeScale) {
    GameObject& a = engine.createObject("a");
    Recorder& r = rec(a, "a");
    Time::setTimeScale(0.001f);
    r.invoke("Ping", 2.0);
    engine.frame(1.0);  // 0.001 s of game time
    EXPECT_EQ(r.Calls, 0);
    for (int i = 0; i < 1998; ++i) engine.frame(1.0);
    EXPECT_EQ(r.Calls, 0);
    engine.frame(1.0);
    EXPECT_EQ(r.Calls, 1);
}
}  // namespace
