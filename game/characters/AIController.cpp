/*
 * Chooses each frame between patrol and combat and passes the choice as requests to the
 * CharacterMotor beside it, which carries them out in its late update. Patrol legs are flipped by
 * walking and turning, which schedule each other; onUpdate only reads their flags. Awareness lives
 * in _isAware, set by the sensing in onUpdate or between frames by OnHit and OnFriendHit. Movement
 * and look requests stay in the motor until replaced, but a fire request lasts one frame, so fight
 * has to repeat it.
 */
#include "game/characters/AIController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/PlayerController.h"

namespace tg::game {

// The strings matter beyond the scene data: invoke names "walking" and "turning", and sendMessage
// names "OnFriendHit", so a rename here must be made there too.
void AIController::describe(Schema<AIController>& s) {
    s.field("weapon", &AIController::weapon);
    s.field("Look", &AIController::Look);
    s.field("Fire", &AIController::Fire);
    s.field("agent", &AIController::agent);
    s.field("targetobj", &AIController::targetobj);
    s.field("back", &AIController::back);
    s.field("pathdictance", &AIController::pathdictance);
    s.field("ReactionTime", &AIController::ReactionTime);
    s.field("TargetRadius", &AIController::TargetRadius);
    s.field("SightDistance", &AIController::SightDistance);
    s.field("NoticeDistance", &AIController::NoticeDistance);
    s.field("FriendHurtDistance", &AIController::FriendHurtDistance);
    s.field("MinStandDistance", &AIController::MinStandDistance);
    s.field("MaxStandDistance", &AIController::MaxStandDistance);
    s.field("FieldOfView", &AIController::FieldOfView);
    s.operation("walking", &AIController::walking);
    s.operation("turning", &AIController::turning);
    s.operation("OnHit", &AIController::OnHit);
    s.message("OnHit", &AIController::OnHit);
    s.message("OnFriendHit", &AIController::OnFriendHit);
}

// ---- patrol -------------------------------------------------------------------------------------

void AIController::keepPatrolPointsInPlace() {
    // Patrol points that come inside the enemy's own object (as a template carries them) are
    // left standing where they were put, so that they do not walk along with it.
    for (Ref<GameObject>* p : {&targetobj, &back}) {
        GameObject* point = p->get();
        if (!point) continue;
        bool inside = false;
        for (GameObject* o = point->parent(); o; o = o->parent())
            if (o == &gameObject()) inside = true;
        if (!inside) continue;
        point->setParent(nullptr, true);
        // Once detached, the point no longer belongs to this object's tree, so it is remembered
        // for onDestroy to remove. If both references name one point, the second pass finds no
        // parent and does not list it twice.
        ownPatrolPoints_.push_back(point->ref());
    }
}

// Without targetobj no leg is started and patrol gives no movement. The flags begin as if on the
// return leg, which lets this first walking() call through its guard.
void AIController::onCreate() {
    if (!targetobj) return;
    keepPatrolPointsInPlace();
    target3 = targetobj->transform().position();
    target4 = Vec3(-1.0f, 0.0f, 0.0f);
    target = Vec3(1.0f, 0.0f, 0.0f);
    if (back) target2 = back->transform().position();
    walking();
}

void AIController::onDestroy() {
    for (auto& p : ownPatrolPoints_)
        if (p) engine().destroy(*p);
}

// Starts the +x leg and books the return; pathdictance is the delay until then, not a length. If
// the enemy is aware when the call arrives, nothing further is booked and the alternation ends.
// target3 is read now but looked at on the next leg, just as turning() reads target2 for this one.
void AIController::walking() {
    if (_isAware || !turn) return;
    walk = true;
    turn = false;
    if (targetobj) target3 = targetobj->transform().position();
    invoke("turning", pathdictance);
}

void AIController::turning() {
    if (_isAware || !walk) return;
    walk = false;
    turn = true;
    if (back) target2 = back->transform().position();
    invoke("walking", pathdictance);
}

// ---- awareness ----------------------------------------------------------------------------------

void AIController::OnHit() {
    // Only the hit that makes this enemy aware is broadcast. Receivers filter by distance and do
    // not pass it on, so an alert does not spread from friend to friend.
    if (_isAware) return;
    _isAware = true;
    const Ref<GameObject> self = gameObject().ref();
    for (AIController* ai : engine().findObjectsOfType<AIController>())
        engine().sendMessage(ai->gameObject(), "OnFriendHit", std::any(self), false);
}

void AIController::OnFriendHit(Ref<GameObject> friendObject) {
    if (!friendObject) return;
    if (glm::distance(friendObject->transform().position(), transform().position()) < FriendHurtDistance)
        _isAware = true;
}

float AIController::characterHeight(const GameObject& obj) {
    const float h = capsuleHeight(obj);
    // A negative height means there is no capsule. A capsule of 1.8 gives 1.44.
    return h >= 0.0f ? 0.8f * h : 1.0f;
}

Vec3 AIController::characterTop(const GameObject& obj) {
    return obj.transform().position() + Vec3(0.0f, characterHeight(obj), 0.0f);
}

bool AIController::isCrouching(const GameObject& obj) {
    const CharacterMotor* m = obj.getComponent<CharacterMotor>();
    return m && m->isCrouching();
}

// Compares the enemy's distance along the ray with that of the nearest solid hit that is neither
// of the two; triggers do not block. With the enemy at 10 and a wall at 15 he is seen; with the
// wall at 8 he is not.
bool AIController::isInSight(GameObject& enemy) {
    const Vec3 from = characterTop(gameObject());
    const Vec3 to = characterTop(enemy);
    Vec3 dir = to - from;
    // Normalizing a zero vector would give NaN, so coincident points count as seen.
    if (glm::length(dir) < 1e-6f) return true;
    dir = glm::normalize(dir);
    // "Unlimited": far past anything a town holds.
    const std::size_t n = senseAll(from, dir, 100000.0f, _hits);
    // The order of these two defaults matters: a ray that meets nothing at all gives 99999 <
    // 999999 and counts as seen, while a wall without a hit on the enemy does not.
    float enemyDistance = 99999.0f;
    float obstacleDistance = 999999.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const SenseHit& h = _hits[i];
        const float d = glm::distance(h.point, from);
        if (h.object == &enemy)
            enemyDistance = d;
        else if (!h.trigger && h.object != &gameObject() && d < obstacleDistance)
            obstacleDistance = d;
    }
    return enemyDistance < obstacleDistance;
}

// ---- the frame ----------------------------------------------------------------------------------

void AIController::onUpdate() {
    // Taken before sensing, so a hit since the last frame already shows as aware here and skips
    // the reaction delay.
    const bool wasAware = _isAware;
    CharacterMotor* motor = getComponent<CharacterMotor>();
    if (!motor || !motor->IsAlive) return;

    // Each reference is looked up once here: nothing below destroys anything.
    GameObject* enemyObject = _enemy.get();
    if (!enemyObject || !enemyObject->activeInHierarchy()) {
        _enemy = nullptr;
        if (PlayerController* p = engine().findObjectOfType<PlayerController>()) _enemy = p->gameObject().ref();
        enemyObject = _enemy.get();
        if (!enemyObject) return;
    }
    // The motor of the soldier it fights: found again once another soldier has taken over.
    CharacterMotor* enemiesMotor = enemyMotor.get();
    if (!enemiesMotor || &enemiesMotor->gameObject() != enemyObject) {
        enemyMotor = enemyObject->getComponent<CharacterMotor>();
        enemiesMotor = enemyMotor.get();
    }
    if (!enemiesMotor || !enemiesMotor->IsAlive) return;

    GameObject& enemy = *enemyObject;
    const Vec3 d = enemy.transform().position() - motor->transform().position();
    const float dist = glm::length(d);

    // Nearness needs neither facing nor a clear line. A crouching soldier falls through to the
    // sight test: 5 m behind the enemy he is noticed standing but not crouched.
    if (dist < NoticeDistance && !isCrouching(enemy)) {
        _isAware = true;
    } else if (dist < SightDistance && !_isAware) {
        const Vec3 fwd = transform().forward();
        float a = 0.0f;
        if (dist > 1e-6f)
            a = glm::degrees(std::acos(std::clamp(glm::dot(d / dist, glm::normalize(fwd)), -1.0f, 1.0f)));
        // FieldOfView is the full angle, so 160 allows 80 degrees to either side. The cheap angle
        // test spares the ray when it fails.
        if (std::abs(a) <= FieldOfView * 0.5f && isInSight(enemy)) _isAware = true;
    }

    const float dt = Time::deltaTime();
    bool combat = false;
    if (_isGettingAware) {
        // Meanwhile combat follows _isAware, which new sensing or a hit can set again. With a
        // delay of 0.25 and frames of 0.1 it runs 0.15, 0.05, -0.05, and the frame after that
        // makes awareness lasting, even if the soldier is out of sight by then.
        if (_reaction > 0.0f) {
            _reaction -= dt;
            combat = _isAware;
        } else {
            _isGettingAware = false;
            _isAware = true;
            combat = true;
        }
    } else if (!wasAware && _isAware) {
        // First detection: the reaction delay runs before anything is done about it.
        _isGettingAware = true;
        _isAware = false;
        _reaction = ReactionTime;
        combat = false;
    } else {
        combat = _isAware;
    }

    if (combat)
        fight(*motor, enemy, wasAware, dist);
    else
        patrol(*motor);
}

void AIController::patrol(CharacterMotor& motor) {
    if (targetobj) {
        if (walk) {
            // Magnitude 0.5 is exactly WalkSpeed in the motor, and 1.0 is RunSpeed.
            motor.inputMovement(target, 0.5f);
            motor.inputLookAt(target2);
        }
        if (turn) {
            motor.inputMovement(target4, 0.5f);
            motor.inputLookAt(target3);
        }
    }
    // Slot 0 holds no gun, so this puts the weapon away.
    if (motor.weaponSlot() != 0 && motor.isGrounded()) motor.inputWeapon(0);
}

void AIController::fight(CharacterMotor& motor, GameObject& enemy, bool wasAware, float dist) {
    const float dt = Time::deltaTime();
    const Vec3 top = enemy.transform().position() + Vec3(0.0f, 1.0f, 0.0f);

    // The aim is sampled every ReactionTime seconds and followed with a lag.
    if (!wasAware) {
        // The aim sets out from the previous sample, which is the world origin if none was taken
        // yet.
        _currentTarget = _target;
        _target = top;
        _targetDelay = ReactionTime;
    } else if (_targetDelay <= 0.0f) {
        _target = top;
        _targetDelay = ReactionTime;
    } else {
        _targetDelay -= dt;
    }
    // At 0.02 s a frame, 0.4 of the gap closes each time: 2 m shrinks to 1.2, 0.72, then 0.43,
    // where firing starts and the aim stops creeping.
    if (glm::distance(_target, _currentTarget) > 0.5f)
        _currentTarget = glm::mix(_currentTarget, _target, std::clamp(dt * 20.0f, 0.0f, 1.0f));

    if (Fire && glm::distance(_target, _currentTarget) < 0.5f) motor.inputFire();
    if (Look) {
        motor.inputLookAt(_currentTarget);
        motor.inputFireAt(_currentTarget);
    }

    // The way to move follows the lagging aim point, not the soldier himself.
    Vec3 v = _currentTarget - transform().position();
    v.y = 0.0f;
    v = glm::length(v) > 1e-6f ? glm::normalize(v) : Vec3(0.0f);

    // Stand-distance hysteresis: close in, the lower edge moves out; back at it, in again.
    float& Min = MinStandDistance;
    // This writes the MinStandDistance field itself; the flag keeps each +6 paired with one -6.
    // From 7, coming under 10 raises it to 13, and a distance between 12 and 16 brings it back to
    // 7.
    if (dist < Min + 3.0f) {
        if (!checkMinDistance) {
            Min += 6.0f;
            checkMinDistance = true;
        } else if (dist > Min - 1.0f) {
            Min -= 6.0f;
            checkMinDistance = false;
        }
    }

    const float Max = MaxStandDistance;
    // The raised minimum can exceed Max, so the retreat tests come first. With 13 and 10, the
    // enemy runs back below 9.1 and walks back up to 13.
    if (dist < 0.7f * Min)
        motor.inputMovement(-v, 1.0f);
    else if (dist < Min)
        motor.inputMovement(-v, 0.5f);
    else if (dist < Max)
        ;  // within the fighting distance the motor keeps the last movement
    else if (dist < 1.3f * Max)
        motor.inputMovement(v, 0.5f);
    else
        motor.inputMovement(v, 1.0f);

    // weapon must lie in 0 to 3: the motor refuses other slots with a warning, which would repeat
    // every grounded combat frame.
    if (motor.weaponSlot() != weapon && motor.isGrounded()) motor.inputWeapon(weapon);
}

}  // namespace tg::game
