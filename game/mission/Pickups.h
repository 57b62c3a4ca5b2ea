// The pick-ups and the checkpoint of a mission scene. Each tests the other object's tag first and
// switches its own object off once it has acted, so it acts once: an inactive object hears no
// more contacts.
//   Antidote, skullcomplete: the soldier takes it; its mini-map marker goes with it.
//   POWERUPS: the soldier takes it and is healed by 100 through his health.
//   CheckPoint: the soldier runs (or drives) into it and the objective step advances.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class Antidote : public Component {
    TG_COMPONENT(Antidote)
public:
    void onTriggerEnter(GameObject& other) override;
};

class skullcomplete : public Component {
    TG_COMPONENT(skullcomplete)
public:
    void onTriggerEnter(GameObject& other) override;
};

class POWERUPS : public Component {
    TG_COMPONENT(POWERUPS)
public:
    void onTriggerEnter(GameObject& other) override;
};

class CheckPoint : public Component {
    TG_COMPONENT(CheckPoint)
public:
    void onCollisionEnter(const Collision& collision) override;
    // A checkpoint the soldier walks through rather than into: its volume is a trigger.
    void onTriggerEnter(GameObject& other) override { touched(other); }
    // The contact itself, for the soldier's object.
    void touched(GameObject& other);
};

}  // namespace tg::game
