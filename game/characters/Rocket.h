// Rocket: what a rocket launcher fires. Launched from the muzzle along the aim, it flies straight
// at Speed, sweeping its small sphere ahead of it every frame so that nothing is flown through.
// The first solid thing it meets (not the one who fired it), or the end of its Lifetime, sets it
// off: the Explosion template where it went off, and every object with health within BlastRadius
// is sent "OnHit", the damage falling off with the distance from the blast (what it struck takes
// it all). The struck object is reported to the rocket's other components as a collision, so a
// RocketColisionChecker on the rocket wrecks a traffic car it hits.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"

namespace tg::game {

class Rocket : public Component {
    TG_COMPONENT(Rocket)
public:
    float Speed = 35.0f;       // metres a second
    float Lifetime = 4.0f;     // seconds of flight before it goes off by itself
    float Damage = 150.0f;     // at the centre of the blast
    float BlastRadius = 5.0f;  // metres; nothing beyond it is hurt
    float Radius = 0.12f;      // of the sphere it sweeps ahead of it
    Ref<GameObject> Explosion;  // template shown where it goes off
    AudioClip ExplosionSound;   // played on the object tagged "UI", as other explosions are

    // Sends it off along `direction`; a speed or damage above 0 replaces the template's own (the
    // launcher's figures), `attacker` is who fired it, whom it does not strike.
    void launch(const Vec3& direction, float speed, float damage, Ref<GameObject> attacker);
    void onUpdate() override;
    // A designer who gives the rocket a dynamic body gets its contacts too.
    void onCollisionEnter(const Collision& collision) override;

    bool launched() const { return launched_; }
    bool exploded() const { return exploded_; }
    Vec3 direction() const { return direction_; }

private:
    // The blast: effect, damage, the rocket gone. `struck` is what it flew into, if anything.
    void explode(const Vec3& at, GameObject* struck);
    bool isAttacker(const GameObject& o) const;
    void validate(std::vector<std::string>& faults) const;

    Vec3 direction_{0.0f, 0.0f, 1.0f};
    Ref<GameObject> attacker_;
    float age_ = 0.0f;
    bool launched_ = false;
    bool exploded_ = false;
};

}  // namespace tg::game
