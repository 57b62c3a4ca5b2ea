// Input: keys as components read them, sampled once a frame. Sources (the window's keyboard, a
// scenario script) queue key changes; the frame's input step applies them, so a key pressed
// between two frames reads as "down" for exactly one frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace tg {

enum class KeyCode {
    None,
    Escape, Return, Space, Backspace, Tab,
    Up, Down, Left, Right,
    LeftShift, LeftControl,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Count
};

std::optional<KeyCode> keyFromName(std::string_view name);
const char* keyName(KeyCode key);

class Input {
public:
    static bool getKey(KeyCode key);      // held
    static bool getKeyDown(KeyCode key);  // went down this frame
    static bool getKeyUp(KeyCode key);    // went up this frame
};

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;
    static InputSystem* current();

    void queueKey(KeyCode key, bool down);
    PhaseSet phases() const override { return Phase::Input; }
    void run(Phase phase) override;

    bool held(KeyCode k) const { return held_[static_cast<int>(k)]; }
    bool down(KeyCode k) const { return down_[static_cast<int>(k)]; }
    bool up(KeyCode k) const { return up_[static_cast<int>(k)]; }

private:
    Engine& engine_;
    std::vector<std::pair<KeyCode, bool>> queued_;
    bool held_[static_cast<int>(KeyCode::Count)] = {};
    bool down_[static_cast<int>(KeyCode::Count)] = {};
    bool up_[static_cast<int>(KeyCode::Count)] = {};
};

}  // namespace tg
