// The game in a window, as a player sees it: the menu drawn by the GPU, a level started from the
// level selection,
// and a machine with no display falling back to a headless run. The window is opened on SDL's
// offscreen driver, which needs no display but draws for real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support/GameRun.h"
#include "support/Png.h"

namespace {

using Pixel = tgtest::Png::Pixel;

// The town behind the menu is drawn: down the gap between the button columns the picture is not
// one flat colour, as an interface over an empty screen would be.
bool townShowsBehind(const tgtest::Png& pic) {
    std::set<std::array<int, 3>> colours;
    for (int y = 160; y < 640; y += 8) colours.insert(pic.at(640, y));
    return colours.size() > 8;
}

TEST(WindowFlow, TheMenuIsDrawnInTheWindowAsInTheSnapshot) {
    tgtest::GameRun run;
    run.inWindow = true;
    tg::test::TempDir dir;
    const std::string file = dir.file("window.png");
    auto r = run.play("MainMenu", "at 0.2 press AdPlaceholderControls.closeRewardedVideo\nat 1.5 snapshot " + file +
                                      "\nat 1.6 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_FALSE(r.has("warn townguard: running headless")) << r.all();
    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << "no picture at " << file << "\n" << r.all();
    ASSERT_EQ(pic.w, 1280);
    ASSERT_EQ(pic.h, 720);
    // The same pixels the software snapshot shows: the Settings button's blue, Play's green and a
    // white letter somewhere along the title's line; and the town drawn behind them.
    EXPECT_EQ(pic.at(70, 240), (Pixel{0x2E, 0x5E, 0x8C}));
    EXPECT_EQ(pic.at(890, 240), (Pixel{0x2E, 0x8C, 0x4E}));
    EXPECT_TRUE(townShowsBehind(pic));
    bool letter = false;
    for (int x = 360; x < 920 && !letter; ++x) letter = pic.at(x, 95) == Pixel{255, 255, 255};
    EXPECT_TRUE(letter);
}

TEST(WindowFlow, AClickInTheWindowStartsTheFirstMission) {
    tgtest::GameRun run;
    run.inWindow = true;
    auto r = run.play("LevelSelection", "at 0.3 click Play\nat 0.8 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(r.has("trace scene Mission1")) << r.all();
    EXPECT_TRUE(r.has("info timeToCompleteLevel :120")) << r.all();
}

TEST(WindowFlow, WithNoDisplayTheGameRunsHeadless) {
    tgtest::GameRun run;
    run.inWindow = true;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);  // as on a machine with no display
    auto r = run.play("LevelSelection", "at 0.2 click Play\nat 0.5 quit\n");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.frameStarting("warn townguard: "), 0) << r.all();
    EXPECT_TRUE(r.has("trace scene Mission1")) << r.all();
}

}  // namespace
