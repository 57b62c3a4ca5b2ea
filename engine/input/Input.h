// Input: what the player's hands did, as components read it, sampled once a frame.
//
// Devices and scripts queue events (InputEvent); the frame's input step hands the queue over in
// the order things happened: keys, mouse buttons and motion, the wheel, touches, pads, and a
// script's control-set lines. A pointer that goes down on the interface (a button, a panel, the
// on-screen controls) belongs to it until it comes up, and does not reach the game's bindings; one
// that goes down elsewhere is the mouse's own (the left button firing, say). With the cursor
// locked, the mouse never points at the interface.
//
// After the events, every named button and axis of the bindings (InputBindings) is worked out
// once, so every component reads the same values all frame. A button that went down during the
// frame's input step reads as held for the whole frame, even if it came up again before the step
// (a quick click at a low frame rate): it reads "down" and held that frame, and "up" the next.
//
// Game code reads the named inputs through Controls (the on-screen control set's names) or
// Input::getButton/getAxis (the same table, by any name the bindings give), the raw keys through
// Input::getKey, and shows, hides or locks the system cursor through Cursor.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Controls.h"
#include "engine/input/Cursor.h"
#include "engine/input/InputBindings.h"
#include "engine/input/InputEvent.h"

namespace tg {

class InputSystem;
class OnScreenControls;

class Input {
public:
    static bool getKey(KeyCode key);      // held
    static bool getKeyDown(KeyCode key);  // went down this frame
    static bool getKeyUp(KeyCode key);    // went up this frame

    // The mouse's own buttons: not while they hold something of the interface.
    static bool getMouseButton(MouseButton button);
    static bool getMouseButtonDown(MouseButton button);
    static bool getMouseButtonUp(MouseButton button);
    // Where the pointer is (screen pixels) and how far it moved this frame (pixels, y down).
    static Vec2 mousePosition();
    static Vec2 mouseDelta();
    static Vec2 mouseWheel();

    // Named inputs of the bindings, the control set's among them.
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static float getAxis(std::string_view name);

    // Look units per pixel of mouse motion (the bindings' mouseSensitivity until changed).
    static float mouseSensitivity();
    static void setMouseSensitivity(float sensitivity);
};

// What hands events to the input system at the start of its turn in the Input phase: after the
// Events phase (a script's actions, which may put a device's events in the window's queue) and
// before the events are applied. The window is one, with the desktop's events.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    virtual void feedInput(InputSystem& input) = 0;
};

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(Engine& engine, InputBindings bindings = {});
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    static InputSystem* current();

    void setBindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }
    bool hasButton(std::string_view name) const;
    bool hasAxis(std::string_view name) const;

    void queue(InputEvent event);
    void queueKey(KeyCode key, bool down) { queue(KeyEvent{key, down}); }
    void addFeed(InputFeed* feed);
    void removeFeed(InputFeed* feed);
    PhaseSet phases() const override { return Phase::Input; }
    void run(Phase phase) override;

    bool held(KeyCode k) const { return keys_[index(k)].held; }
    bool down(KeyCode k) const { return keys_[index(k)].down; }
    bool up(KeyCode k) const { return keys_[index(k)].up; }
    bool mouseHeld(MouseButton b) const { return mouse_[static_cast<int>(b)].held; }
    bool mouseDown(MouseButton b) const { return mouse_[static_cast<int>(b)].down; }
    bool mouseUp(MouseButton b) const { return mouse_[static_cast<int>(b)].up; }
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    Vec2 mouseWheel() const { return wheel_; }

    // Named inputs; an unknown name reads as idle, with one error record the first time.
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    float axis(std::string_view name) const;

    float mouseSensitivity() const { return sensitivity_; }
    void setMouseSensitivity(float sensitivity);

    // The system cursor as the game wants it; the window shows it so (traced as "cursor ...").
    bool cursorVisible() const { return cursorVisible_; }
    bool cursorLocked() const { return cursorLocked_; }
    void setCursorVisible(bool on);
    void setCursorLocked(bool on);

    // Pointers held by the interface or the on-screen controls right now.
    std::size_t capturedPointers() const { return captures_.size(); }

private:
    // A button as components read it (held, down, up) and as the device has it now (on).
    struct Edge {
        bool held = false;
        bool down = false;     // went down this frame
        bool up = false;       // went up this frame
        bool on = false;       // the device's state after the events so far
        bool pressed = false;  // went down during this frame's input step
        void set(bool v);
        void drop();    // let go without a press that counts
        void settle();  // the frame's reading from what the step did
    };
    struct Pad {
        std::array<Edge, static_cast<int>(PadButton::Count)> buttons{};
        std::array<float, static_cast<int>(PadAxis::Count)> axes{};
        std::array<float, static_cast<int>(PadAxis::Count)> lastAxes{};
    };
    // Who holds a pointer that went down: the interface, the on-screen controls, or nothing of
    // the interface (the mouse's own button).
    struct Capture {
        enum class By { Interface, Controls, Nothing } by = By::Nothing;
        Handle controls;
    };
    struct ButtonResult {
        bool held = false, down = false, up = false;
    };

    static int index(KeyCode k) { return static_cast<int>(k); }
    void apply(const InputEvent& event);
    void letGo();
    void pointerDown(PointerId id, Vec2 at);
    void pointerMove(PointerId id, Vec2 at);
    void pointerUp(PointerId id, Vec2 at);
    OnScreenControls* capturedControls(const Capture& c) const;
    void evaluate();
    void findScriptEntries();
    void sourceState(const BindingSource& s, bool& held, bool& pressed) const;
    float analog(const BindingSource& s, bool delta) const;
    void warnUnknown(std::string_view kind, std::string_view name) const;

    Engine& engine_;
    InputBindings bindings_;
    float sensitivity_ = InputBindings::DefaultMouseSensitivity;
    std::vector<InputEvent> queued_;
    std::vector<InputFeed*> feeds_;

    std::array<Edge, static_cast<int>(KeyCode::Count)> keys_{};
    std::array<Edge, static_cast<int>(MouseButton::Count)> mouse_{};
    Vec2 mousePosition_{0.0f};
    Vec2 mouseDelta_{0.0f};
    Vec2 wheel_{0.0f};
    std::map<int, Pad> pads_;
    std::map<std::string, Edge, std::less<>> scriptButtons_;
    std::map<std::string, float, std::less<>> scriptAxes_;
    std::map<PointerId, Capture> captures_;
    std::optional<PointerId> interfacePointer_;  // the one pointer whose press the interface shows
    std::vector<Handle> touchedControls_;        // on-screen controls that hold or held a pointer

    // The named inputs' readings, asked by name many times a frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, ButtonResult, NameHash, std::equal_to<>> buttons_;
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> axes_;
    // Where each binding's reading lives, side by side with bindings_.buttons and bindings_.axes.
    std::vector<ButtonResult*> buttonSlots_;
    std::vector<float*> axisSlots_;
    // Each binding's entry of a script's `control` and `axis` lines (null: none yet), side by side
    // likewise; found again whenever a script names an input it had not named before.
    std::vector<const Edge*> scriptButtonOf_;
    std::vector<const float*> scriptAxisOf_;
    std::size_t scriptButtonsFound_ = 0, scriptAxesFound_ = 0;  // entries there were then
    mutable std::set<std::string, std::less<>> warned_;

    bool cursorVisible_ = true;
    bool cursorLocked_ = false;
};

}  // namespace tg
