// The soldier's guns in a mission scene follow saved progress: the store's first gun
// (content/guns.json) is everyone's, each other one is carried once bought, each in the slot its
// kind names, and a slot with nothing bought for it is empty. The gun chosen in the store is in
// hand from the start and keeps its slot where another bought gun shares it. A saved choice
// outside the list, or of a gun never bought, is logged and the first gun is in hand.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/GunKinds.h"
#include "game/mission/ObjectiveHandler.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

TEST(ChosenGun, TheSoldiersSlotsHoldWhatSavedProgressSaysIsBought) {
    struct Case {
        const char* what;
        std::map<std::string, int> saved;
        const char* inHand;
        int slot;
        std::array<const char*, 4> slots;  // slots 1 to 3 ("" empty); [0] unused
        const char* logged;                // a warning that must be logged, or ""
    } cases[] = {
        {"a fresh store", {}, "Pistol", 1, {"", "Pistol", "", ""}, ""},
        {"the store opened once", {{"Gun1", 1}}, "Pistol", 1, {"", "Pistol", "", ""}, ""},
        {"the pistol chosen again", {{"Gun1", 1}, {"Gun", 0}}, "Pistol", 1, {"", "Pistol", "", ""}, ""},
        {"the rifle bought, not chosen", {{"Gun2", 1}}, "Pistol", 1, {"", "Pistol", "", "Rifle"}, ""},
        {"the rifle bought and chosen", {{"Gun2", 1}, {"Gun", 1}}, "Rifle", 3, {"", "Pistol", "", "Rifle"}, ""},
        {"the shotgun bought and chosen", {{"Gun3", 1}, {"Gun", 2}}, "Shotgun", 2, {"", "Pistol", "Shotgun", ""}, ""},
        {"the launcher chosen takes the slot it shares with the shotgun",
         {{"Gun2", 1}, {"Gun3", 1}, {"Gun4", 1}, {"Gun", 3}}, "Rocket Launcher", 2,
         {"", "Pistol", "Rocket Launcher", "Rifle"}, ""},
        {"neither chosen: the shotgun, earlier in the list",
         {{"Gun2", 1}, {"Gun3", 1}, {"Gun4", 1}, {"Gun", 1}}, "Rifle", 3, {"", "Pistol", "Shotgun", "Rifle"}, ""},
        {"only the launcher bought", {{"Gun4", 1}}, "Pistol", 1, {"", "Pistol", "Rocket Launcher", ""}, ""},
        {"an ownership key holding 2 is no purchase", {{"Gun3", 2}}, "Pistol", 1, {"", "Pistol", "", ""}, ""},
        {"the shotgun chosen, never bought", {{"Gun", 2}}, "Pistol", 1, {"", "Pistol", "", ""}, "was never bought"},
        {"the rifle chosen, its key 0", {{"Gun", 1}, {"Gun2", 0}, {"Gun4", 1}}, "Pistol", 1,
         {"", "Pistol", "Rocket Launcher", ""}, "was never bought"},
        {"a choice past the list", {{"Gun", 4}}, "Pistol", 1, {"", "Pistol", "", ""}, "is not in the gun store's list"},
        {"a choice past the list, its key set", {{"Gun", 9}, {"Gun10", 1}}, "Pistol", 1, {"", "Pistol", "", ""},
         "is not in the gun store's list"},
        {"a negative choice", {{"Gun", -1}, {"Gun2", 1}}, "Pistol", 1, {"", "Pistol", "", "Rifle"},
         "is not in the gun store's list"},
    };
    ASSERT_EQ(gunKinds().size(), 4u) << "the table follows content/guns.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        MissionScene m("Mission1", c.saved);
        m.frames(2);
        CharacterMotor& motor = *m.the<ObjectiveHandler>().Player->getComponent<CharacterMotor>();
        EXPECT_EQ(motor.weaponSlot(), c.slot);
        ASSERT_NE(motor.gun(), nullptr);
        EXPECT_EQ(motor.gun()->Kind, c.inHand);
        EXPECT_TRUE(motor.gun()->gameObject().activeInHierarchy());
        if (*c.logged) {
            EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, c.logged));
        } else {
            EXPECT_FALSE(log.containsSubstring(LogLevel::Warn, "ChosenGun"));
        }
        EXPECT_FALSE(log.containsSubstring(LogLevel::Error, "ChosenGun"));
        // Each slot drawn in turn: its gun alone is out, or none where nothing was bought for it.
        for (int s = 1; s <= 3; ++s) {
            SCOPED_TRACE("slot " + std::to_string(s));
            motor.inputWeapon(s);
            m.frames(1);
            const std::string want = c.slots[static_cast<std::size_t>(s)];
            EXPECT_EQ(motor.gun() ? motor.gun()->Kind : std::string(), want);
            std::vector<std::string> out;
            for (Gun* g : motor.gameObject().getComponentsInChildren<Gun>(false)) out.push_back(g->Kind);
            EXPECT_EQ(out, want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want});
        }
    }
}

}  // namespace
