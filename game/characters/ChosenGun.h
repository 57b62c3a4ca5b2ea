// ChosenGun: hands the soldier the gun the player chose in the gun store. The store's list is
// content/guns.json in order and the choice is the saved "Gun" (its position there); the soldier
// carries a gun of every kind (`Guns`, each with its Kind), and the chosen one goes into the
// weapon slot its kind names, in hand when the level starts. A choice outside the list is logged
// and the first gun, every player's, is carried instead.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

class CharacterMotor;
class Gun;

class ChosenGun : public Component {
    TG_COMPONENT(ChosenGun)
public:
    std::vector<Ref<Gun>> Guns;

    // Puts the chosen gun in its slot on `motor`; returns the slot to hold (or -1 when the
    // soldier carries no gun of that kind, logged, and keeps what he has).
    int arm(CharacterMotor& motor);
    // The kind carried, once armed: what `dump` shows of the soldier.
    std::string dumpText() const override;

private:
    std::string carried_;
};

}  // namespace tg::game
