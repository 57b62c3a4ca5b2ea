// Autoplay: a bot that plays the soldier as a player would, through the control set alone. Every
// frame, before the controls are worked out, it hands the input system the buttons and axes a
// player's hands would. It reads the scene only to choose where to look and go:
//   - the nearest enemy it can see is shot at ("F" while the crosshair is on him), closing in when
//     he is far and standing still to shoot when near;
//   - a mission object to destroy, or a gas tank near the way, is shot down like an enemy;
//   - hurt, with no enemy in sight, it goes for the nearest power-up in reach;
//   - with nothing in sight it goes towards the nearest enemy, mission object or checkpoint of
//     the step under way, and on a survival level with nobody left it waits where it stands;
//   - it holds its fire while a civilian stands in the line of fire, and jumps when it is stuck.
// It never calls an operation of the game. A traced run (--trace) logs, once a second, where it is
// and what it is shooting at or going to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace tg::game {

class Autoplay : public EngineSystem, public InputFeed {
public:
    explicit Autoplay(Engine& engine);
    ~Autoplay() override;
    PhaseSet phases() const override { return {}; }
    void feedInput(InputSystem& input) override;

    // How close the bot closes in before it stops to fight, in metres.
    float fightDistance = 18.0f;
    // The aim error below which it fires, in degrees.
    float fireCone = 2.5f;
    // Below this share of its health it goes for a power-up within `pickupReach` metres.
    float hurtBelow = 0.55f;
    float pickupReach = 45.0f;
    // Gas tanks nearer than this are shot at when nothing else is in sight.
    float explosiveReach = 30.0f;

private:
    void button(InputSystem& input, const std::string& name, bool down);
    void axis(InputSystem& input, const std::string& name, float value);
    void releaseAll(InputSystem& input);

    struct Candidate {
        float distance;
        Ref<GameObject> target;
        Vec3 aim;  // the point to shoot at
    };
    Engine& engine_;
    std::vector<Candidate> candidates_;
    std::vector<std::size_t> order_;  // indices into candidates_, nearest first
    InputSystem* feeding_ = nullptr;
    std::map<std::string, bool> held_;
    std::map<std::string, float> axes_;
    Vec3 lastPosition_{0.0f};
    float stuckFor_ = 0.0f;
    bool jumped_ = false;
    float sinceJump_ = 10.0f;
    float detourFor_ = 0.0f;
    bool detourSide_ = false;
    Vec3 detourWay_{0.0f};
    Ref<GameObject> headingTo_;  // the power-up it goes for, and for how long
    float headingFor_ = 0.0f;
    Ref<GameObject> givenUp_;  // the power-up it gave up on
    float reportIn_ = 0.0f;    // until the next traced line of what it is about
    Ref<GameObject> shootingAt_;  // the target in sight, its health, and how long that held
    float shootingHealth_ = -1.0f;
    float unhurtFor_ = 0.0f;
    float closingIn_ = 0.0f;  // left of a walk up to a target its shots do not reach
};

}  // namespace tg::game
