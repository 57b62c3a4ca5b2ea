// InputEvent: one thing a device or a script did, as the input system queues it until the frame's
// input step applies it. The window turns the desktop's events into these; a scenario script makes
// the same ones, so a window run and a scripted run take one path through the frame.
//
// Screen points are pixels of the drawing surface from its top left corner, y down, as the
// interface takes them. Mouse motion carries the pointer's new place and how far it moved (in
// relative mode, with the cursor locked, only the latter means anything).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Transform.h"

namespace tg {

enum class KeyCode {
    None,
    Escape, Return, Space, Backspace, Tab,
    Up, Down, Left, Right,
    LeftShift, LeftControl, LeftAlt, RightShift, RightControl, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Count
};

std::optional<KeyCode> keyFromName(std::string_view name);
const char* keyName(KeyCode key);

enum class MouseButton { Left, Right, Middle, Count };

std::optional<MouseButton> mouseButtonFromName(std::string_view name);  // "Left", "Right", "Middle"
const char* mouseButtonName(MouseButton button);

// A game pad's buttons and axes, laid out as SDL's game controller names them (an Xbox layout:
// A at the bottom of the four face buttons).
enum class PadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight, Count
};
// Sticks run -1 to 1 (y down, as SDL reports them); triggers 0 to 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

std::optional<PadButton> padButtonFromName(std::string_view name);
std::optional<PadAxis> padAxisFromName(std::string_view name);
const char* padButtonName(PadButton button);
const char* padAxisName(PadAxis axis);

// Which pointer: the mouse, or a finger by the number the device gave it.
using PointerId = std::int64_t;
constexpr PointerId MousePointer = -1;

enum class TouchPhase { Down, Move, Up };

struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = false;
};
struct MouseButtonEvent {
    MouseButton button = MouseButton::Left;
    bool down = false;
    Vec2 at{0.0f};
};
struct MouseMotionEvent {
    Vec2 at{0.0f};
    Vec2 delta{0.0f};
};
struct MouseWheelEvent {
    Vec2 delta{0.0f};  // y up: away from the player
};
struct TouchEvent {
    PointerId finger = 0;
    TouchPhase phase = TouchPhase::Down;
    Vec2 at{0.0f};
};
struct PadButtonEvent {
    int pad = 0;
    PadButton button = PadButton::A;
    bool down = false;
};
struct PadAxisEvent {
    int pad = 0;
    PadAxis axis = PadAxis::LeftX;
    float value = 0.0f;
};
// A pad went away: whatever it held is let go.
struct PadRemovedEvent {
    int pad = 0;
};
// The window lost the keyboard and mouse (the player switched away): whatever keys, buttons and
// pointers held is let go, and a press on the interface clicks nothing.
struct FocusLostEvent {};
// A script's hand on the control set: a named button held or let go, a named axis set.
struct ControlEvent {
    std::string name;
    bool down = false;
};
struct AxisEvent {
    std::string name;
    float value = 0.0f;
};

using InputEvent = std::variant<KeyEvent, MouseButtonEvent, MouseMotionEvent, MouseWheelEvent, TouchEvent,
                                PadButtonEvent, PadAxisEvent, PadRemovedEvent, FocusLostEvent, ControlEvent,
                                AxisEvent>;

}  // namespace tg
