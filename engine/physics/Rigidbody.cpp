#include "engine/physics/Rigidbody.h"

namespace tg {

void Rigidbody::describe(Schema<Rigidbody>& s) {
    s.field("mass", &Rigidbody::mass);
    s.field("isKinematic", &Rigidbody::isKinematic);
    s.field("useGravity", &Rigidbody::useGravity);
    s.field("velocity", &Rigidbody::velocity);
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (isKinematic || mass <= 0.0f) return;
    velocity += impulse / mass;
}

void registerPhysicsComponents() { ComponentRegistry::instance().add<Rigidbody>(); }

}  // namespace tg
