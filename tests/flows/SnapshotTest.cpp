// `snapshot` draws the interface a player would see into a PNG, the ad network's house-ad
// placeholders over the scene's own.
#include <gtest/gtest.h>

#include "support/GameRun.h"
#include "support/Png.h"

namespace {

TEST(Snapshot, DrawsTheMenuAsAPlayerSeesIt) {
    tgtest::GameRun run;
    tg::test::TempDir dir;
    const std::string file = dir.file("menu.png");
    // The arrival's rewarded video closed, and the intro's buttons slid home.
    auto r = run.play("MainMenu", "at 0.2 press AdPlaceholderControls.closeRewardedVideo\nat 1.5 snapshot " + file +
                                      "\nat 1.6 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(r.has("info snapshot " + file));

    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << "no picture at " << file;
    EXPECT_EQ(pic.w, 1280);
    EXPECT_EQ(pic.h, 720);
    auto at = [&](int x, int y) { return pic.at(x, y); };
    // The Settings button (left, 340x80 at the top of its column) is the menu's blue, #2E5E8C,
    // near its left edge where no letter stands; Play, across from it, is green, and Quit below
    // it red.
    EXPECT_EQ(at(70, 240), (std::array<int, 3>{0x2E, 0x5E, 0x8C}));
    EXPECT_EQ(at(890, 240), (std::array<int, 3>{0x2E, 0x8C, 0x4E}));
    EXPECT_EQ(at(890, 540), (std::array<int, 3>{0x8C, 0x2E, 0x2E}));
    // The title's letters are drawn: some pixel of its line is white.
    bool letter = false;
    for (int x = 360; x < 920 && !letter; ++x) letter = at(x, 95) == std::array<int, 3>{255, 255, 255};
    EXPECT_TRUE(letter);
}

TEST(Snapshot, DrawsTheBannerPlaceholderOverTheScenesInterface) {
    tgtest::GameRun run;
    tg::test::TempDir dir;
    const std::string file = dir.file("banner.png");
    auto r = run.play("AdsTest", "at 0.1 call adsmanager.ShowBanner 3\nat 0.2 snapshot " + file + "\nat 0.3 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();

    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << "no picture at " << file;
    ASSERT_EQ(pic.w, 1280);
    ASSERT_EQ(pic.h, 720);
    auto at = [&](int x, int y) { return pic.at(x, y); };
    // The strip (640x70 at the bottom centre) is the house ad's cream near its left end, where no
    // letter stands, over the scene's #222222 backdrop, which still shows just left of it.
    EXPECT_EQ(at(330, 712), (std::array<int, 3>{0xF5, 0xED, 0xD6}));
    EXPECT_EQ(at(310, 712), (std::array<int, 3>{0x22, 0x22, 0x22}));
}

// A pause at the very peak of a step's fade, when the screen beneath is black: the pause panel
// and its buttons still show over the fade.
TEST(Snapshot, APauseDuringAStepFadeShowsThePausePanelOverIt) {
    tgtest::GameRun run;
    tg::test::TempDir dir;
    const std::string file = dir.file("pause.png");
    auto r = run.play("Mission1", "at 0.5 press UIManager.SkipTutorial\n"
                                  "at 1.5 click PauseButton\n"  // the fade's peak, a second after play starts
                                  "at 1.6 press AdPlaceholderControls.closeRewardedVideo\n"
                                  "at 1.7 snapshot " + file + "\nat 1.8 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();

    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << "no picture at " << file;
    ASSERT_EQ(pic.w, 1280);
    auto at = [&](int x, int y) { return pic.at(x, y); };
    // The fade is still up (the HUD's pause button beneath it is black) ...
    EXPECT_EQ(at(945, 30), (std::array<int, 3>{0, 0, 0}));
    // ... and the Resume button (240x70 left of and below the centre) is its blue over it.
    EXPECT_EQ(at(270, 520), (std::array<int, 3>{0x2E, 0x5E, 0x8C}));
}

}  // namespace
