#include "game/characters/ChosenGun.h"

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/GunKinds.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void ChosenGun::describe(Schema<ChosenGun>& s) { s.field("Guns", &ChosenGun::Guns); }

int ChosenGun::arm(CharacterMotor& motor) {
    const std::vector<GunKind>& kinds = gunKinds();
    if (kinds.empty()) {
        Log::error("ChosenGun: the gun store's list is empty; " + gameObject().path() + " keeps the guns it has");
        return -1;
    }
    const std::int32_t chosen = get(keys::Gun);
    std::size_t index = 0;
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= kinds.size())
        Log::warn("ChosenGun: the chosen gun " + std::to_string(chosen) + " is not in the gun store's list (0 to " +
                  std::to_string(kinds.size() - 1) + "); " + gameObject().path() + " carries the " + kinds[0].name);
    else
        index = static_cast<std::size_t>(chosen);
    const GunKind& kind = kinds[index];
    Gun* gun = nullptr;
    for (const Ref<Gun>& g : Guns)
        if (g && g->Kind == kind.name) {
            gun = g.get();
            break;
        }
    if (!gun) {
        Log::error("ChosenGun: " + gameObject().path() + " has no " + kind.name + " to carry; it keeps the guns it has");
        return -1;
    }
    // The guns of the kinds not chosen stay put away, unless a slot of the soldier holds them.
    for (const Ref<Gun>& g : Guns) {
        if (!g || g.get() == gun) continue;
        bool slotted = false;
        for (const Ref<Gun>& w : motor.Weapons) slotted = slotted || w.get() == g.get();
        if (!slotted) g->gameObject().setActive(false);
    }
    motor.setWeapon(kind.slot, gun);
    carried_ = kind.name;
    Log::info("ChosenGun: " + gameObject().path() + " carries the " + kind.name + " in slot " + std::to_string(kind.slot));
    return kind.slot;
}

std::string ChosenGun::dumpText() const { return carried_.empty() ? std::string() : "gun " + carried_; }

}  // namespace tg::game
