#include "game/bot/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/PlayerController.h"
#include "game/characters/Sensing.h"
#include "game/characters/ThirdPersonCamera.h"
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

    // The nearest living enemy in sight, else the nearest one at all: enemies nearest first, a
    // look (a ray) at each until one is in the open.
    candidates_.clear();
    for (AIController* ai : engine_.findObjectsOfType<AIController>()) {
        CharacterMotor* m = ai->getComponent<CharacterMotor>();
        if (!m || !m->IsAlive) continue;
        GameObject& e = ai->gameObject();
        const Vec3 chest = e.transform().position() + Vec3(0.0f, 1.2f, 0.0f);
        candidates_.push_back({glm::distance(eye, chest), e.ref()});
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    GameObject* nearest = candidates_.empty() ? nullptr : candidates_.front().enemy.get();
    GameObject* seen = nullptr;
    float seenDist = 0.0f;
    for (std::size_t i = 0; i < candidates_.size() && i < 8 && !seen; ++i) {
        GameObject& e = *candidates_[i].enemy;
        const Vec3 chest = e.transform().position() + Vec3(0.0f, 1.2f, 0.0f);
        SenseHit hit;
        const float d = candidates_[i].distance;
        if (!senseNearest(eye, chest - eye, d, hit, EveryLayer, &soldier) || isDescendant(hit.object, &e)) {
            seen = &e;
            seenDist = d;
        }
    }

    // Where to go: the enemy, else the checkpoint of the step under way.
    Vec3 goal = at;
    bool going = false;
    if (GameObject* e = seen ? seen : nearest) {
        goal = e->transform().position();
        going = !seen || seenDist > fightDistance;
    } else {
        float best = std::numeric_limits<float>::max();
        // The checkpoints from their component's live list, not a walk of the whole town.
        for (CheckPoint* cp : engine_.findObjectsOfType<CheckPoint>()) {
            const GameObject& o = cp->gameObject();
            if (o.name != "Checkpoint") continue;
            const float d = glm::distance(o.transform().position(), at);
            if (d < best) {
                best = d;
                goal = o.transform().position();
                going = true;
            }
        }
    }

    // Look: turn the camera towards the target (or the way it goes), a part of the way a frame.
    const Vec3 camPos = cam->transform().position();
    Vec3 lookAt = seen ? seen->transform().position() + Vec3(0.0f, 1.2f, 0.0f) : goal + Vec3(0.0f, 1.5f, 0.0f);
    if (!seen && !going) lookAt = camPos + cam->transform().forward();
    const Vec2 want = anglesTowards(camPos, lookAt);
    // Where the view points now, kick of the last shots and all.
    const Vec2 now = anglesTowards(camPos, camPos + cam->transform().forward());
    const float dYaw = wrap(want.x - now.x);
    const float dPitch = (seen ? want.y : 0.0f) - now.y;
    const float gain = 0.35f;
    axis(input, "MX", std::clamp(dYaw * gain, -25.0f, 25.0f) / std::max(cam->HorizontalRotateSpeed, 1e-3f));
    axis(input, "MY", std::clamp(-dPitch * gain, -25.0f, 25.0f) / std::max(cam->VerticalRotateSpeed, 1e-3f));

    // Move: towards the goal, as the stick would push it relative to where the soldier looks.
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

    // Stuck against something while pushing the stick: jump (over it, or onto it).
    const float dt = Time::deltaTime();
    const float moved = glm::distance(Vec3(at.x, 0, at.z), Vec3(lastPosition_.x, 0, lastPosition_.z));
    lastPosition_ = at;
    stuckFor_ = (h != 0.0f || v != 0.0f) && moved < 0.5f * dt ? stuckFor_ + dt : 0.0f;
    const bool jump = stuckFor_ > 0.6f && !jumped_;
    button(input, "Jump", jump);
    jumped_ = jump;
    if (jump) stuckFor_ = 0.0f;

    // Fire while the crosshair is on the enemy in sight.
    const bool onTarget = seen && std::abs(dYaw) < fireCone && std::abs(dPitch) < fireCone * 2.0f;
    button(input, "F", onTarget);
    // An empty gun reloads by itself when fired; a slow one is helped along between fights.
    button(input, "3", me->weaponSlot() != 3);
}

}  // namespace tg::game
