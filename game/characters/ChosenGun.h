// ChosenGun: hands the soldier the guns saved progress says he has. The gun store's list is
// content/guns.json in order: its first gun is every player's, and each other one is carried once
// it is bought (its "Gun1".."Gun10" key holds 1). Each gun goes into the weapon slot its kind
// names, and a slot with no gun carried for it stays empty. The chosen gun (the saved "Gun", its
// position in the list) is in hand when the level starts and has its slot even where another
// bought gun shares it; otherwise a shared slot holds the one earlier in the list. A choice
// outside the list, or of a gun not bought, is logged and the first gun is in hand instead.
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
    // A gun of every kind the soldier could carry, each with its Kind.
    std::vector<Ref<Gun>> Guns;

    // Fills slots 1 to 3 of `motor` from saved progress; returns the slot of the gun to hold (or
    // -1 when the soldier has no gun of the kind to hold, logged, and keeps what he has).
    int arm(CharacterMotor& motor);
    // The kind in hand, once armed: what `dump` shows of the soldier.
    std::string dumpText() const override;

private:
    Gun* carriedOfKind(const std::string& kind) const;

    std::string carried_;
};

}  // namespace tg::game
