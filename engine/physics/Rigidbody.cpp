// Rigidbody: its fields, forces and impulses, and how it joins the world.
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tg {

void RigidbodyConstraints::describe(RecordSchema<RigidbodyConstraints>& s) {
    s.field("freezePositionX", &RigidbodyConstraints::freezePositionX);
    s.field("freezePositionY", &RigidbodyConstraints::freezePositionY);
    s.field("freezePositionZ", &RigidbodyConstraints::freezePositionZ);
    s.field("freezeRotationX", &RigidbodyConstraints::freezeRotationX);
    s.field("freezeRotationY", &RigidbodyConstraints::freezeRotationY);
    s.field("freezeRotationZ", &RigidbodyConstraints::freezeRotationZ);
}

// The forces, torques and turning impulses still waiting for a step, and the sleep state, are not
// listed, so the schema covers only the public fields.
void Rigidbody::describe(Schema<Rigidbody>& s) {
    s.field("mass", &Rigidbody::mass);
    s.field("drag", &Rigidbody::drag);
    s.field("angularDrag", &Rigidbody::angularDrag);
    s.field("isKinematic", &Rigidbody::isKinematic);
    s.field("useGravity", &Rigidbody::useGravity);
    s.field("velocity", &Rigidbody::velocity);
    s.field("angularVelocity", &Rigidbody::angularVelocity);
    s.field("constraints", &Rigidbody::constraints);
}

void Rigidbody::addImpulse(const Vec3& impulse) { addForce(impulse, ForceMode::Impulse); }

// Force and Acceleration add up in force_ until a step uses them, so several calls sum; Impulse
// and VelocityChange show in velocity as soon as the call returns.
void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            // Scaled by mass so that heavy and light bodies gain the same speed: 10 on a mass of 2
            // is stored as a force of 20.
            force_ += force * mass;
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on a mass of 2 adds 5 to velocity. A mass of zero or less ignores
            // the impulse, which avoids a division by zero.
            if (mass > 0.0f) velocity += force / mass;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: torque_ += torque * mass; break;
        // Turning impulses need the body's inertia, which Bullet holds: applied at the next step.
        case ForceMode::Impulse: angularImpulse_ += torque; break;
        case ForceMode::VelocityChange: angularVelocity += torque; break;
    }
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (isKinematic) return;
    addForce(force, mode);
    const Vec3 arm = position - transform().position();
    // The cross product keeps only the part of the force that turns: an arm of (1,0,0) and a force
    // of (0,10,0) give (0,0,10), while a force along the arm gives zero.
    addTorque(glm::cross(arm, force), mode);
}

// Only leaves a request, so isSleeping() does not change here. Both calls share one field, so the
// later of sleep() and wakeUp() wins.
void Rigidbody::sleep() { sleepRequest_ = 1; }
void Rigidbody::wakeUp() {
    sleepRequest_ = -1;
    // Cleared at once, so isSleeping() is already false before the next step.
    sleeping_ = false;
}

// Without a physics world nothing is attached, and the fields still work as plain data.
void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::of(gameObject().engine())) w->attach(*this);
}

void Rigidbody::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::of(gameObject().engine())) w->detach(*this);
}

// A body disabled earlier is detached a second time here, so detach() has to accept one that has
// already left.
void Rigidbody::onDestroy() { onDisable(); }

void registerPhysicsComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Rigidbody>();
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<MeshCollider>();
    r.add<CharacterController>();
}

}  // namespace tg
