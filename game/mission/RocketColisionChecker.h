// RocketColisionChecker: the mission scene's handler for things that blow up. A traffic car its
// object runs into is swapped for a wreck whose parts fly apart; a destructible object whose health
// has run out (show_damgaecar) explodes, and a mission object advances the objective step while an
// explosive takes its associated objects with it.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace tg::game {

class RocketColisionChecker : public Component {
    TG_COMPONENT(RocketColisionChecker)
public:
    static Ref<RocketColisionChecker> instance;  // nothing sets or reads it

    static constexpr double WreckLife = 3.0;

    Ref<GameObject> bulletCarExplosion;
    Ref<GameObject> dummyCar;
    Ref<GameObject> bulletImpactFX;  // nothing uses it
    std::vector<Ref<GameObject>> Mission_OBJ;
    std::vector<Ref<GameObject>> Explosives;
    std::vector<Ref<GameObject>> Assosiated_Obj;
    AudioClip expsound;

    void onStart() override;
    void onCollisionEnter(const Collision& collision) override;

    void show_damgaecar(Ref<GameObject> colinfo);
    // A traffic car blown up: an explosion, the car off, its wreck flying apart.
    void wreck(GameObject& car);

private:
    void explodeAt(const Vec3& position);
    void playExplosion();
    void validate(std::vector<std::string>& faults) const;

    int curLevel = 0;
    Ref<GameObject> temp;
};

}  // namespace tg::game
