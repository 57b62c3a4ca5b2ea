// The game in a window, as a player sees it: the menu drawn by the GPU, a level started from it,
// and a machine with no display falling back to a headless run. The window is opened on SDL's
// offscreen driver, which needs no display but draws for real.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/GameRun.h"
#include "support/Png.h"

namespace {

using Pixel = tgtest::Png::Pixel;

TEST(WindowFlow, TheMenuIsDrawnInTheWindowAsInTheSnapshot) {
    tgtest::GameRun run;
    run.inWindow = true;
    tg::test::TempDir dir;
    const std::string file = dir.file("window.png");
    auto r = run.play("MainMenu", "at 0.2 snapshot " + file + "\nat 0.3 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_FALSE(r.has("warn townguard: running headless")) << r.all();
    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << "no picture at " << file << "\n" << r.all();
    ASSERT_EQ(pic.w, 1280);
    ASSERT_EQ(pic.h, 720);
    // The same pixels the software snapshot shows: the Mission 1 button's blue, the backdrop,
    // and a white letter somewhere along the title's line.
    EXPECT_EQ(pic.at(440, 290), (Pixel{0x2E, 0x5E, 0x8C}));
    EXPECT_EQ(pic.at(200, 600), (Pixel{0x1B, 0x26, 0x31}));
    bool letter = false;
    for (int x = 430; x < 850 && !letter; ++x) letter = pic.at(x, 140) == Pixel{255, 255, 255};
    EXPECT_TRUE(letter);
}

TEST(WindowFlow, AClickInTheWindowStartsTheFirstMission) {
    tgtest::GameRun run;
    run.inWindow = true;
    auto r = run.play("MainMenu", "at 0.3 click Mission1\nat 0.8 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(r.has("trace scene Mission1")) << r.all();
    EXPECT_TRUE(r.has("info timeToCompleteLevel :120")) << r.all();
}

TEST(WindowFlow, WithNoDisplayTheGameRunsHeadless) {
    tgtest::GameRun run;
    run.inWindow = true;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);  // as on a machine with no display
    auto r = run.play("MainMenu", "at 0.2 click Mission1\nat 0.5 quit\n");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.frameStarting("warn townguard: "), 0) << r.all();
    EXPECT_TRUE(r.has("trace scene Mission1")) << r.all();
}

}  // namespace
