// The camera over a fallen soldier: it stays up at the height it had while he lived and looks
// down at him, rather than following his lying body into the floor, and walls still keep it out.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/ThirdPersonCamera.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

TEST(FallenSoldierCamera, TheViewStaysAboveTheBodyAndOutOfTheWall) {
    struct Case {
        const char* name;
        float yaw;       // the view's yaw: 0 looks the way he faces, with the wall behind the camera
        bool crouching;  // how he stood when he fell
        bool wallBehindView;
    };
    const Case cases[] = {
        {"standing, open ground behind the view", 180.0f, false, false},
        {"crouching, open ground behind the view", 180.0f, true, false},
        {"standing, the wall pulls the view in", 0.0f, false, true},
        {"crouching, the wall pulls the view in", 0.0f, true, true},
    };
    Log::setConsole(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionScene m(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/FallenSoldier.json");
        m.frames(2);
        GameObject& soldier = m.object("Player");
        CharacterMotor& motor = *soldier.getComponent<CharacterMotor>();
        ThirdPersonCamera& cam = *m.object("MainCamera").getComponent<ThirdPersonCamera>();
        cam.Horizontal = c.yaw;
        for (int i = 0; i < 60; ++i) {
            if (c.crouching) motor.inputCrouch();
            m.frames(1);
        }
        ASSERT_EQ(motor.isCrouching(), c.crouching);
        const float liveHeight = cam.transform().position().y - soldier.transform().position().y;

        soldier.getComponent<CharacterHealth>()->OnHit(HitInfo{soldier.transform().position(), Vec3(0, 1, 0), 1000.0f, {}});
        ASSERT_FALSE(motor.IsAlive);
        m.seconds(3.0);

        const Vec3 camAt = cam.transform().position();
        const Vec3 feet = soldier.transform().position();
        // Up where it was: not sunk toward the body lying on the floor (at least the height it
        // had while he lived, a metre and more above his feet), nor inside his capsule.
        EXPECT_GE(camAt.y - feet.y, liveHeight - 0.05f);
        EXPECT_GT(camAt.y - feet.y, 1.0f);
        const float across = std::hypot(camAt.x - feet.x, camAt.z - feet.z);
        const float radius = 0.35f;  // the soldier's capsule
        EXPECT_TRUE(across > radius + cam.CollisionRadius || camAt.y - feet.y > motor.height() + cam.CollisionRadius);
        // Still kept out of the wall, whose face is at z = -1.35.
        if (c.wallBehindView) {
            EXPECT_GT(camAt.z, -1.35f);
        }
        // The body is in front of the view and below its middle.
        const Vec3 toBody = feet - camAt;
        const Vec3 fwd = cam.transform().forward();
        EXPECT_GT(toBody.x * fwd.x + toBody.y * fwd.y + toBody.z * fwd.z, 0.0f);
        EXPECT_LT(fwd.y, 0.0f) << "the view looks down at the body";
    }
    Log::setConsole(true);
}

}  // namespace
