/*
 * Each update runs the timers first, then decides whether to act at all, then picks a victim and
 * either walks or strikes. The timers come first so that a raised hand is still lowered after the
 * enemy notices the soldier or dies. `cooldown_` spaces the blows and `handLeft_` limits how long
 * the hand stays active.
 */
#include "game/traffic/CivilianAttacker.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterMotor.h"
#include "game/mission/CivilainHealthManager.h"

namespace tg::game {

void CivilianAttacker::describe(Schema<CivilianAttacker>& s) {
    s.field("Hand", &CivilianAttacker::Hand);
    s.field("sight", &CivilianAttacker::sight).within(0.0, 1000.0);
    s.field("reach", &CivilianAttacker::reach).within(0.0, 100.0);
    s.field("strikeEvery", &CivilianAttacker::strikeEvery).within(0.01, 3600.0);
    s.field("strikeTime", &CivilianAttacker::strikeTime).within(0.0, 60.0);
    s.field("pace", &CivilianAttacker::pace).within(0.0, 1.0);
}

// The hand is returned inactive and is not stored: the caller has to assign it to `Hand`, without
// which no blow is struck.
GameObject& CivilianAttacker::makeHand(GameObject& enemy) {
    GameObject& hand = enemy.engine()->createObject("Fist", &enemy);
    hand.tag = "Hand";
    hand.transform().setLocalPosition(Vec3(0, 1.1f, 0.55f));
    BoxCollider& box = hand.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = Vec3(0.5f, 0.5f, 0.6f);
    hand.setActive(false);
    return hand;
}

void CivilianAttacker::onCreate() {
    if (GameObject* h = Hand.get()) h->setActive(false);
}

GameObject* CivilianAttacker::target() const {
    CivilainHealthManager* v = victim_.get();
    return v ? &v->gameObject() : nullptr;
}

CivilainHealthManager* CivilianAttacker::nearestVictim() const {
    CivilainHealthManager* best = nullptr;
    // Starting at `sight` makes it the limit: someone exactly that far off still counts, anyone
    // further never does.
    float bestDist = sight;
    const Vec3 here = transform().position();
    for (CivilainHealthManager* c : engine().liveComponents<CivilainHealthManager>()) {
        if (c->dead) continue;
        const float d = glm::distance(c->transform().position(), here);
        if (d <= bestDist) {
            bestDist = d;
            best = c;
        }
    }
    return best;
}

void CivilianAttacker::onUpdate() {
    const float dt = Time::deltaTime();
    GameObject* hand = Hand.get();
    if (handLeft_ > 0.0f) {
        handLeft_ -= dt;
        if (handLeft_ <= 0.0f && hand) hand->setActive(false);
    }
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    CharacterMotor* motor = getComponent<CharacterMotor>();
    const AIController* ai = getComponent<AIController>();
    // The victim is forgotten here, including one given through `goFor`; if the enemy loses
    // awareness again, it takes the nearest.
    if (!motor || !motor->IsAlive || (ai && ai->isAware())) {
        victim_ = nullptr;
        if (hand && handLeft_ <= 0.0f) hand->setActive(false);
        return;
    }
    CivilainHealthManager* victim = victim_.get();
    // `sight` matters only when choosing: a living victim is followed however far it goes.
    if (!victim || victim->dead) victim = nearestVictim();
    victim_ = victim;
    if (!victim) return;
    const Vec3 to = victim->transform().position() - transform().position();
    // Measured on the ground, so a difference in height does not keep the victim out of reach.
    const float dist = glm::length(Vec3(to.x, 0.0f, to.z));
    motor->inputLookAt(victim->transform().position() + Vec3(0, 1.0f, 0));
    if (dist > reach) {
        motor->inputMovement(to, pace);
        return;
    }
    motor->inputMovement(Vec3(0.0f), 0.0f);
    if (cooldown_ <= 0.0f && hand) {
        hand->setActive(true);
        // Set after this frame's countdown, so the hand stays up at least until the next update.
        // `strikeTime` must be shorter than `strikeEvery`, or the hand never drops between blows
        // and they merge into one contact.
        handLeft_ = strikeTime;
        cooldown_ = strikeEvery;
        ++strikes_;
    }
}

}  // namespace tg::game
