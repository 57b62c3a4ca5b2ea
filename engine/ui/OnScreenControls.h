// OnScreenControls: the touch screen's stick, look pad and buttons, an element a heads-up display
// places (stretch its UiRect over the canvas). It builds its parts as child objects the first time
// it is enabled (a copy keeps its own), so the interface draws them as it draws any image and text:
//
//   LookPad      an area (lookPadMin to lookPadMax, fractions of the controls' rect) where a drag
//                turns the view: axes "MX" and "MY", the drag this frame in canvas units times
//                lookSensitivity, y up
//   Stick/Knob   a round pad of stickRadius at stickPosition (from the lower left corner) whose
//                knob follows the finger: axes "H" and "V", -1 to 1, y up
//   Button NAME  one square for each entry of `buttons`, held while a pointer holds it (a finger
//                that slides off still holds it until it lifts)
//
// The parts come in that order, so the buttons lie over the look pad. Every part catches the
// pointer, as a panel does: put buttons the player must reach over the pad after the controls in
// the scene, or keep them out of the pad's area.
//
// The input step hands it the pointers that go down on its parts (touches, and the mouse while
// the cursor is free); it answers with what it holds. It knows nothing of the bindings: the input
// system adds its buttons and axes to the control set's names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace tg {

struct OnScreenButton {
    std::string name;       // the control-set button it holds: "F", "Jump"...
    std::string label;      // shown on it; empty: the name
    Vec2 anchor{1.0f, 0.0f};  // the point of the controls' rect it is placed from (fractions)
    Vec2 position{0.0f};    // of its centre from that point, canvas units
    float size = 96.0f;     // its side
    static void describe(RecordSchema<OnScreenButton>& s);
};

class OnScreenControls : public Component {
    TG_COMPONENT(OnScreenControls)
public:
    OnScreenControls();

    Vec2 stickPosition{210.0f, 200.0f};
    float stickRadius = 120.0f;
    std::string horizontalAxis = "H";
    std::string verticalAxis = "V";
    Vec2 lookPadMin{0.45f, 0.0f};
    Vec2 lookPadMax{1.0f, 0.8f};
    float lookSensitivity = 0.1f;
    std::string lookHorizontalAxis = "MX";
    std::string lookVerticalAxis = "MY";
    std::vector<OnScreenButton> buttons;  // the full control set unless the scene says otherwise
    Color color{1.0f, 1.0f, 1.0f, 0.3f};
    Color pressedColor{1.0f, 1.0f, 1.0f, 0.65f};
    Color labelColor{1.0f, 1.0f, 1.0f, 0.9f};
    Color lookPadColor{1.0f, 1.0f, 1.0f, 0.0f};

    static std::vector<OnScreenButton> defaultButtons();

    void onEnable() override;
    void onLateUpdate() override;
    void onDisable() override;

    // ---- from the input step ----
    // The controls `part` (an object the pointer caught) belongs to, or nullptr.
    static OnScreenControls* owning(GameObject& part);
    void pointerDown(std::int64_t pointer, Vec2 screenPoint, GameObject& part);
    void pointerMove(std::int64_t pointer, Vec2 screenPoint);
    void pointerUp(std::int64_t pointer, Vec2 screenPoint);
    void releaseAll();

    // ---- what it holds this frame ----
    bool buttonHeld(std::string_view name) const;
    bool buttonPressed(std::string_view name) const;  // went down this frame
    // The value of an axis it feeds; none for other names.
    std::optional<float> axis(std::string_view name) const;
    Vec2 stick() const { return stick_; }
    bool holds(std::int64_t pointer) const;

    // (Re)builds and lays out the parts from the fields; done on enable.
    void layOut();
    void validate(std::vector<std::string>& faults) const;

private:
    enum class PartKind { LookPad, Stick, Button };
    struct Part {
        Handle object;
        PartKind kind;
        int button = -1;
    };
    struct Hold {
        std::vector<std::int64_t> pointers;
        std::uint64_t pressedFrame = 0;
    };

    std::uint64_t frameNow() const;
    GameObject& part(const std::string& name, GameObject& parent);
    void moveStick(Vec2 screenPoint);

    std::vector<Part> parts_;
    std::vector<Hold> holds_;
    Handle stickPart_, knobPart_;
    std::optional<std::int64_t> stickPointer_;
    Vec2 stick_{0.0f};
    std::optional<std::int64_t> lookPointer_;
    Vec2 lookLast_{0.0f};
    Vec2 lookDelta_{0.0f};
    std::uint64_t lookFrame_ = 0;
};

}  // namespace tg
