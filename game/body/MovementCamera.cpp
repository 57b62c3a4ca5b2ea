#include "game/body/MovementCamera.h"

namespace tg::game {

void MovementCamera::describe(Schema<MovementCamera>& s) {
    s.field("target", &MovementCamera::target);
    s.field("speedMove", &MovementCamera::speedMove);
    s.field("point", &MovementCamera::point);
}

// Taken once: the target moving later does not move the centre.
void MovementCamera::onStart() { point = target->transform().position(); }

void MovementCamera::onUpdate() {
    transform().rotateAround(point, Vec3(0.0f, 1.0f, 0.0f), Time::deltaTime() * 20.0f * speedMove);
}

}  // namespace tg::game
