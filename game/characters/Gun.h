// Gun: one weapon a character holds. It fires by ray cast from its muzzle towards the motor's fire
// target, at its rate of fire, with a spread that grows as it fires and settles at rest or while
// aiming, a kick for the camera, a range and a damage; what a ray hits is sent "OnHit" with a
// HitInfo. Its clip empties shot by shot and a reload (the motor's, which takes ReloadTime) ends in
// Reload. A gun of a kind named in content/guns.json takes that kind's figures.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Color.h"
#include "engine/core/Engine.h"

namespace tg::game {

class CharacterMotor;

class Gun : public Component {
    TG_COMPONENT(Gun)
public:
    std::string Kind;  // an entry of content/guns.json, or empty for the figures below
    float Damage = 20.0f;
    float FireRate = 8.0f;  // shots a second
    float Range = 60.0f;
    int ClipSize = 30;
    int Clip = -1;  // rounds left; below 0 at creation: a full clip
    float ReloadTime = 1.5f;
    float MinSpread = 0.4f;  // degrees off the aim, at rest
    float MaxSpread = 5.0f;
    float SpreadPerShot = 0.6f;
    float SpreadRecovery = 8.0f;  // degrees a second back towards MinSpread
    float AimSpreadFactor = 0.35f;
    float Recoil = 1.0f;  // degrees of camera kick a shot
    int Pellets = 1;
    Ref<GameObject> Projectile;  // a template fired instead of rays (the rocket), or none
    float ProjectileSpeed = 40.0f;
    int HitLayer = -1;  // layer mask of what its rays hit
    Ref<GameObject> Muzzle;
    Ref<GameObject> MuzzleFlash;  // shown for a moment at every shot
    AudioClip ShotSound;
    AudioClip ReloadSound;

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;
    void onDestroy() override;

    // Fires one shot at `target` if the gun is ready and has a round; true when it fired.
    bool fire(const Vec3& target, bool aiming);
    // The reload is over: a full clip, shown on the heads-up label.
    void Reload();
    void reloadStarted();

    bool ready() const { return cooldown_ <= 0.0f; }
    bool empty() const { return Clip <= 0; }
    float spread() const { return spread_; }
    Vec3 muzzlePosition() const;
    CharacterMotor* owner() const;
    // Whether this gun is the soldier's, whose clip the heads-up display shows.
    bool heldByPlayer() const;
    int shotsFired() const { return shotsFired_; }
    // Shows this gun's rounds on the heads-up clip label.
    void showClip() const { showClipOf(this); }
    // The heads-up clip label for the soldier's hands: the rounds of `held`, or blank when he
    // holds no gun (put away, or an empty slot), since there is then no clip to count.
    static void showClipOf(const Gun* held);

private:
    void applyKind();
    void shootRay(const Vec3& origin, const Vec3& dir);
    void playSound(const AudioClip& clip) const;
    void showFlash(bool on);
    // A short-lived shape of the shot: sparks, blood or the tracer. Each gun keeps its own and
    // shows them again shot after shot, so firing creates and destroys no objects.
    void effect(const char* name, const Vec3& at, const Quat& rotation, const Vec3& size, const Color& color,
                float seconds);
    void hideEffects();

    struct Effect {
        Ref<GameObject> object;
        float left = 0.0f;  // seconds it still shows
    };
    std::vector<Effect> effects_;

    float cooldown_ = 0.0f;
    float spread_ = 0.0f;
    float flashLeft_ = 0.0f;
    float sinceShot_ = 0.0f;
    int shotsFired_ = 0;
};

}  // namespace tg::game
