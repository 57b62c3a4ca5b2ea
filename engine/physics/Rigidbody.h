// Rigidbody: the body a scene gives an object that physics moves. This build keeps the body's
// settings and the impulses asked of it; the Bullet world that simulates bodies arrives with the
// character machinery, and reads the same fields.
#pragma once

#include "engine/core/Engine.h"

namespace tg {

class Rigidbody : public Component {
    TG_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    // A kinematic body is moved only by code, never by forces, impulses or gravity.
    bool isKinematic = false;
    bool useGravity = true;
    Vec3 velocity{0.0f};

    // An instant change of momentum; ignored by a kinematic body.
    void addImpulse(const Vec3& impulse);
    void setKinematic(bool on) { isKinematic = on; }
};

void registerPhysicsComponents();

}  // namespace tg
