// InputBindings: the named buttons and axes the game reads, and what feeds each, as
// content/input.json describes them (a player may edit it, and may keep changes of their own in a
// file of the same form in their config folder, which replaces entries by name):
//
//   {"mouseSensitivity": 0.1,          // look units per pixel of mouse motion
//    "deadZone": 0.2,                  // of a pad's sticks and triggers
//    "buttons": {"Jump": ["key:Space", "pad:A"], "F": ["mouse:Left", "pad:RightTrigger"]},
//    "axes": {
//      "H":  {"sources": [{"negative": "key:A", "positive": "key:D"}, "pad:LeftX"]},
//      "MX": {"delta": true, "sources": ["mouse:X", {"source": "pad:RightX", "scale": 40}]}}}
//
// Sources: "key:NAME" (a key of KeyCode's names, "Space", "A", "1"...), "mouse:Left|Right|Middle",
// "mouse:X|Y|Wheel", "pad:BUTTON" (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick,
// LeftShoulder, RightShoulder, DPadUp, DPadDown, DPadLeft, DPadRight) and "pad:AXIS" (LeftX, LeftY,
// RightX, RightY, LeftTrigger, RightTrigger). A button may be fed by a pad axis: held past half way.
//
// An axis is a stick (the default: -1 to 1, the source farthest from rest wins) or, with "delta",
// a look delta for this frame (sources add up, no limit): mouse motion times the sensitivity, and
// for a pad's stick or a pair of keys, their value per second of real time. "scale" multiplies a
// source (-1 turns it round). Mouse y and pad sticks' y run down the screen, as the devices report.
//
// Every named input also answers to the on-screen controls and to a script's `control` and `axis`
// lines of its name, on top of what the file binds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace tg {

class Value;

enum class MouseAxis { X, Y, Wheel };

// One device part a named input reads.
struct BindingSource {
    enum class Kind { Key, MouseButton, MouseAxis, PadButton, PadAxis };
    Kind kind = Kind::Key;
    int code = 0;  // a KeyCode, MouseButton, MouseAxis, PadButton or PadAxis

    bool isButton() const { return kind == Kind::Key || kind == Kind::MouseButton || kind == Kind::PadButton; }
    std::string name() const;  // "key:Space"
    static std::optional<BindingSource> parse(std::string_view text);
};

struct AxisBinding {
    // A single analog source, or a pair of buttons (positive minus negative).
    std::optional<BindingSource> source;
    std::optional<BindingSource> negative;
    std::optional<BindingSource> positive;
    float scale = 1.0f;
};

struct NamedButton {
    std::string name;
    std::vector<BindingSource> sources;
};

struct NamedAxis {
    std::string name;
    bool delta = false;
    std::vector<AxisBinding> sources;
};

struct InputBindings {
    static constexpr float DefaultMouseSensitivity = 0.1f;
    static constexpr float DefaultDeadZone = 0.2f;

    std::optional<float> mouseSensitivity;
    std::optional<float> deadZone;
    std::vector<NamedButton> buttons;
    std::vector<NamedAxis> axes;

    float sensitivity() const { return mouseSensitivity.value_or(DefaultMouseSensitivity); }
    float stickDeadZone() const { return deadZone.value_or(DefaultDeadZone); }
    const NamedButton* button(std::string_view name) const;
    const NamedAxis* axis(std::string_view name) const;

    // Each fault goes to `errors` as "FILE: PLACE: what is wrong"; what is sound is kept.
    static InputBindings parse(const Value& doc, const std::string& file, std::vector<std::string>& errors);
    // A file that is not there gives no bindings and, unless `optional`, a fault.
    static InputBindings read(const std::string& path, bool optional, std::vector<std::string>& errors);
    // The build's file (its faults are `errors`) with a player's file laid over it, when there is
    // one (its faults are `warnings`: the entries at fault are passed over, the rest kept).
    static InputBindings load(const std::string& buildFile, const std::string& playerFile,
                              std::vector<std::string>& errors, std::vector<std::string>& warnings);
    // The other's settings and entries replace these, name by name; new names are added. A name
    // that would turn a button into an axis (or back) is passed over, with a fault in `errors`.
    void overrideWith(const InputBindings& other, const std::string& file, std::vector<std::string>& errors);
};

// Where a player's own bindings live: $XDG_CONFIG_HOME/townguard/input.json, or under ~/.config.
std::string userBindingsPath();

}  // namespace tg
