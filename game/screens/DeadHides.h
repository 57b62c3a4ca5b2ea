// DeadHides: switches its object off once the character it belongs to (the nearest motor above it)
// has died, so that a health bar does not hang empty over a body for the seconds it lies there.
#pragma once

#include "engine/core/Engine.h"
#include "game/characters/CharacterMotor.h"

namespace tg::game {

class DeadHides : public Component {
    TG_COMPONENT(DeadHides)
public:
    void onStart() override;
    void onLateUpdate() override;

private:
    Ref<CharacterMotor> motor_;
};

}  // namespace tg::game
