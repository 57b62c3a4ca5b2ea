// The stand-in menu: a mission starts at its highest unlocked level, and a cleared mission
// replays its last level rather than one it does not have.
#include <gtest/gtest.h>

#include "game/menus/QuickPlay.h"
#include "game/state/GlobalScripts.h"
#include "support/GameRun.h"

using namespace tg::game;
using tgtest::MissionScene;

namespace {

TEST(QuickPlay, PlaysTheSelectedMissionFromItsHighestUnlockedLevel) {
    struct Case {
        int mission, m1, m2;
        const char* scene;
        int level;
    } cases[] = {{0, 3, 9, "Mission1", 3}, {1, 3, 9, "Mission2", 9}, {0, 15, 0, "Mission1", 14}};
    for (const Case& c : cases) {
        MissionScene m("MainMenu", {{"M1UnlockedLevel", c.m1}, {"M2UnlockedLevel", c.m2}, {"Level", 0}});
        m.frames(1);
        // Each button says, counted from 1, the level it goes on from.
        EXPECT_EQ(m.text("Canvas/Mission" + std::to_string(c.mission + 1) + "Level"), "Level " + std::to_string(c.level + 1));
        m.the<QuickPlay>().PlayMission(c.mission);
        m.frames(1);
        EXPECT_EQ(m.scenes->activeName(), c.scene);
        EXPECT_EQ(m.store->getInt("UnlockedMission", -1), c.mission);
        EXPECT_EQ(m.store->getInt("Level", -1), c.level) << c.scene;
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level) << c.scene;
    }
    GlobalScripts::CurrLevelIndex = 0;
}

}  // namespace
