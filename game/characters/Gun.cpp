/*
 * Fires a held gun and keeps its clip, spread, cooldown and short-lived effects. Its figures are
 * settled on creation; after that fire() spends a round, widens the spread and sends out either a
 * spawned projectile or one ray per pellet, while onUpdate runs down the timers that fire() sets.
 * A ray's hit is shown with pooled effect objects and then passed to the struck object as an
 * "OnHit" message. The holder is looked up through the gun's parents, which decides who takes the
 * recoil, who is named as shooter and whether the on-screen clip changes.
 */
#include "game/characters/Gun.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/SceneManager.h"
#include "engine/render/RenderComponents.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/GunKinds.h"
#include "game/characters/HitInfo.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Rocket.h"
#include "game/characters/Sensing.h"
#include "game/screens/UIManager.h"

namespace tg::game {

// Reload is registered as an operation besides the fields, so it can be reached by name as well as
// called directly.
void Gun::describe(Schema<Gun>& s) {
    s.field("Kind", &Gun::Kind);
    s.field("Damage", &Gun::Damage);
    s.field("FireRate", &Gun::FireRate);
    s.field("Range", &Gun::Range);
    s.field("ClipSize", &Gun::ClipSize);
    s.field("Clip", &Gun::Clip);
    s.field("ReloadTime", &Gun::ReloadTime);
    s.field("MinSpread", &Gun::MinSpread);
    s.field("MaxSpread", &Gun::MaxSpread);
    s.field("SpreadPerShot", &Gun::SpreadPerShot);
    s.field("SpreadRecovery", &Gun::SpreadRecovery);
    s.field("AimSpreadFactor", &Gun::AimSpreadFactor);
    s.field("Recoil", &Gun::Recoil);
    s.field("Pellets", &Gun::Pellets);
    s.field("Projectile", &Gun::Projectile);
    s.field("ProjectileSpeed", &Gun::ProjectileSpeed);
    s.field("HitLayer", &Gun::HitLayer);
    s.field("Muzzle", &Gun::Muzzle);
    s.field("MuzzleFlash", &Gun::MuzzleFlash);
    s.field("ShotSound", &Gun::ShotSound);
    s.field("ReloadSound", &Gun::ReloadSound);
    s.operation("Reload", &Gun::Reload);
}

// Copies the kind's figures over whatever the scene gave the gun. Clip and HitLayer are not part
// of a kind and stay as they were. With an empty or unknown Kind nothing is copied.
void Gun::applyKind() {
    if (Kind.empty()) return;
    const GunKind* k = findGunKind(Kind);
    if (!k) {
        Log::error("Gun on " + gameObject().path() + ": no gun kind \"" + Kind +
                   "\" in guns.json; it keeps its own figures");
        return;
    }
    Damage = k->damage;
    FireRate = k->fireRate;
    Range = k->range;
    ClipSize = k->clipSize;
    ReloadTime = k->reloadTime;
    MinSpread = k->spreadMin;
    MaxSpread = k->spreadMax;
    SpreadPerShot = k->spreadPerShot;
    SpreadRecovery = k->spreadRecovery;
    AimSpreadFactor = k->aimFactor;
    Recoil = k->recoil;
    Pellets = k->pellets;
    ProjectileSpeed = k->projectileSpeed;
    // A kind that fires a template (the launcher's rocket) finds it among the build's templates,
    // unless the scene handed the gun one of its own.
    if (!Projectile && !k->projectile.empty()) {
        SceneManager* scenes = engine().get<SceneManager>();
        std::string why;
        GameObject* proto = scenes ? scenes->templates().get(k->projectile, why) : nullptr;
        if (proto)
            Projectile = proto->ref();
        else
            Log::error("Gun on " + gameObject().path() + ": the " + Kind + " fires \"" + k->projectile +
                       "\", a template it cannot find" + (why.empty() ? std::string() : " (" + why + ")") +
                       "; it fires rays instead");
    }
}

// The kind comes first because ClipSize and MinSpread are read from it just below. A negative Clip
// stands for a full one: Clip -1 with ClipSize 30 starts at 30, while Clip 0 starts empty.
void Gun::onCreate() {
    applyKind();
    if (Clip < 0) Clip = ClipSize;
    spread_ = MinSpread;
    showFlash(false);
}

void Gun::showFlash(bool on) {
    if (!MuzzleFlash) return;
    // The flash's renderer comes and goes, not the object, so a shot is not an activation.
    if (auto* r = MuzzleFlash->getComponent<MeshRenderer>()) {
        MuzzleFlash->setActive(true);
        r->setEnabled(on);
    } else {
        MuzzleFlash->setActive(on);
    }
}

void Gun::onUpdate() {
    const float dt = Time::deltaTime();
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    // The spread settles once the trigger has rested a little longer than a shot takes.
    sinceShot_ += dt;
    // At a FireRate of 10 the cooldown is 0.1 s and the rest 0.15 s, so steady fire at full rate
    // keeps its spread and a short pause is needed before it shrinks. A FireRate of 0 gives no
    // rest at all.
    const float rest = FireRate > 0.0f ? 1.5f / FireRate : 0.0f;
    if (sinceShot_ > rest) spread_ = std::max(MinSpread, spread_ - SpreadRecovery * dt);
    if (flashLeft_ > 0.0f) {
        flashLeft_ -= dt;
        if (flashLeft_ <= 0.0f) showFlash(false);
    }
    for (Effect& e : effects_) {
        // An effect with no time left is a hidden one waiting to be reused by effect().
        if (e.left <= 0.0f) continue;
        e.left -= dt;
        if (e.left <= 0.0f && e.object)
            if (MeshRenderer* r = e.object->getComponent<MeshRenderer>()) r->setEnabled(false);
    }
}

// Null when the gun hangs under no character; callers then leave out the recoil and name the gun's
// own object as the shooter.
CharacterMotor* Gun::owner() const { return gameObject().getComponentInParent<CharacterMotor>(); }

bool Gun::heldByPlayer() const {
    CharacterMotor* m = owner();
    return m && m->getComponent<PlayerController>() != nullptr;
}

Vec3 Gun::muzzlePosition() const {
    // Where nothing is drawn, the gun is put in the hand only when asked.
    const GameObject* muzzle = Muzzle.get();
    // Has to come before the position is read, or the shot could start from where the hand was
    // earlier.
    BoneAttachment::bringUp(muzzle ? *muzzle : gameObject());
    return muzzle ? muzzle->transform().position() : transform().position();
}

namespace {

// A direction within `degrees` of `dir`, spread evenly over the cone's disc.
Vec3 scatter(const Vec3& dir, float degrees) {
    if (degrees <= 0.0f) return dir;
    // The cross product with the vertical shrinks to nothing as dir nears it, so steep directions
    // use the x axis to build u and v, the two axes across the shot.
    const Vec3 helper = std::abs(dir.y) < 0.95f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(dir, helper));
    const Vec3 v = glm::cross(dir, u);
    // The square root makes the spread even over the area; without it shots would crowd the
    // centre. For 3 degrees the disc's radius is 0.052, and a random 0.25 lands at half of that,
    // the circle holding a quarter of the area.
    const float r = std::tan(glm::radians(degrees)) * std::sqrt(Random::value());
    const float a = Random::range(0.0f, 6.2831853f);
    return glm::normalize(dir + u * (r * std::cos(a)) + v * (r * std::sin(a)));
}

}  // namespace

// Returns false with nothing changed when the gun is not ready or is empty. A true result means
// one round was spent, whether or not anything was hit.
bool Gun::fire(const Vec3& target, bool aiming) {
    if (!ready() || empty()) return false;
    const Vec3 origin = muzzlePosition();
    Vec3 aim = target - origin;
    // A target right on the muzzle gives no direction, and normalizing a zero vector would yield
    // NaN.
    if (glm::length(aim) < 1e-4f) aim = transform().forward();
    aim = glm::normalize(aim);
    // Taken before the spread grows, so a shot does not suffer from its own kick. With MinSpread
    // 1, SpreadPerShot 0.5 and MaxSpread 2, quick unaimed shots use 1, 1.5, 2 and 2.
    const float cone = spread_ * (aiming ? AimSpreadFactor : 1.0f);

    --Clip;
    ++shotsFired_;
    cooldown_ = FireRate > 0.0f ? 1.0f / FireRate : 0.0f;
    sinceShot_ = 0.0f;
    spread_ = std::min(MaxSpread, spread_ + SpreadPerShot);
    if (CharacterMotor* m = owner()) m->addRecoil(Recoil);

    if (Projectile) {
        const Vec3 dir = scatter(aim, cone);
        GameObject& shot = engine().spawn(*Projectile, origin, lookRotation(dir));
        CharacterMotor* m = owner();
        const Ref<GameObject> shooter = m ? m->gameObject().ref() : gameObject().ref();
        // The rocket gets its direction, speed, damage and shooter before the object is activated
        // below.
        if (Rocket* rocket = shot.getComponent<Rocket>()) rocket->launch(dir, ProjectileSpeed, Damage, shooter);
        shot.setActive(true);
    } else {
        // Each pellet scatters by itself and carries the full Damage, yet the whole shot costs one
        // round. A Pellets of 0 still fires one ray.
        for (int p = 0; p < std::max(1, Pellets); ++p) shootRay(origin, scatter(aim, cone));
    }
    if (MuzzleFlash) {
        showFlash(true);
        flashLeft_ = 0.05f;
    }
    playSound(ShotSound);
    if (heldByPlayer()) showClip();
    return true;
}

void Gun::shootRay(const Vec3& origin, const Vec3& dir) {
    CharacterMotor* m = owner();
    const GameObject* shooter = m ? &m->gameObject() : &gameObject();
    SenseHit hit;
    if (!senseNearest(origin, dir, Range, hit, static_cast<std::uint32_t>(HitLayer), shooter)) return;
    HitInfo info{hit.point, hit.normal, Damage, Ref<GameObject>(const_cast<GameObject*>(shooter))};
    // Blood on what has health, sparks on the rest; a tracer from the muzzle to the hit.
    const bool flesh = hit.object->getComponentInParent<CharacterHealth>() != nullptr;
    effect(flesh ? "Blood" : "Sparks", hit.point + hit.normal * 0.05f, Quat(1, 0, 0, 0),
           flesh ? Vec3(0.18f) : Vec3(0.12f), flesh ? Color{0.7f, 0.05f, 0.05f, 1.0f} : Color{1.0f, 0.85f, 0.4f, 1.0f},
           0.15);
    // The tracer is centred halfway and stretched along its z axis: for a hit 10 away it sits at 5
    // with length 10. Hits within 0.5 get none.
    const Vec3 mid = (origin + hit.point) * 0.5f;
    const float len = glm::distance(origin, hit.point);
    if (len > 0.5f)
        effect("Tracer", mid, lookRotation(dir), Vec3(0.02f, 0.02f, len), Color{1.0f, 0.95f, 0.7f, 1.0f}, 0.04);
    // Sent last, since a receiver may do anything to the struck object that the lines above still
    // read.
    engine().sendMessageUpwards(*hit.object, "OnHit", std::any(info), false);
}

void Gun::effect(const char* name, const Vec3& at, const Quat& rotation, const Vec3& size, const Color& color,
                 float seconds) {
    // One that has stopped showing is shown again; only when all are showing is one made.
    GameObject* o = nullptr;
    // Matched by name because the mesh is chosen only at creation: a used tracer is a cube and
    // cannot serve as a spark. The pool grows to the most shown at once, so eight pellets striking
    // flesh together need eight "Blood" objects.
    for (Effect& e : effects_)
        if (e.left <= 0.0f && e.object && e.object->name == name) {
            o = e.object.get();
            e.left = seconds;
            break;
        }
    if (!o) {
        // Made asleep so that its renderer wakes with its mesh already named.
        o = &engine().createObject(name);
        o->setActive(false);
        MeshRenderer& r = o->addComponent<MeshRenderer>();
        r.mesh = std::string(name) == "Tracer" ? "cube" : "sphere";
        r.castShadows = false;
        r.receiveShadows = false;
        o->setActive(true);
        effects_.push_back({o->ref(), seconds});
    }
    o->transform().setPosition(at);
    o->transform().setRotation(rotation);
    o->transform().setLocalScale(size);
    if (MeshRenderer* r = o->getComponent<MeshRenderer>()) {
        r->color = color;
        r->setEnabled(true);
    }
}

void Gun::hideEffects() {
    for (Effect& e : effects_) {
        e.left = 0.0f;
        if (e.object)
            if (MeshRenderer* r = e.object->getComponent<MeshRenderer>()) r->setEnabled(false);
    }
}

// The countdown in onUpdate is what hides effects, so a gun being put away hides its own at once.
void Gun::onDisable() { hideEffects(); }

// The effect objects are created apart from the gun, so they have to be destroyed along with it
// here.
void Gun::onDestroy() {
    for (Effect& e : effects_)
        if (e.object) engine().destroy(*e.object);
    effects_.clear();
}

// Leaves the clip alone; the rounds arrive only with Reload(), and whoever calls the two keeps the
// time between them.
void Gun::reloadStarted() { playSound(ReloadSound); }

void Gun::Reload() {
    Clip = ClipSize;
    // Only the soldier's clip is on the heads-up display; an enemy's reload leaves it alone.
    if (heldByPlayer()) showClip();
}

// A null gun clears the text, as for empty hands.
void Gun::showClipOf(const Gun* held) {
    UIManager* ui = UIManager::instance.get();
    if (ui && ui->Clip) ui->Clip->text = held ? std::to_string(held->Clip) : std::string();
}

// Plays through the nearest source on the gun or above it; with no source or an empty clip it
// stays silent.
void Gun::playSound(const AudioClip& clip) const {
    if (clip.empty()) return;
    if (AudioSource* src = gameObject().getComponentInParent<AudioSource>()) src->playOneShot(clip);
}

}  // namespace tg::game
