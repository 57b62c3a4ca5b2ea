// CharacterController: a capsule that walks. move() carries it by a displacement, sliding along
// walls, climbing steps up to stepOffset, standing on slopes up to slopeLimit and sliding down
// steeper ones; every sweep is continuous, so no speed takes it through a wall. It keeps
// skinWidth clear of what it touches, pushes the dynamic bodies it walks into, and counts as a
// capsule collider for everything else (triggers, rays, bodies falling on it). Gravity is the
// caller's: add it to the displacement.
#pragma once

#include <functional>

#include "engine/physics/Collider.h"

namespace tg {

// One thing a move ran into.
struct ControllerColliderHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 moveDirection{0.0f};
    float moveLength = 0.0f;
};

class CharacterController : public Collider {
    TG_COMPONENT(CharacterController)
public:
    // End to end. It may change at run time (crouching): the next move takes it, and queries
    // see it from then on (or from the next frame).
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;  // degrees
    float skinWidth = 0.08f;
    // How hard it shoves dynamic bodies: their speed along the push at least its own, times this.
    float pushPower = 1.0f;

    CollisionFlags move(const Vec3& worldDisplacement);
    // move() with the horizontal speed given in metres a second over this frame, plus gravity.
    CollisionFlags simpleMove(const Vec3& speed);
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // What the last move really did, in metres a second.
    Vec3 velocity() const { return velocity_; }

    // Called for each thing a move touches, during the move.
    std::function<void(const ControllerColliderHit&)> onControllerColliderHit;
    void setHitCallback(std::function<void(const ControllerColliderHit&)> fn) { onControllerColliderHit = std::move(fn); }


private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    CollisionFlags flags_;
    Vec3 velocity_{0.0f};
    double lastMoveTime_ = -1.0;
    Vec3 fallSpeed_{0.0f};  // simpleMove's gravity
};

}  // namespace tg
