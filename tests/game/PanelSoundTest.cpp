// What the result and pause panels sound like: the music stops under a result, the win and the
// failure each play their own sound, and a coin count-up ticks afresh at every step it writes.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/screens/UIManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

struct Panels {
    MissionScene m{"Mission1", {{"TotalEarning", 900}}};
    UIManager& ui = m.the<UIManager>();
    AudioSource& music = *m.object("Music").getComponent<AudioSource>();
    Panels() {
        m.frames(1);
        ui.SkipTutorial();
        m.frames(1);
    }
    AudioSource& source(const std::string& path) { return *m.object(path).getComponent<AudioSource>(); }
};

TEST(PanelSound, TheWinStopsTheMusicPlaysItsSoundAtHalfVolumeAndTicksTheCoins) {
    Panels p;
    ASSERT_TRUE(p.music.isPlaying());
    p.ui.LevelComplete();
    AudioSource& win = p.source("Canvas/CompletePanel");
    EXPECT_FALSE(p.music.isPlaying());
    EXPECT_TRUE(win.isPlaying());
    EXPECT_EQ(win.clip.name(), "LevelComplete");
    EXPECT_FLOAT_EQ(win.volume, 0.5f);

    // Every step of the count-up starts the tick again from its beginning.
    AudioSource& tick = *p.m.engine.find("Coinscountingobject")->getComponent<AudioSource>();
    EXPECT_EQ(tick.clip.name(), "CoinTick");
    for (int i = 0; i < 10; ++i) {
        p.m.frames(1);
        EXPECT_TRUE(tick.isPlaying()) << "frame " << i;
        EXPECT_LT(tick.time(), 1.5 / 60) << "frame " << i;
    }
}

TEST(PanelSound, TheFailureStopsTheMusicAndPlaysItsOwnSound) {
    Panels p;
    p.ui.FailedFunction();
    AudioSource& lost = p.source("Canvas/FailedPanel");
    EXPECT_FALSE(p.music.isPlaying());
    EXPECT_TRUE(lost.isPlaying());
    EXPECT_EQ(lost.clip.name(), "LevelFailed");
}

TEST(PanelSound, ThePauseCountsTheBalanceUpWithTheTickAndLeavesTheMusicOn) {
    Panels p;
    p.ui.pauseFunction();
    AudioSource& tick = p.source("Canvas/PausePanel");
    EXPECT_EQ(tick.clip.name(), "CoinTick");
    p.m.frames(2);
    EXPECT_TRUE(tick.isPlaying());
    EXPECT_TRUE(p.music.isPlaying());
    p.m.seconds(0.6);  // the count-up takes half a real second
    EXPECT_EQ(p.m.text("Canvas/PausePanel/Coins"), "900");
}

}  // namespace
