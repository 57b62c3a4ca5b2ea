// `--offscreen` runs: full frames drawn without a display and written by scenario snapshots, the
// world under the interface, and the menu (which has no world) the same picture as before.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/GameRun.h"
#include "support/Png.h"

namespace {

using Pixel = tgtest::Png::Pixel;

const std::string Street = std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/RenderStreet.json";

TEST(RenderOffscreen, AStreetFrameIsNeitherBlankNorUniform) {
    tgtest::GameRun run;
    run.offscreen = true;
    tg::test::TempDir dir;
    const std::string file = dir.file("street.png");
    auto r = run.play(Street, "at 0.2 snapshot " + file + "\nat 0.25 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_FALSE(r.has("warn townguard: running headless")) << r.all();
    EXPECT_EQ(r.frameStarting("error "), -1) << r.all();
    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << r.all();
    ASSERT_EQ(pic.w, 1280);
    ASSERT_EQ(pic.h, 720);
    // Many colours, spread over the picture: sky above, road below, blocks either side.
    std::map<Pixel, int> counts;
    for (int y = 0; y < pic.h; y += 8)
        for (int x = 0; x < pic.w; x += 8) ++counts[pic.at(x, y)];
    EXPECT_GT(counts.size(), 500u);
    int most = 0;
    for (auto& [p, n] : counts) most = std::max(most, n);
    EXPECT_LT(most, (pic.w / 8) * (pic.h / 8) / 4) << "no one colour covers a quarter of the picture";
    const Pixel sky = pic.at(640, 40), road = pic.at(640, 650);
    EXPECT_GT(sky[2], sky[0] + 40) << "a blue sky above the street";
    EXPECT_LT(road[0] + road[1] + road[2], sky[0] + sky[1] + sky[2]) << "a darker road below it";
}

TEST(RenderOffscreen, TheMenuIsTheInterfacePictureAndFramesFollowTheFixedStep) {
    tgtest::GameRun run;
    run.offscreen = true;
    tg::test::TempDir dir;
    const std::string file = dir.file("menu.png");
    // At the fixed step of 1/60 s, 1.5 s of run time is frame 90 whatever the machine's speed; by
    // then the arrival's video is closed and the intro's buttons are home.
    auto r = run.play("MainMenu", "at 0.2 press AdPlaceholderControls.closeRewardedVideo\nat 1.5 snapshot " + file +
                                      "\nat 1.6 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.frameOf("info snapshot " + file), 90) << r.all();
    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok()) << r.all();
    EXPECT_EQ(pic.at(70, 240), (Pixel{0x2E, 0x5E, 0x8C}));   // the Settings button
    // And the town is drawn behind the menu: down the gap between the button columns the
    // picture is not one flat colour.
    std::set<Pixel> colours;
    for (int y = 160; y < 640; y += 8) colours.insert(pic.at(640, y));
    EXPECT_GT(colours.size(), 8u);
}

}  // namespace
