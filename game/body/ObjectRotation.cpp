/*
 * Adds a small turn to the local rotation each frame, scaled by frame time.
 */
#include "game/body/ObjectRotation.h"

namespace tg::game {

void ObjectRotation::describe(Schema<ObjectRotation>& s) {
    s.field("speed", &ObjectRotation::speed);
    s.field("x", &ObjectRotation::x);
    s.field("y", &ObjectRotation::y);
    s.field("z", &ObjectRotation::z);
}

void ObjectRotation::onUpdate() {
    const float step = speed * Time::deltaTime();
    Transform& t = transform();
    // Multiplying on the right turns about the object's own axis; speed 90 over 0.02 s gives 1.8
    // degrees.
    if (x) t.setLocalRotation(t.localRotation() * angleAxis(step, Vec3(1, 0, 0)));
    if (y) t.setLocalRotation(t.localRotation() * angleAxis(step, Vec3(0, 1, 0)));
    if (z) t.setLocalRotation(t.localRotation() * angleAxis(step, Vec3(0, 0, 1)));
}

}  // namespace tg::game
