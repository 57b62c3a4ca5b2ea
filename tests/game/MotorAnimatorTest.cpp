// The motor tells its figure's animator how it moves, crouches, aims and lives, by the parameters'
// names in whatever controller the animator has, also after the controller is changed.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

TEST(MotorAnimator, TheParametersFollowTheMotorInEachController) {
    Log::setConsole(false);
    MissionScene m(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/Duel.json");
    m.frames(2);
    GameObject& soldier = m.object("Player");
    CharacterMotor& motor = *soldier.getComponent<CharacterMotor>();
    Animator* animator = soldier.getComponentInChildren<Animator>(true);
    ASSERT_NE(animator, nullptr);
    auto hold = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            motor.inputCrouch();
            motor.inputZoom();
            m.frames(1);
        }
    };
    hold(10);
    EXPECT_TRUE(animator->getBool("Crouch"));
    EXPECT_TRUE(animator->getBool("Aim"));
    EXPECT_FALSE(animator->getBool("Dead"));

    // Another controller, its parameters in other places: "Death" stands where "Crouch" stood.
    animator->controller = "Civilian";
    hold(10);
    EXPECT_FALSE(animator->getBool("Death")) << "a crouch must not be read as a death";
    EXPECT_EQ(animator->getFloat("Speed"), 0.0f);

    animator->controller = "Soldier";
    hold(10);
    EXPECT_TRUE(animator->getBool("Crouch"));
    EXPECT_TRUE(animator->getBool("Aim"));
    Log::setConsole(true);
}

}  // namespace
