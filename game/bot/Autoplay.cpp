#include "game/bot/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/bot/NearestFirst.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Sensing.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/Pickups.h"

namespace tg::game {

namespace {

float wrap(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// The yaw and pitch (down positive) that look from `from` at `to`, as the camera counts them.
Vec2 anglesTowards(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return Vec2(glm::degrees(std::atan2(d.x, d.z)), -glm::degrees(std::atan2(d.y, std::max(flat, 1e-4f))));
}

bool isDescendant(const GameObject* o, const GameObject* of) {
    for (; o; o = o->parent())
        if (o == of) return true;
    return false;
}

bool isCivilian(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<CivilainHealthManager>()) return true;
    return false;
}

// The highest weapon slot that holds a gun, 0 when none does.
int bestSlot(const CharacterMotor& m) {
    for (int s = std::min<int>(3, static_cast<int>(m.Weapons.size()) - 1); s >= 1; --s)
        if (m.Weapons[static_cast<std::size_t>(s)]) return s;
    return 0;
}

}  // namespace

Autoplay::Autoplay(Engine& engine) : engine_(engine) {
    if (InputSystem* input = engine_.get<InputSystem>()) {
        input->addFeed(this);
        feeding_ = input;
    }
}

Autoplay::~Autoplay() {
    if (feeding_ && engine_.get<InputSystem>() == feeding_) feeding_->removeFeed(this);
}

void Autoplay::button(InputSystem& input, const std::string& name, bool down) {
    bool& h = held_[name];
    if (h == down) return;
    h = down;
    input.queue(ControlEvent{name, down});
}

void Autoplay::axis(InputSystem& input, const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it != axes_.end() && it->second == value) return;
    axes_[name] = value;
    input.queue(AxisEvent{name, value});
}

void Autoplay::releaseAll(InputSystem& input) {
    for (auto& [name, down] : held_)
        if (down) button(input, name, false);
    for (const char* a : {"H", "V", "MX", "MY"}) axis(input, a, 0.0f);
}

void Autoplay::feedInput(InputSystem& input) {
    PlayerController* pc = engine_.findObjectOfType<PlayerController>();
    CharacterMotor* me = pc ? pc->getComponent<CharacterMotor>() : nullptr;
    ThirdPersonCamera* cam = engine_.findObjectOfType<ThirdPersonCamera>();
    if (!me || !me->IsAlive || !cam || !(Time::timeScale() > 0.5f)) {
        releaseAll(input);
        return;
    }
    // Behind the full-screen step fade a player sees nothing to shoot at, nor where to go.
    if (ObjectiveHandler* oh = ObjectiveHandler::instance.get(); oh && oh->toFade && oh->toFade->isActiveAndEnabled() &&
                                                              oh->toFade->color.a > 0.05f) {
        releaseAll(input);
        return;
    }
    GameObject& soldier = me->gameObject();
    const Vec3 at = soldier.transform().position();
    const Vec3 eye = at + Vec3(0.0f, 1.5f, 0.0f);
    const float dt = Time::deltaTime();
    const Vec3 camPos = cam->transform().position();

    // What there is to shoot: the living enemies, the mission objects still standing and the gas
    // tanks near by, nearest first.
    candidates_.clear();
    for (AIController* ai : engine_.liveComponents<AIController>()) {
        CharacterMotor* m = ai->getComponent<CharacterMotor>();
        if (!m || !m->IsAlive) continue;
        GameObject& e = ai->gameObject();
        // Two thirds up his body as it stands now: lower when he crouches or ducks in cover.
        const Vec3 chest = e.transform().position() + Vec3(0.0f, 0.65f * m->height(), 0.0f);
        candidates_.push_back({glm::distance(eye, chest), e.ref(), chest});
    }
    for (const char* tag : {"MissionObj", "explosive"}) {
        const bool tank = tag[0] == 'e';
        for (GameObject* o : engine_.findAllWithTag(tag)) {
            CharacterHealth* h = o->getComponent<CharacterHealth>();
            if (!h || h->Health <= 0.0f || !o->activeInHierarchy()) continue;
            const Vec3 middle = o->transform().position() + Vec3(0.0f, 0.7f, 0.0f);
            const float d = glm::distance(eye, middle);
            if (tank && d > explosiveReach) continue;
            candidates_.push_back({d, o->ref(), middle});
        }
    }
    // Only the nearest few are looked for, and past them only the nearest that is no gas tank:
    // where the nearest eight are plain from their distances and hold one that is no tank, the
    // rest need no sorting; otherwise the whole list is sorted, as it always was.
    constexpr std::size_t LookedFor = 8;
    const auto distanceOf = [](const Candidate& c) { return c.distance; };
    bool fewWillDo = nearestFirst(candidates_, LookedFor, distanceOf, order_);
    if (fewWillDo && order_.size() < candidates_.size())
        fewWillDo = std::any_of(order_.begin(), order_.end(),
                                [&](std::size_t i) { return !candidates_[i].target->compareTag("explosive"); });
    if (!fewWillDo) {
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        order_.resize(candidates_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    }
    const Candidate* nearest = nullptr;
    const Candidate* seen = nullptr;
    bool civilianInTheWay = false;
    for (std::size_t i = 0; i < order_.size() && !seen; ++i) {
        const Candidate& c = candidates_[order_[i]];
        // A gas tank is only worth a shot once seen; nobody walks up to one for its own sake.
        if (!nearest && !c.target->compareTag("explosive")) nearest = &c;
        if (i >= LookedFor) continue;
        // In sight when a look from the camera (whose crosshair the gun fires at) past the point
        // to shoot at meets the target first: a shot at him would land, not fly over a wall he
        // ducks behind or into a lamp post on the way.
        SenseHit hit;
        const float through = glm::distance(camPos, c.aim) + 1.5f;
        if (!senseNearest(camPos, c.aim - camPos, through, hit, EveryLayer, &soldier)) continue;
        if (isDescendant(hit.object, c.target.get()))
            seen = &c;
        else if (hit.object && isCivilian(*hit.object))
            civilianInTheWay = true;
    }

    // Hurt: the nearest power-up in reach; one it has not reached in a while (the way round is
    // too long) is left alone.
    Vec3 goal = at;
    bool going = false;
    GameObject* pickup = nullptr;
    CharacterHealth* health = soldier.getComponent<CharacterHealth>();
    // While an enemy is in sight it stands and fights: shots fired on the move go wide.
    const bool enemyInSight = seen && seen->target->getComponent<AIController>();
    if (!enemyInSight && health && health->MaxHealth > 0.0f && health->Health < hurtBelow * health->MaxHealth) {
        float best = pickupReach;
        for (POWERUPS* p : engine_.findObjectsOfType<POWERUPS>()) {
            if (p->gameObject().ref() == givenUp_) continue;
            const Vec3 pos = p->gameObject().transform().position();
            const float d = glm::distance(Vec3(pos.x, 0, pos.z), Vec3(at.x, 0, at.z));
            if (d < best) {
                best = d;
                pickup = &p->gameObject();
            }
        }
    }
    headingFor_ = pickup && pickup->ref() == headingTo_ ? headingFor_ + dt : 0.0f;
    headingTo_ = pickup ? pickup->ref() : Ref<GameObject>();
    if (pickup && headingFor_ > 12.0f) {
        givenUp_ = pickup->ref();
        pickup = nullptr;
    }
    if (pickup) {
        goal = pickup->transform().position();
        going = true;
    }
    // Shooting at one target a while to no effect (the shots land on something on the way), it
    // walks up to him for a moment, to see him from elsewhere.
    float targetHealth = -1.0f;
    if (seen)
        if (CharacterHealth* th = seen->target->getComponent<CharacterHealth>()) targetHealth = th->Health;
    if (seen && seen->target == shootingAt_ && targetHealth == shootingHealth_) {
        unhurtFor_ += dt;
    } else {
        unhurtFor_ = 0.0f;
    }
    shootingAt_ = seen ? seen->target : Ref<GameObject>();
    shootingHealth_ = targetHealth;
    if (unhurtFor_ > 4.0f) closingIn_ = 2.0f;
    closingIn_ = std::max(0.0f, closingIn_ - dt);
    // Else where the fight is: the target in sight when far (or shot at to no effect), else the
    // nearest one; else the checkpoint of the step under way.
    if (!going) {
        if (seen && (seen->distance > fightDistance || closingIn_ > 0.0f)) {
            goal = seen->target->transform().position();
            going = true;
        } else if (!seen && nearest) {
            goal = nearest->target->transform().position();
            going = true;
        } else if (!seen) {
            float best = std::numeric_limits<float>::max();
            for (CheckPoint* cp : engine_.findObjectsOfType<CheckPoint>()) {
                const Vec3 pos = cp->gameObject().transform().position();
                const float d = glm::distance(pos, at);
                if (d < best) {
                    best = d;
                    goal = pos;
                    going = true;
                }
            }
        }
    }

    // Look: turn the camera towards the target (or the way it goes), a part of the way a frame.
    Vec3 lookAt = seen ? seen->aim : goal + Vec3(0.0f, 1.5f, 0.0f);
    if (!seen && !going) lookAt = camPos + cam->transform().forward();
    const Vec2 want = anglesTowards(camPos, lookAt);
    // Where the view points now, kick of the last shots and all.
    const Vec2 now = anglesTowards(camPos, camPos + cam->transform().forward());
    const float dYaw = wrap(want.x - now.x);
    const float dPitch = (seen ? want.y : 0.0f) - now.y;
    const float gain = 0.35f;
    axis(input, "MX", std::clamp(dYaw * gain, -25.0f, 25.0f) / std::max(cam->HorizontalRotateSpeed, 1e-3f));
    axis(input, "MY", std::clamp(-dPitch * gain, -25.0f, 25.0f) / std::max(cam->VerticalRotateSpeed, 1e-3f));

    // Move: towards the goal, as the stick would push it relative to where the soldier looks. It
    // stands still to shoot: a gun fired on the move scatters its shots.
    float h = 0.0f, v = 0.0f;
    if (going) {
        Vec3 way = goal - at;
        way.y = 0.0f;
        if (glm::length(way) > 1.0f) {
            way = glm::normalize(way);
            const Vec3 local = angleAxis(-me->lookAngle(), Vec3(0, 1, 0)) * way;
            h = std::clamp(local.x, -1.0f, 1.0f);
            v = std::clamp(local.z, -1.0f, 1.0f);
        }
    }
    axis(input, "H", h);
    axis(input, "V", v);
    // What it is about, once a second in a traced run, for whoever follows a game it lost.
    reportIn_ -= dt;
    if (Log::tracing() && reportIn_ <= 0.0f) {
        reportIn_ = 1.0f;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay at %.1f %.1f health %.0f: ", at.x, at.z, health ? health->Health : 0.0f);
        std::string what = seen ? "shooting " + seen->target->path() : std::string();
        if (going) {
            char to[64];
            std::snprintf(to, sizeof to, "%sgoing to %.1f %.1f", what.empty() ? "" : ", ", goal.x, goal.z);
            what += to;
        }
        Log::trace(line + (what.empty() ? std::string("waiting") : what));
    }

    // Stuck against something while pushing the stick: jump (over it, or onto it); stuck again
    // soon after, walk round it, to one side and then, the next time, to the other.
    if (detourFor_ > 0.0f) {
        detourFor_ -= dt;
        const Vec3 local = angleAxis(-me->lookAngle(), Vec3(0, 1, 0)) * detourWay_;
        h = std::clamp(local.x, -1.0f, 1.0f);
        v = std::clamp(local.z, -1.0f, 1.0f);
        axis(input, "H", h);
        axis(input, "V", v);
    }
    const float moved = glm::distance(Vec3(at.x, 0, at.z), Vec3(lastPosition_.x, 0, lastPosition_.z));
    lastPosition_ = at;
    stuckFor_ = (h != 0.0f || v != 0.0f) && moved < 0.5f * dt ? stuckFor_ + dt : 0.0f;
    sinceJump_ += dt;
    bool jump = false;
    if (stuckFor_ > 0.6f) {
        if (sinceJump_ > 3.0f) {
            jump = !jumped_;
        } else if (going) {
            // Across the way it wanted to go, and a little back.
            Vec3 way = goal - at;
            way.y = 0.0f;
            way = glm::length(way) > 1e-3f ? glm::normalize(way) : Vec3(0, 0, 1);
            detourWay_ = glm::normalize(Vec3(way.z, 0.0f, -way.x) * (detourSide_ ? 1.0f : -1.0f) - 0.3f * way);
            detourSide_ = !detourSide_;
            detourFor_ = 1.5f;
        }
        stuckFor_ = 0.0f;
    }
    button(input, "Jump", jump);
    jumped_ = jump;
    if (jump) sinceJump_ = 0.0f;

    // Standing to shoot, it aims down the sights (a toggle), as the spread is tighter there; on
    // the move it lowers the gun again.
    const bool wantAim = seen && !going;
    button(input, "Z", me->isZooming() != wantAim && !held_["Z"]);
    // Fire while the crosshair is on what is in sight, never through a civilian.
    const bool onTarget = seen && std::abs(dYaw) < fireCone && std::abs(dPitch) < fireCone * 2.0f;
    button(input, "F", onTarget && !civilianInTheWay);
    // The strongest gun carried, from the highest slot down; an empty gun reloads by itself when
    // fired.
    const int slot = bestSlot(*me);
    for (int s = 1; s <= 3; ++s) button(input, std::to_string(s), s == slot && me->weaponSlot() != slot);
}

}  // namespace tg::game
