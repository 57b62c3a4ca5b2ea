/*
 * Contact handlers for things the soldier collects or reaches. Each ignores objects without the
 * Player tag and deactivates its own object when done. The plain pick-ups share takeWithMarker,
 * while both checkpoint contact routes end in touched, which calls Progressed on the objective
 * controller.
 */
#include "game/mission/Pickups.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/characters/CharacterHealth.h"
#include "game/mission/MapMarker.h"
#include "game/mission/ObjectiveHandler.h"

namespace tg::game {

namespace {

void takeWithMarker(Component& self, GameObject& other) {
    if (!other.compareTag("Player")) return;
    hideMapMarker(self.gameObject());
    self.gameObject().setActive(false);
}

}  // namespace

void Antidote::describe(Schema<Antidote>&) {}
void Antidote::onTriggerEnter(GameObject& other) { takeWithMarker(*this, other); }

void skullcomplete::describe(Schema<skullcomplete>&) {}
void skullcomplete::onTriggerEnter(GameObject& other) { takeWithMarker(*this, other); }

void POWERUPS::describe(Schema<POWERUPS>&) {}
void POWERUPS::onTriggerEnter(GameObject& other) {
    if (!other.compareTag("Player")) return;
    // A player without health still uses up the pick-up: the error is logged and the object goes
    // off all the same.
    if (CharacterHealth* h = other.getComponent<CharacterHealth>())
        h->Heal(100.0f);
    else
        Log::error("POWERUPS: " + other.path() + " has no health to heal");
    gameObject().setActive(false);
}

void CheckPoint::describe(Schema<CheckPoint>&) {}
void CheckPoint::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject) touched(*collision.gameObject);
}

void CheckPoint::touched(GameObject& other) {
    // A checkpoint already switched off is turned away, since a second contact in the same step
    // would advance the objective twice.
    if (!other.compareTag("Player") || !gameObject().activeInHierarchy()) return;
    if (ObjectiveHandler* oh = ObjectiveHandler::instance.get())
        oh->Progressed();
    else
        Log::error("CheckPoint: " + gameObject().path() + " was reached with no objective controller to tell");
    Log::info("checkpoint");
    gameObject().setActive(false);
}

}  // namespace tg::game
