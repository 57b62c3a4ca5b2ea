// The level-selection screen as the build's scene lays it out: which missions and levels are
// open for the stored counters, picking a level, and play always starting the highest open level
// of the selected mission, also once a mission's last level is done.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/menus/LevelSelection.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

std::string levelPath(int mission, int level) {
    return "Canvas/Mission" + std::to_string(mission + 1) + "Levels/Grid/Level" + std::to_string(level + 1);
}

// The levels of a mission whose buttons can be pressed, and the one highlighted (-1 for none).
struct Shown {
    int open = 0;
    int highlighted = -1;
};

Shown shown(MissionScene& m, int mission) {
    Shown s;
    for (int l = 0; l < 15; ++l) {
        if (m.object(levelPath(mission, l)).getComponent<Button>()->interactable) s.open = l + 1;
        if (m.object(levelPath(mission, l) + "/Hover").activeSelf()) s.highlighted = l;
    }
    return s;
}

TEST(LevelSelection, OpensTheStoredMissionWithItsLevelsUpToTheCounter) {
    struct Case {
        const char* name;
        std::map<std::string, int> prefs;
        int panel;  // the mission whose level panel shows, -1 for none
        int open, highlighted;
    } cases[] = {
        {"a fresh install", {}, 0, 1, 0},
        {"mission 1, counter 3", {{"M1UnlockedLevel", 3}}, 0, 4, 3},
        {"mission 2, counter 6", {{"UnlockedMission", 1}, {"M2UnlockedLevel", 6}}, 1, 7, 6},
        // The last level done leaves the counter past the buttons: all fifteen open, the last lit.
        {"mission 1 cleared", {{"M1UnlockedLevel", 15}}, 0, 15, 14},
        {"a counter far past the end", {{"M1UnlockedLevel", 1000}}, 0, 15, 14},
        // A damaged store: the first level stays open and lit, as play starts it.
        {"a counter below 0", {{"M1UnlockedLevel", -3}}, 0, 1, 0},
        {"mission 2's counter below 0", {{"UnlockedMission", 1}, {"M2UnlockedLevel", -1}}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MissionScene m("LevelSelection", c.prefs);
        m.frames(1);
        EXPECT_EQ(m.active("Canvas/Mission1Levels"), c.panel == 0);
        EXPECT_EQ(m.active("Canvas/Mission2Levels"), c.panel == 1);
        const Shown s = shown(m, c.panel);
        EXPECT_EQ(s.open, c.open);
        EXPECT_EQ(s.highlighted, c.highlighted);
        EXPECT_TRUE(m.active("Canvas/Mission" + std::to_string(c.panel + 1) + "/Hover"));
        EXPECT_EQ(m.text("Canvas/Coins/Balance"), "0");
        EXPECT_TRUE(log.contains(LogLevel::Info, "mission :" + std::to_string(c.panel)));
    }
}

TEST(LevelSelection, ALockedLevelLooksLockedAndAnOpenOneDoesNot) {
    // A player must see at a glance which levels can be played: locked ones dimmed and badged
    // "LOCKED", open ones plain, the highest open one lit.
    struct Case {
        const char* name;
        std::map<std::string, int> prefs;
        int mission, open;
    } cases[] = {
        {"a fresh install", {}, 0, 1},
        {"mission 1, counter 3", {{"M1UnlockedLevel", 3}}, 0, 4},
        {"mission 2, counter 6", {{"UnlockedMission", 1}, {"M2UnlockedLevel", 6}}, 1, 7},
        {"mission 1 cleared", {{"M1UnlockedLevel", 15}}, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m("LevelSelection", c.prefs);
        m.frames(1);
        for (int l = 0; l < 15; ++l) {
            SCOPED_TRACE("level " + std::to_string(l + 1));
            const bool locked = l >= c.open;
            Button& b = *m.object(levelPath(c.mission, l)).getComponent<Button>();
            EXPECT_EQ(b.canPress(), !locked);
            EXPECT_EQ(m.active(levelPath(c.mission, l) + "/Lock"), locked);
            if (locked) EXPECT_EQ(m.text(levelPath(c.mission, l) + "/Lock/Label"), "LOCKED");
            EXPECT_EQ(m.active(levelPath(c.mission, l) + "/Hover"), l == c.open - 1);
        }
        // Dimmed well below the default disabled tint (0.78), so a locked level reads as shut.
        const Button& locked = *m.object(levelPath(c.mission, 14)).getComponent<Button>();
        EXPECT_LT(locked.disabledColor.r, 0.5f);
        EXPECT_LT(locked.disabledColor.a, 0.7f);
    }
}

TEST(LevelSelection, AFreshInstallStoresTheSelectionAndTheFirstCounter) {
    MissionScene m("LevelSelection");
    EXPECT_EQ(m.store->getInt("UnlockedMission", -1), 0);
    EXPECT_EQ(m.store->getInt("M1UnlockedLevel", -1), 0);
    EXPECT_EQ(m.store->getInt("M2UnlockedLevel", -1), -1);  // not until mission 2 is shown
    m.frames(1);
    m.the<LevelSelection>().SelectMission(1);
    EXPECT_EQ(m.store->getInt("UnlockedMission", -1), 1);
    EXPECT_EQ(m.store->getInt("M2UnlockedLevel", -1), 0);
    EXPECT_TRUE(m.active("Canvas/Mission2Levels"));
    EXPECT_FALSE(m.active("Canvas/Mission1Levels"));
    EXPECT_EQ(shown(m, 1).open, 1);
    // Both mission buttons stay pressable, so the player can go back.
    EXPECT_TRUE(m.object("Canvas/Mission1").getComponent<Button>()->canPress());
    EXPECT_TRUE(m.object("Canvas/Mission2").getComponent<Button>()->canPress());
}

TEST(LevelSelection, ALockedLevelIsRefusedAndAnOpenOneOnlyMovesTheHighlight) {
    MissionScene m("LevelSelection", {{"M1UnlockedLevel", 3}, {"Level", 0}});
    m.frames(1);
    LevelSelection& screen = m.the<LevelSelection>();
    screen.LoadLevel(5);  // locked: nothing changes, not even "Level"
    EXPECT_EQ(m.store->getInt("Level", -1), 0);
    EXPECT_EQ(shown(m, 0).highlighted, 3);
    EXPECT_FALSE(m.object(levelPath(0, 5)).getComponent<Button>()->canPress());
    screen.LoadLevel(1);
    EXPECT_EQ(m.store->getInt("Level", -1), 1);
    EXPECT_EQ(shown(m, 0).highlighted, 1);
}

TEST(LevelSelection, PlayStartsTheHighestOpenLevelOfTheSelectedMission) {
    struct Case {
        const char* name;
        std::map<std::string, int> prefs;
        const char* scene;  // nullptr: play starts nothing
        int level;
        const char* line;
    } cases[] = {
        {"a picked lower level is overwritten", {{"M1UnlockedLevel", 3}, {"Level", 1}}, "Mission1", 3, "Mission1:3"},
        {"mission 2", {{"UnlockedMission", 1}, {"M2UnlockedLevel", 3}}, "Mission2", 3, "Mission2:3"},
        {"a cleared mission replays its last level", {{"M1UnlockedLevel", 15}}, "Mission1", 14, "Mission1:14"},
        {"no mission selected", {{"UnlockedMission", 5}, {"Level", 2}}, nullptr, 2, nullptr},
        {"a counter below 0 starts the first level", {{"M1UnlockedLevel", -3}, {"Level", 2}}, "Mission1", 0, "Mission1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MissionScene m("LevelSelection", c.prefs);
        m.frames(1);
        m.the<LevelSelection>().Play(m.object("Screen").ref());
        // "Level" is written before the first frame of the loading screen, so the mission
        // scene's objects find it when they are created.
        EXPECT_EQ(m.store->getInt("Level", -1), c.level);
        m.frames(8);
        if (c.scene) {
            EXPECT_EQ(m.scenes->activeName(), c.scene);
            EXPECT_TRUE(log.contains(LogLevel::Info, c.line));
        } else {
            EXPECT_EQ(m.scenes->activeName(), "LevelSelection");
        }
    }
}

TEST(LevelSelection, FreeCoinsAndTheBackButton) {
    MissionScene m("LevelSelection", {{"TotalEarning", 50}});
    m.frames(1);
    EXPECT_EQ(m.text("Canvas/Coins/Balance"), "50");
    m.the<LevelSelection>().FreeCash();
    m.the<LevelSelection>().FreeCash();
    EXPECT_EQ(m.text("Canvas/Coins/Balance"), "250");
    EXPECT_EQ(m.store->getInt("TotalEarning", 0), 250);
    // Back shows the loading overlay and, three seconds on, the main menu.
    m.the<LevelSelection>().BackButton();
    m.frames(1);
    EXPECT_TRUE(m.active("Canvas/Loading"));
    m.seconds(2.9);
    EXPECT_EQ(m.scenes->activeName(), "LevelSelection");
    m.seconds(0.2);
    EXPECT_EQ(m.scenes->activeName(), "MainMenu");
}

}  // namespace
