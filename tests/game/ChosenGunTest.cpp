// The gun chosen in the store in the soldier's hands in a mission scene: each position of the
// store's list (content/guns.json) gives that kind, in the slot its kind names, held from the
// start; a saved choice outside the list is logged and gives the first gun.
#include <gtest/gtest.h>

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

TEST(ChosenGun, TheStoresChoiceIsTheGunInTheSoldiersHands) {
    struct Case {
        int chosen;
        const char* kind;
        int slot;
        bool logged;  // a choice outside the list
    } cases[] = {
        {0, "Pistol", 1, false},         {1, "Rifle", 3, false},  {2, "Shotgun", 2, false},
        {3, "Rocket Launcher", 2, false}, {4, "Pistol", 1, true},  {-1, "Pistol", 1, true},
        {9, "Pistol", 1, true},
    };
    ASSERT_EQ(gunKinds().size(), 4u) << "the table follows content/guns.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        LogCapture log;
        MissionScene m("Mission1", {{"Gun", c.chosen}});
        m.frames(2);
        CharacterMotor& motor = *m.the<ObjectiveHandler>().Player->getComponent<CharacterMotor>();
        EXPECT_EQ(motor.weaponSlot(), c.slot);
        ASSERT_NE(motor.gun(), nullptr);
        EXPECT_EQ(motor.gun()->Kind, c.kind);
        EXPECT_TRUE(motor.gun()->gameObject().activeInHierarchy());
        // Only the gun in hand is out.
        int out = 0;
        for (Gun* g : motor.gameObject().getComponentsInChildren<Gun>(false)) out += g != nullptr;
        EXPECT_EQ(out, 1);
        EXPECT_EQ(log.containsSubstring(LogLevel::Warn, "is not in the gun store's list"), c.logged);
        // The other slots keep what the soldier carries; the chosen kind's slot has it.
        for (int s = 1; s <= 3; ++s) {
            motor.inputWeapon(s);
            m.frames(1);
            ASSERT_NE(motor.gun(), nullptr) << "slot " << s;
            if (s == c.slot) EXPECT_EQ(motor.gun()->Kind, c.kind);
        }
    }
}

}  // namespace
