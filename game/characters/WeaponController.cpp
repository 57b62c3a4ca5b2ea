/*
 * Looks up the motor of the objective handler's Player once at the start and keeps it for motor();
 * without a handler or a Player it logs an error and binds nothing.
 */
#include "game/characters/WeaponController.h"

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "game/mission/ObjectiveHandler.h"

namespace tg::game {

void WeaponController::describe(Schema<WeaponController>& s) { s.field("index", &WeaponController::index); }

void WeaponController::onStart() {
    ObjectiveHandler* oh = ObjectiveHandler::instance.get();
    if (oh && oh->Player)
        cm = oh->Player->getComponent<CharacterMotor>();
    else
        Log::error("WeaponController on " + gameObject().path() + ": the scene has no objective controller with a Player");
    index = 0;
}

}  // namespace tg::game
