// DeadHides: switches its object off once the character it follows has died: `Character` when set
// (the crosshair follows the soldier), else the nearest motor above it (a health bar over a head),
// so that nothing of a fight hangs over a body for the seconds it lies there.
#pragma once

#include "engine/core/Engine.h"
#include "game/characters/CharacterMotor.h"

namespace tg::game {

class DeadHides : public Component {
    TG_COMPONENT(DeadHides)
public:
    Ref<CharacterMotor> Character;

    void onStart() override;
    void onLateUpdate() override;

private:
    Ref<CharacterMotor> motor_;
};

}  // namespace tg::game
