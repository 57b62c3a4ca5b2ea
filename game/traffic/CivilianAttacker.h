// CivilianAttacker: what turns an enemy on the town's people. While its AIController has not
// noticed the soldier it walks up to its victim (or the nearest living civilian within `sight`)
// and, once within
// `reach`, strikes every `strikeEvery` seconds with its `Hand` (an object tagged "Hand" with a
// trigger collider, shown only for the moment of the blow, so each blow is one contact for the
// civilian's CivilainHealthManager). Once the soldier has been noticed it leaves the fight to
// its AIController.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class CivilainHealthManager;

class CivilianAttacker : public Component {
    TG_COMPONENT(CivilianAttacker)
public:
    Ref<GameObject> Hand;
    float sight = 40.0f;
    float reach = 1.1f;
    float strikeEvery = 2.0f;
    float pace = 1.0f;  // of the motor's movement: 0.5 walks, 1 runs
    float strikeTime = 0.15f;

    void onCreate() override;
    void onUpdate() override;

    // Gives an enemy that has none the hand it strikes with: a small trigger box in front of
    // its chest, tagged "Hand".
    static GameObject& makeHand(GameObject& enemy);

    GameObject* target() const;
    // The person it goes for first (else the nearest).
    void goFor(CivilainHealthManager& victim) { victim_ = &victim; }
    int strikes() const { return strikes_; }

private:
    CivilainHealthManager* nearestVictim() const;

    Ref<CivilainHealthManager> victim_;
    float cooldown_ = 0.0f;
    float handLeft_ = 0.0f;
    int strikes_ = 0;
};

}  // namespace tg::game
