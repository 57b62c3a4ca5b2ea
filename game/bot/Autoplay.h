// Autoplay: a bot that plays the soldier as a player would, through the control set alone. Every
// frame, before the controls are worked out, it hands the input system the buttons and axes a
// player's hands would: the look axes to turn the camera onto the nearest enemy it can see, the
// stick to go towards the nearest enemy (or the next checkpoint) when none is in reach, "F" while
// the crosshair is on an enemy, and a jump when it is stuck. It reads the scene only to choose
// where to look and go, and never calls an operation of the game.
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
    float fightDistance = 12.0f;
    // The aim error below which it fires, in degrees.
    float fireCone = 2.5f;

private:
    void button(InputSystem& input, const std::string& name, bool down);
    void axis(InputSystem& input, const std::string& name, float value);
    void releaseAll(InputSystem& input);

    struct Candidate {
        float distance;
        Ref<GameObject> enemy;
    };
    Engine& engine_;
    std::vector<Candidate> candidates_;
    InputSystem* feeding_ = nullptr;
    std::map<std::string, bool> held_;
    std::map<std::string, float> axes_;
    Vec3 lastPosition_{0.0f};
    float stuckFor_ = 0.0f;
    bool jumped_ = false;
};

}  // namespace tg::game
