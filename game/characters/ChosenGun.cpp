#include "game/characters/ChosenGun.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/GunKinds.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void ChosenGun::describe(Schema<ChosenGun>& s) { s.field("Guns", &ChosenGun::Guns); }

namespace {

// Whether the player has the gun at `position` of the store's list: the first is everyone's (the
// store also writes its key whenever it opens, but a player who never opened it has it too).
bool owned(std::size_t position) {
    if (position == 0) return true;
    return position < keys::GunOwned.size() && get(keys::GunOwned[position]) == 1;
}

}  // namespace

Gun* ChosenGun::carriedOfKind(const std::string& kind) const {
    for (const Ref<Gun>& g : Guns)
        if (g && g->Kind == kind) return g.get();
    return nullptr;
}

int ChosenGun::arm(CharacterMotor& motor) {
    const std::vector<GunKind>& kinds = gunKinds();
    const std::string who = gameObject().path();
    if (kinds.empty()) {
        Log::error("ChosenGun: the gun store's list is empty; " + who + " keeps the guns it has");
        return -1;
    }
    const std::int32_t chosen = get(keys::Gun);
    std::size_t index = 0;
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= kinds.size())
        Log::warn("ChosenGun: the chosen gun " + std::to_string(chosen) + " is not in the gun store's list (0 to " +
                  std::to_string(kinds.size() - 1) + "); " + who + " carries the " + kinds[0].name);
    else if (!owned(static_cast<std::size_t>(chosen)))
        Log::warn("ChosenGun: the chosen gun " + std::to_string(chosen) + ", the " + kinds[static_cast<std::size_t>(chosen)].name +
                  ", was never bought (" + std::string(keys::GunOwned[static_cast<std::size_t>(chosen)].name) + " is not 1); " + who +
                  " carries the " + kinds[0].name);
    else
        index = static_cast<std::size_t>(chosen);
    const GunKind& kind = kinds[index];
    Gun* inHand = carriedOfKind(kind.name);
    if (!inHand || kind.slot < 1 || kind.slot > 3) {
        Log::error("ChosenGun: " + who + " has no " + kind.name + " to carry in a weapon slot; it keeps the guns it has");
        return -1;
    }

    // The chosen gun first, then every other gun the player has, in the store's order.
    std::array<Gun*, 4> slots{};
    slots[static_cast<std::size_t>(kind.slot)] = inHand;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (k == index || !owned(k)) continue;
        const GunKind& other = kinds[k];
        Gun* g = carriedOfKind(other.name);
        if (!g || other.slot < 1 || other.slot > 3) {
            Log::warn("ChosenGun: " + who + " has no " + other.name + " to carry in a weapon slot, though it was bought");
            continue;
        }
        Gun*& slot = slots[static_cast<std::size_t>(other.slot)];
        if (!slot) slot = g;
    }
    // What has no slot is put away for the level, as is whatever gun a slot held before.
    for (const Ref<Gun>& g : Guns)
        if (g && std::find(slots.begin(), slots.end(), g.get()) == slots.end()) g->gameObject().setActive(false);
    std::string carried;
    for (int s = 1; s <= 3; ++s) {
        Gun* g = slots[static_cast<std::size_t>(s)];
        motor.setWeapon(s, g);
        carried += " " + std::to_string(s) + ":" + (g ? g->Kind : std::string("-"));
    }
    carried_ = kind.name;
    Log::info("ChosenGun: " + who + " carries the " + kind.name + " in slot " + std::to_string(kind.slot));
    Log::info("ChosenGun: " + who + "'s slots" + carried);
    return kind.slot;
}

std::string ChosenGun::dumpText() const { return carried_.empty() ? std::string() : "gun " + carried_; }

}  // namespace tg::game
