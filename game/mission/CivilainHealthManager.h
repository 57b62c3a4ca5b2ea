// CivilainHealthManager: a civilian's health. Each strike of an attacker's hand (a trigger contact
// with an object tagged "Hand") takes 5 off, shows on the civilian's bar and plays the hurt sound;
// the strike that takes it to 0 or below fails the mission at once and plays the death.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

namespace tg::game {

class CivilainHealthManager : public Component {
    TG_COMPONENT(CivilainHealthManager)
public:
    static constexpr float HandDamage = 5.0f;

    float health = 20.0f;
    Ref<Image> HealthBar;
    bool dead = false;

    void onCreate() override;
    void onTriggerEnter(GameObject& other) override;
    // One strike of a hand.
    void struck();

    float maxHealth() const { return MaxHealth; }

private:
    float MaxHealth = 0.0f;
    Ref<Animator> Anim;
    bool healthend = false;
    Ref<AudioSource> source;
};

}  // namespace tg::game
