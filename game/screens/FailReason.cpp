#include "game/screens/FailReason.h"

#include "engine/ui/Text.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/TimeController.h"

namespace tg::game {

void FailReason::describe(Schema<FailReason>& s) { s.field("Soldier", &FailReason::Soldier); }

std::string FailReason::reason() const {
    // By health, not `dead`: the blow that kills opens the panel before the civilian is marked so.
    for (const CivilainHealthManager* c : engine().liveComponents<CivilainHealthManager>())
        if (c->dead || c->health <= 0.0f) return "A civilian was killed";
    if (const TimeController* clock = TimeController::Instance.get(); clock && clock->lostToTheClock())
        return "Time ran out";
    if (const CharacterMotor* m = Soldier.get(); m && !m->IsAlive) return "You were killed";
    return "";
}

void FailReason::onEnable() {
    if (Text* text = getComponent<Text>()) text->text = reason();
}

}  // namespace tg::game
