/*
 * Settles at start which motor to follow, then checks it late in each frame and switches the
 * object off.
 */
#include "game/screens/DeadHides.h"

#include "engine/core/Log.h"

namespace tg::game {

void DeadHides::describe(Schema<DeadHides>& s) { s.field("Character", &DeadHides::Character); }

void DeadHides::onStart() {
    motor_ = Character;
    // The search begins at the object itself and is skipped when `Character` is set.
    for (GameObject* o = &gameObject(); o && !motor_; o = o->parent()) motor_ = o->getComponent<CharacterMotor>();
    if (!motor_) Log::warn("DeadHides: " + gameObject().path() + " belongs to no character; it stays on");
}

void DeadHides::onLateUpdate() {
    if (motor_ && !motor_->IsAlive) gameObject().setActive(false);
}

}  // namespace tg::game
