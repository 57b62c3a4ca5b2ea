// A fighter turns towards where it looks at its turning speed, always from the way it actually
// faces: also when something else (a script, a spawn, a scene tool) turns it between frames, to
// a new way or back to one it faced before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

constexpr float Dt = 1.0f / 60.0f;

float wrap180(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

TEST(MotorTurn, AFighterTurnsFromTheWayItActuallyFaces) {
    tgtest::registerAll();
    Engine engine;
    GameObject& o = engine.createObject("Fighter");
    CharacterMotor& motor = o.addComponent<CharacterMotor>();
    motor.TurnSpeed = 90.0f;  // 1.5 degrees a frame
    const float perFrame = motor.TurnSpeed * Dt;
    auto lookAtYaw = [&](float yaw) {
        motor.inputLookAt(o.transform().position() + Vec3(std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))) * 50.0f);
    };
    engine.frame(Dt);
    const Quat early = o.transform().rotation();

    struct Step {
        const char* what;
        float target;                 // the yaw it looks towards
        std::optional<Quat> turnedTo;  // set from outside before the frame
        int frames;
    };
    const Step steps[] = {
        {"turning towards 90", 90.0f, std::nullopt, 5},
        {"turned to 45 from outside", 90.0f, angleAxis(45.0f, Vec3(0, 1, 0)), 3},
        {"set to the rotation it had after its first frame", 90.0f, early, 2},
        {"set to the rotation it was made with", 90.0f, Quat(1, 0, 0, 0), 2},
        {"turned to face the target", 90.0f, angleAxis(90.0f, Vec3(0, 1, 0)), 4},
        {"the target just ahead", 90.3f, std::nullopt, 3},
        {"turned past it from outside", 90.3f, angleAxis(200.0f, Vec3(0, 1, 0)), 3},
        {"turned to -170, the target across 180", 175.0f, angleAxis(-170.0f, Vec3(0, 1, 0)), 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.turnedTo) o.transform().setRotation(*s.turnedTo);
        for (int f = 0; f < s.frames; ++f) {
            const float from = o.transform().eulerAngles().y;
            lookAtYaw(s.target);
            engine.frame(Dt);
            const float want = from + std::clamp(wrap180(s.target - from), -perFrame, perFrame);
            EXPECT_NEAR(wrap180(o.transform().eulerAngles().y - want), 0.0f, 1e-3f) << "frame " << f << " from " << from;
        }
    }
}

// A fighter holding its aim is left as it stands; but turned from outside, if only to the same
// turn written the other way about (the negated quaternion), it is set back to its own turn.
TEST(MotorTurn, AFighterHoldingItsAimIsSetAgainOnceTurnedFromOutside) {
    tgtest::registerAll();
    Engine engine;
    GameObject& o = engine.createObject("Fighter");
    CharacterMotor& motor = o.addComponent<CharacterMotor>();
    for (int f = 0; f < 120; ++f) {
        motor.inputLookAt(Vec3(30, 0, 40));
        engine.frame(Dt);
    }
    const Quat held = o.transform().rotation();
    motor.inputLookAt(Vec3(30, 0, 40));
    engine.frame(Dt);
    const Quat still = o.transform().rotation();
    ASSERT_EQ(std::memcmp(&held, &still, sizeof held), 0) << "it holds its aim";
    o.transform().setRotation(-held);
    motor.inputLookAt(Vec3(30, 0, 40));
    engine.frame(Dt);
    const Quat after = o.transform().rotation();
    EXPECT_EQ(std::memcmp(&held, &after, sizeof held), 0) << after.w << " against " << held.w;
}

// The way it looks follows the point it is told to look at, also when it stands still and only
// the point moves, or the point stays and it is moved; a point right above it keeps the way it
// had.
TEST(MotorTurn, TheLookAngleFollowsThePointAndWhereTheFighterStands) {
    tgtest::registerAll();
    Engine engine;
    GameObject& o = engine.createObject("Fighter");
    CharacterMotor& motor = o.addComponent<CharacterMotor>();
    engine.frame(Dt);
    const struct {
        const char* what;
        Vec3 fighterAt, point;
        float yaw;  // the look angle then
    } steps[] = {
        {"ahead", {0, 0, 0}, {0, 0, 10}, 0.0f},
        {"the same again", {0, 0, 0}, {0, 0, 10}, 0.0f},
        {"the point moves right", {0, 0, 0}, {10, 0, 10}, 45.0f},
        {"the fighter moves under it", {10, 0, 0}, {10, 0, 10}, 0.0f},
        {"the fighter moves past it", {10, 0, 20}, {10, 0, 10}, 180.0f},
        {"right above it: kept", {10, 0, 10}, {10, 5, 10}, 180.0f},
        {"the fighter and the point move together", {20, 0, 10}, {20, 0, 20}, 0.0f},
        {"behind on the left", {20, 0, 10}, {10, 0, 0}, -135.0f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        o.transform().setPosition(s.fighterAt);
        motor.inputLookAt(s.point);
        engine.frame(Dt);
        EXPECT_NEAR(wrap180(motor.lookAngle() - s.yaw), 0.0f, 1e-3f);
    }
}

}  // namespace
