/*
 * Moves a fired rocket with sphere casts and direct position changes, then turns its end into
 * damage messages. launch fixes the course and figures; onUpdate advances one step a frame until
 * the sweep meets something or the age reaches Lifetime. Either case, or a contact delivered to
 * onCollisionEnter, ends in explode, and exploded_ lets that run only once. explode collects its
 * victims first, then shows the blast, sends the damage and destroys the rocket last.
 */
#include "game/characters/Rocket.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/HitInfo.h"
#include "game/characters/Sensing.h"

namespace tg::game {

void Rocket::describe(Schema<Rocket>& s) {
    s.field("Speed", &Rocket::Speed);
    s.field("Lifetime", &Rocket::Lifetime);
    s.field("Damage", &Rocket::Damage);
    s.field("BlastRadius", &Rocket::BlastRadius);
    s.field("Radius", &Rocket::Radius);
    s.field("Explosion", &Rocket::Explosion);
    s.field("ExplosionSound", &Rocket::ExplosionSound);
    s.validate(&Rocket::validate);
}

// The negated comparisons also catch NaN, which a plain test for zero or less would let through.
// BlastRadius must be above 0 because explode divides by it; a Radius of 0 is accepted.
void Rocket::validate(std::vector<std::string>& faults) const {
    if (!(Speed > 0.0f)) faults.push_back("Speed: a rocket must fly, above 0");
    if (!(Lifetime > 0.0f)) faults.push_back("Lifetime: must be above 0");
    if (!(BlastRadius > 0.0f)) faults.push_back("BlastRadius: must be above 0");
    if (Radius < 0.0f) faults.push_back("Radius: must not be below 0");
}

void Rocket::launch(const Vec3& direction, float speed, float damage, Ref<GameObject> attacker) {
    // A direction too short to normalize falls back to the rocket's forward, so direction_ keeps
    // the unit length that the distances in onUpdate rely on.
    direction_ = glm::length(direction) > 1e-6f ? glm::normalize(direction) : transform().forward();
    if (speed > 0.0f) Speed = speed;
    if (damage > 0.0f) Damage = damage;
    attacker_ = attacker;
    transform().setRotation(lookRotation(direction_));
    launched_ = true;
}

// Climbs from the object through its parents, so a collider on a child of the attacker counts too.
// With no attacker nobody is spared.
bool Rocket::isAttacker(const GameObject& o) const {
    const GameObject* a = attacker_.get();
    if (!a) return false;
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == a) return true;
    return false;
}

void Rocket::onUpdate() {
    if (exploded_) return;
    // One placed in a scene rather than fired flies off along its own forward.
    if (!launched_) launch(transform().forward(), 0.0f, 0.0f, {});
    const float dt = Time::deltaTime();
    const float step = Speed * dt;
    Vec3 from = transform().position();
    float left = step;
    // The sweep starts again just past the one who fired it, who may stand in the way at first.
    for (int tries = 0; tries < 4 && left > 0.0f; ++tries) {
        RaycastHit hit;
        bool found = false;
        {
            PhysicsQueryScope timing;
            found = Physics::sphereCast(from, Radius, direction_, left, hit);
        }
        if (!found) break;
        if (hit.gameObject && (hit.gameObject == &gameObject() || isAttacker(*hit.gameObject))) {
            // Clears the contact by the sphere's diameter and a little more, or the next sweep
            // could meet the same spot. With Radius 0.12 and a contact at 0.1 the skip is 0.1 +
            // 0.24 + 0.05 = 0.39.
            const float skip = hit.distance + Radius * 2.0f + 0.05f;
            from += direction_ * skip;
            left -= skip;
            continue;
        }
        // Skips move from but not the transform, so the part already passed is added back: for a
        // step of 0.7 with 0.31 left and a hit at 0.2, the rocket moves 0.7 - 0.31 + 0.2 = 0.59.
        transform().setPosition(transform().position() + direction_ * std::max(0.0f, step - left + hit.distance));
        Collision contact;
        contact.gameObject = hit.gameObject;
        contact.collider = hit.collider;
        contact.rigidbody = hit.rigidbody;
        contact.normal = hit.normal;
        contact.relativeVelocity = -direction_ * Speed;
        contact.contacts.push_back(ContactPoint{hit.point, hit.normal, 0.0f});
        // What it flew into is a contact for its other components (the impact handler's wreck).
        const Ref<GameObject> struck = hit.gameObject ? hit.gameObject->ref() : Ref<GameObject>();
        // This component is left out, since its own onCollisionEnter would set off the blast
        // before the others had their turn, and explode looks at what they did to the struck
        // object.
        for (auto& c : gameObject().components())
            if (c.get() != this && c->alive() && c->enabled()) c->onCollisionEnter(contact);
        explode(hit.point, struck.get());
        return;
    }
    transform().setPosition(transform().position() + direction_ * step);
    age_ += dt;
    if (age_ >= Lifetime) explode(transform().position(), nullptr);
}

void Rocket::onCollisionEnter(const Collision& collision) {
    if (exploded_ || !collision.gameObject || isAttacker(*collision.gameObject)) return;
    const Vec3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    explode(at, collision.gameObject);
}

namespace {

// Where a blast measures its distance to: the middle of a character's capsule, else the object.
Vec3 bodyCentre(const GameObject& o) {
    const float h = capsuleHeight(o);
    return o.transform().position() + Vec3(0.0f, h > 0.0f ? h * 0.5f : 0.0f, 0.0f);
}

}  // namespace

void Rocket::explode(const Vec3& at, GameObject* struck) {
    if (exploded_) return;
    // Set before any message goes out, so a call that comes back here during the blast returns at
    // once.
    exploded_ = true;
    const Ref<GameObject> self = gameObject().ref();

    // What has health within the radius, each once: what it struck takes the whole damage, the
    // rest less the further their middle is from the blast, nothing at the radius.
    std::array<Collider*, 64> near{};
    int n = 0;
    {
        PhysicsQueryScope timing;
        n = Physics::overlapSphere(at, BlastRadius, near);
    }
    struct Victim {
        Ref<GameObject> object;
        float damage;
    };
    std::vector<Victim> victims;
    // Several colliders can lead to the same health object. The larger damage is kept, so the
    // overlap finding a directly struck one again does not lower its full damage.
    auto add = [&](GameObject& o, float damage) {
        for (Victim& v : victims)
            if (v.object.get() == &o) {
                v.damage = std::max(v.damage, damage);
                return;
            }
        victims.push_back({o.ref(), damage});
    };
    if (struck)
        if (CharacterHealth* h = struck->getComponentInParent<CharacterHealth>()) add(h->gameObject(), Damage);
    for (int i = 0; i < n; ++i) {
        Collider* c = near[static_cast<std::size_t>(i)];
        if (!c || !c->alive()) continue;
        CharacterHealth* h = c->gameObject().getComponentInParent<CharacterHealth>();
        if (!h) continue;
        const float d = glm::distance(bodyCentre(h->gameObject()), at);
        // With Damage 150 and BlastRadius 5, a middle 2 away takes 150 * (1 - 2/5) = 90. A
        // collider can reach into the sphere while its middle lies outside; the result is then
        // negative and dropped.
        const float damage = Damage * (1.0f - d / BlastRadius);
        if (damage > 0.0f) add(h->gameObject(), damage);
    }

    // A car the impact handler blew up has its own explosion; anything else gets the rocket's.
    const bool handled = struck && !struck->activeInHierarchy();
    if (!handled) {
        if (Explosion) {
            GameObject& blast = engine().spawn(*Explosion, at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
            blast.setActive(true);
        } else {
            Log::warn("Rocket: " + gameObject().path() + " has no explosion to show");
        }
        if (!ExplosionSound.empty())
            if (GameObject* ui = engine().findWithTag("UI"))
                if (AudioSource* src = ui->getComponent<AudioSource>()) src->playOneShot(ExplosionSound);
    }

    for (Victim& v : victims) {
        GameObject* o = v.object.get();
        if (!o) continue;  // gone with an earlier victim's death
        Vec3 away = bodyCentre(*o) - at;
        // A body centred on the blast gives no direction, so the normal then points back along the
        // flight.
        away = glm::length(away) > 1e-4f ? glm::normalize(away) : -direction_;
        engine().sendMessageUpwards(*o, "OnHit", std::any(HitInfo{at, away, v.damage, attacker_}), false);
    }
    if (self) engine().destroy(*self);
}

}  // namespace tg::game
