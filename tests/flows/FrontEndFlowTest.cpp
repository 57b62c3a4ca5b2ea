// Whole runs through the front end, driven as a player would by scenario scripts: from the splash
// to a level, buying and choosing in the stores, and playing the menus from the keyboard.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameRun.h"

using tgtest::GameRun;
using tgtest::RunResult;

namespace {

std::string at(double seconds, const std::string& action) {
    std::ostringstream s;
    s.precision(10);
    s << "at " << seconds << " " << action << "\n";
    return s.str();
}

const std::string CloseVideo = "press AdPlaceholderControls.closeRewardedVideo";

TEST(FrontEndFlow, AFreshStoreGoesFromTheSplashThroughTheMenuToTheFirstLevel) {
    GameRun run;
    RunResult r = run.play("Splash", at(0.5, CloseVideo) + at(0.8, "dump") + at(1.5, "click FreeCoins") +
                                         at(1.7, "click FreeCoins") + at(1.9, "dump") + at(2.0, "click Play") +
                                         at(12.5, "dump") + at(12.6, "call LevelSelection.LoadLevel 3") +
                                         at(13.0, "click Play") + at(14.0, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    // The splash loads the menu behind the loading screen and both ask for a rewarded video.
    const long menu = r.frameOf("trace scene MainMenu");
    ASSERT_GT(menu, 0) << r.all();
    EXPECT_TRUE(r.has("trace ad showRewardedVideo " + tgtest::placementOf("Splash")));
    EXPECT_TRUE(r.has("trace ad showRewardedVideo " + tgtest::placementOf("MainMenu")));
    const std::vector<long> dumps = r.dumpFrames();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(r.dumpedText(dumps[0], "Canvas/Main/Coins/Balance"), "0");
    EXPECT_EQ(r.dumpedText(dumps[1], "Canvas/Main/Coins/Balance"), "200");
    // Ten seconds after play, the level selection: only mission 1's first level open and lit.
    const long levels = r.frameOf("trace scene LevelSelection");
    EXPECT_NEAR(levels, 120 + 600, 2) << r.all();
    EXPECT_TRUE(r.has("info UnlockLevel :0"));
    EXPECT_TRUE(r.dumpedObject(dumps[2], "Canvas/Mission1Levels/Grid/Level1/Hover"));
    EXPECT_FALSE(r.dumpedObject(dumps[2], "Canvas/Mission2Levels"));
    EXPECT_EQ(r.dumpedText(dumps[2], "Canvas/Coins/Balance"), "200");
    // The locked level was refused; play starts level 0, "Level" written before the scene reads it.
    const long mission = r.frameOf("trace scene Mission1");
    ASSERT_GT(mission, levels) << r.all();
    EXPECT_LT(r.frameOf("info Mission1:0"), mission);
    EXPECT_TRUE(r.has("info timeToCompleteLevel :120"));
    EXPECT_EQ(run.getInt("Level", -1), 0);
    EXPECT_EQ(run.getInt("TotalEarning"), 200);
    EXPECT_EQ(run.getInt("UnlockedMission", -1), 0);
}

TEST(FrontEndFlow, PlayStartsTheHighestOpenLevelWhateverLevelWasPicked) {
    GameRun run;
    run.set("M1UnlockedLevel", 7);
    RunResult r = run.play("LevelSelection", at(0.5, "click Level3") + at(0.7, "dump") + at(1.0, "click Play") +
                                                 at(2.0, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const long dump = r.dumpFrames().at(0);
    EXPECT_TRUE(r.dumpedObject(dump, "Canvas/Mission1Levels/Grid/Level3/Hover"));  // the pick is lit
    EXPECT_FALSE(r.dumpedObject(dump, "Canvas/Mission1Levels/Grid/Level8/Hover"));
    // Level 7 (the survival level) gives the mission 90 seconds: the scene read "Level" = 7.
    EXPECT_TRUE(r.has("info Mission1:7")) << r.all();
    EXPECT_TRUE(r.has("info timeToCompleteLevel :90")) << r.all();
    EXPECT_EQ(run.getInt("Level", -1), 7);
}

TEST(FrontEndFlow, AGunBoughtWithExactlyItsPriceIsChosenAndCarriedToTheLevels) {
    GameRun run;
    run.set("TotalEarning", 1500);
    RunResult r = run.play("MainMenu", at(0.3, CloseVideo) + at(1.5, "click Guns") +
                                           at(1.7, "call GunSelection.SelectGun 1") + at(1.9, "dump") +
                                           at(2.0, "click Buy") + at(2.2, "dump") + at(2.4, "click Select") +
                                           at(13.0, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> dumps = r.dumpFrames();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(r.dumpedText(dumps[0], "Canvas/GunStore/Card/Price"), "1500");
    EXPECT_TRUE(r.dumpedObject(dumps[0], "Canvas/GunStore/Stand/Lock"));
    EXPECT_TRUE(r.dumpedObject(dumps[0], "Showroom/GunModels/Rifle"));
    EXPECT_EQ(r.dumpedText(dumps[1], "Canvas/GunStore/Coins/Balance"), "0");
    EXPECT_FALSE(r.dumpedObject(dumps[1], "Canvas/GunStore/Stand/Lock"));
    EXPECT_TRUE(r.dumpedObject(dumps[1], "Canvas/GunStore/Card/Select"));
    EXPECT_TRUE(r.has("info Gun :1")) << r.all();
    EXPECT_TRUE(r.has("trace scene LevelSelection"));
    EXPECT_EQ(run.getInt("TotalEarning", -1), 0);
    EXPECT_EQ(run.getInt("Gun2"), 1);
    EXPECT_EQ(run.getInt("Gun", -1), 1);
}

TEST(FrontEndFlow, TrainingBuysAVehicleWhichThenDrivesInTheMission) {
    GameRun run;
    run.set("TotalEarning", 1250);
    RunResult r = run.play("Selection", at(0.5, "click Training") + at(1.0, "click Next") + at(1.2, "click Play") +
                                            at(1.4, "click Play") + at(2.0, "click Play") + at(3.0, "dump") +
                                            at(3.2, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(run.getString("Mode"), "Training");
    EXPECT_LT(r.frameOf("trace scene VehicleSelection"), r.frameOf("trace scene LevelSelection")) << r.all();
    EXPECT_EQ(run.getInt("TotalEarning", -1), 50);
    EXPECT_EQ(run.getInt("Vehicle2"), 1);
    EXPECT_EQ(run.getInt("Vehicle", -1), 2);
    // In the level the chosen vehicle, and only it, is out at the start point.
    const long dump = r.dumpFrames().at(0);
    EXPECT_TRUE(r.dumpedObject(dump, "Driving/Vehicles/Squad Saloon")) << r.all();
    EXPECT_FALSE(r.dumpedObject(dump, "Driving/Vehicles/Patrol Hatchback"));
    EXPECT_TRUE(r.dumpedObject(dump, "Driving/ParkingPoints/Parking1"));
    EXPECT_FALSE(r.dumpedObject(dump, "Driving/ParkingPoints/Parking2"));
}

TEST(FrontEndFlow, TheMenusPlayFromTheKeyboard) {
    GameRun run;
    auto press = [](double t, const char* key) {
        return at(t, std::string("key ") + key + " down") + at(t + 0.05, std::string("key ") + key + " up");
    };
    // Down finds Play; Left goes across to Settings; Return opens it; Escape is its cancel. Escape
    // on the main panel asks about quitting; Escape again answers no.
    RunResult r = run.play("MainMenu", at(0.3, CloseVideo) + press(1.5, "Down") + press(1.7, "Left") +
                                           press(1.9, "Return") + at(2.1, "dump") + press(2.3, "Escape") +
                                           at(2.5, "dump") + press(2.7, "Escape") + at(2.9, "dump") +
                                           press(3.1, "Escape") + at(3.3, "dump") + at(3.5, "quit"));
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> d = r.dumpFrames();
    ASSERT_EQ(d.size(), 4u);
    // The focus follows each panel that opens, and comes back to Settings when it closes.
    EXPECT_EQ(r.dumpedText(d[0], "Canvas"), "focus Canvas/Settings/Card/Sound/SoundOff") << r.all();
    EXPECT_TRUE(r.dumpedObject(d[0], "Canvas/Settings"));
    EXPECT_FALSE(r.dumpedObject(d[1], "Canvas/Settings"));
    EXPECT_TRUE(r.dumpedObject(d[1], "Canvas/Main"));
    EXPECT_EQ(r.dumpedText(d[1], "Canvas"), "focus Canvas/Main/SettingsSlot/Settings");
    EXPECT_TRUE(r.dumpedObject(d[2], "Canvas/ExitDialog"));
    EXPECT_EQ(r.dumpedText(d[2], "Canvas"), "focus Canvas/ExitDialog/Box/No");
    EXPECT_FALSE(r.dumpedObject(d[3], "Canvas/ExitDialog"));
    EXPECT_EQ(r.dumpedText(d[3], "Canvas"), "focus Canvas/Main/SettingsSlot/Settings");
    EXPECT_EQ(r.frameOf("trace quit"), 210) << "no was the answer: only the script's own quit";
}

// Asked whether to quit, the focus lands on No: Return right after the question does not quit,
// it closes the question and the focus goes back where it was.
TEST(FrontEndFlow, ReturnOnTheQuitQuestionAnswersNo) {
    struct Case {
        const char* scene;
        std::string keys;  // from the first key, opening the question
        const char* dialog;
        const char* focusAfter;
    };
    auto press = [](double t, const char* key) {
        return at(t, std::string("key ") + key + " down") + at(t + 0.05, std::string("key ") + key + " up");
    };
    const Case cases[] = {
        // Down places the focus on Play; Escape asks.
        {"MainMenu", at(0.3, CloseVideo) + press(1.5, "Down") + press(1.7, "Escape"), "Canvas/ExitDialog",
         "focus Canvas/Main/PlaySlot/Play"},
        // The back key of the mode screen asks.
        {"ModeSelection", press(1.5, "Down") + press(1.7, "Escape"), "Canvas/ExitDialog", nullptr},
        // The classic menu: down its column to Exit, and Return on it asks.
        {"AltMainMenu",
         press(1.0, "Down") + press(1.15, "Down") + press(1.3, "Down") + press(1.45, "Down") + press(1.6, "Down") +
             press(1.75, "Return"),
         "Canvas/DialogExit", "focus Canvas/Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        GameRun run;
        RunResult r = run.play(c.scene, c.keys + at(2.1, "dump") + press(2.3, "Return") + at(2.6, "dump") +
                                            at(3.0, "quit"));
        ASSERT_EQ(r.status, 0) << r.all();
        const std::vector<long> d = r.dumpFrames();
        ASSERT_EQ(d.size(), 2u) << r.all();
        EXPECT_TRUE(r.dumpedObject(d[0], c.dialog)) << r.all();
        EXPECT_EQ(r.dumpedText(d[0], "Canvas"), std::string("focus ") + c.dialog + "/Box/No");
        EXPECT_FALSE(r.dumpedObject(d[1], c.dialog));
        if (c.focusAfter) {
            EXPECT_EQ(r.dumpedText(d[1], "Canvas"), c.focusAfter);
        }
        EXPECT_EQ(r.frameOf("trace quit"), 180) << "only the script's own quit";
    }
}

}  // namespace
