// Rigidbody: makes an object's colliders one body that physics moves: gravity, forces, impulses
// and contacts. A kinematic body is moved only by code (through its transform) and pushes dynamic
// bodies out of its way. The fields are the body's state: physics reads them before each fixed
// step and writes the velocities back after it, so code may read and set them at any time, with
// or without a physics world running.
#pragma once

#include <cstdint>

#include "engine/core/Engine.h"

namespace tg {

class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes physics may not move or turn the body along.
struct RigidbodyConstraints {
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    static void describe(RecordSchema<RigidbodyConstraints>& s);
    bool operator==(const RigidbodyConstraints&) const = default;
};

class Rigidbody : public Component {
    TG_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;          // slows linear motion: the velocity falls by e^-drag a second
    float angularDrag = 0.05f;  // the same for turning
    // A kinematic body is moved only by code, never by forces, impulses or gravity.
    bool isKinematic = false;
    bool useGravity = true;
    Vec3 velocity{0.0f};
    Vec3 angularVelocity{0.0f};  // radians a second about each world axis
    RigidbodyConstraints constraints;

    // An instant change of momentum; ignored by a kinematic body.
    void addImpulse(const Vec3& impulse);
    void setKinematic(bool on) { isKinematic = on; }
    // Forces and torques act over the next fixed step; the other modes change velocity now.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);

    // A body at rest for a while sleeps and costs nothing until something touches or moves it.
    bool isSleeping() const { return sleeping_; }
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    Vec3 force_{0.0f};           // world force for the next step, through the centre of mass
    Vec3 torque_{0.0f};
    Vec3 angularImpulse_{0.0f};  // applied through the inertia at the next step
    bool sleeping_ = false;
    int sleepRequest_ = 0;  // +1 sleep, -1 wake, at the next step
    bool inWorld_ = false;
};

void registerPhysicsComponents();

}  // namespace tg
