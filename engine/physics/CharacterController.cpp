// CharacterController: its fields; the moving itself is the world's (PhysicsWorld.cpp).
#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace tg {

// Moves a character by a displacement, or by a speed with gravity added. move() hands over to the
// physics world when the controller is in one, and otherwise shifts the transform itself.
// simpleMove() goes through move(), and carries its falling speed from call to call, so it is
// meant to run once a frame.
void CharacterController::describe(Schema<CharacterController>& s) {
    s.field("center", static_cast<Vec3 CharacterController::*>(&CharacterController::center));
    s.field("height", &CharacterController::height);
    s.field("radius", &CharacterController::radius);
    s.field("stepOffset", &CharacterController::stepOffset);
    s.field("slopeLimit", &CharacterController::slopeLimit);
    s.field("skinWidth", &CharacterController::skinWidth);
    s.field("pushPower", &CharacterController::pushPower);
}

CollisionFlags CharacterController::move(const Vec3& worldDisplacement) {
    PhysicsWorld* w = PhysicsWorld::of(gameObject().engine());
    if (w && inWorld()) return w->moveCharacter(*this, worldDisplacement);
    // Without a world there is nothing to meet.
    transform().setPosition(transform().position() + worldDisplacement);
    flags_ = {};
    grounded_ = false;
    const float dt = Time::deltaTime();
    // With no time passed there is no speed to work out, and dividing would give infinities.
    velocity_ = dt > 0.0f ? worldDisplacement / dt : Vec3(0.0f);
    return flags_;
}

CollisionFlags CharacterController::simpleMove(const Vec3& speed) {
    const float dt = Time::deltaTime();
    PhysicsWorld* w = PhysicsWorld::of(gameObject().engine());
    const Vec3 g = w ? w->gravity() : Vec3(0, -9.81f, 0);
    // Here grounded_ is still the last move's answer; below it is the new one. In the air the
    // speed builds up: at 0.02 s a frame, -0.196, then -0.392.
    fallSpeed_ = grounded_ ? g * dt : fallSpeed_ + g * dt;
    CollisionFlags f = move(Vec3(speed.x, 0, speed.z) * dt + fallSpeed_ * dt);
    if (grounded_) fallSpeed_ = Vec3(0.0f);
    return f;
}

}  // namespace tg
