// The input step: events applied in order, pointers handed to the interface, the named inputs
// worked out; and the static reads.
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

// A pad's axis counts as a held button past half way.
constexpr float AxisButtonThreshold = 0.5f;

// Zeroes a stick inside the dead zone and stretches the rest, so the output climbs from 0 with no
// jump at the zone's edge. With a zone of 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and -0.6 gives
// -0.5. Axis values arrive clamped to -1 to 1, so a zone of 1 returns 0 above and never reaches
// the division by zero.
float deadZoned(float v, float zone) {
    const float a = std::fabs(v);
    if (a <= zone) return 0.0f;
    return std::copysign(std::min(1.0f, (a - zone) / (1.0f - zone)), v);
}

// Null when the key is absent; unlike operator[], it never adds an entry. The result points into
// the map, so it lasts only as long as that entry. A string_view can search the string-keyed maps
// without building a string, because their comparators are transparent.
template <class Map, class Key>
auto* lookUp(Map& map, const Key& name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// ---- static reads ----

bool Input::getKey(KeyCode k) {
    // Each static read finds the system anew and falls back to an idle value without one, so
    // components need no check of their own.
    InputSystem* in = InputSystem::current();
    return in && in->held(k);
}
bool Input::getKeyDown(KeyCode k) {
    InputSystem* in = InputSystem::current();
    return in && in->down(k);
}
bool Input::getKeyUp(KeyCode k) {
    InputSystem* in = InputSystem::current();
    return in && in->up(k);
}
bool Input::getMouseButton(MouseButton b) {
    InputSystem* in = InputSystem::current();
    return in && in->mouseHeld(b);
}
bool Input::getMouseButtonDown(MouseButton b) {
    InputSystem* in = InputSystem::current();
    return in && in->mouseDown(b);
}
bool Input::getMouseButtonUp(MouseButton b) {
    InputSystem* in = InputSystem::current();
    return in && in->mouseUp(b);
}
Vec2 Input::mousePosition() {
    InputSystem* in = InputSystem::current();
    return in ? in->mousePosition() : Vec2(0.0f);
}
Vec2 Input::mouseDelta() {
    InputSystem* in = InputSystem::current();
    return in ? in->mouseDelta() : Vec2(0.0f);
}
Vec2 Input::mouseWheel() {
    InputSystem* in = InputSystem::current();
    return in ? in->mouseWheel() : Vec2(0.0f);
}
bool Input::getButton(std::string_view name) {
    InputSystem* in = InputSystem::current();
    return in && in->button(name);
}
bool Input::getButtonDown(std::string_view name) {
    InputSystem* in = InputSystem::current();
    return in && in->buttonDown(name);
}
bool Input::getButtonUp(std::string_view name) {
    InputSystem* in = InputSystem::current();
    return in && in->buttonUp(name);
}
float Input::getAxis(std::string_view name) {
    InputSystem* in = InputSystem::current();
    return in ? in->axis(name) : 0.0f;
}
float Input::mouseSensitivity() {
    InputSystem* in = InputSystem::current();
    return in ? in->mouseSensitivity() : InputBindings::DefaultMouseSensitivity;
}
void Input::setMouseSensitivity(float s) {
    // With no system running the value is dropped, not kept for a later one.
    if (InputSystem* in = InputSystem::current()) in->setMouseSensitivity(s);
}

// Controls has no table of its own: it answers to every name the bindings give, just as Input
// does.
bool Controls::button(std::string_view name) { return Input::getButton(name); }
bool Controls::buttonDown(std::string_view name) { return Input::getButtonDown(name); }
bool Controls::buttonUp(std::string_view name) { return Input::getButtonUp(name); }
float Controls::axis(std::string_view name) { return Input::getAxis(name); }

void Cursor::setVisible(bool on) {
    if (InputSystem* in = InputSystem::current()) in->setCursorVisible(on);
}
void Cursor::setLocked(bool on) {
    if (InputSystem* in = InputSystem::current()) in->setCursorLocked(on);
}
bool Cursor::visible() {
    InputSystem* in = InputSystem::current();
    // Without a system this matches a fresh InputSystem: the cursor is visible and, below, not
    // locked.
    return !in || in->cursorVisible();
}
bool Cursor::locked() {
    InputSystem* in = InputSystem::current();
    return in && in->cursorLocked();
}

// ---- the system ----

void InputSystem::Edge::set(bool v) {
    // Only a change from off to on counts as a press, so repeated "down" events for a held key do
    // nothing. A later "up" in the same step clears `on` but leaves `pressed`, which is how
    // settle() learns of a quick click.
    if (v && !on) pressed = true;
    on = v;
}

// `held` is left alone on purpose: the next settle() compares against it and still reports one
// "up" for a button that was held.
void InputSystem::Edge::drop() {
    on = false;
    pressed = false;
}

// Runs once a frame, after all events. A click that goes down and up within one step arrives with
// on = false and pressed = true: held and down become true now, and the next frame gives held =
// false, up = true. An up and a new down in one step leave a held button simply held, with neither
// edge.
void InputSystem::Edge::settle() {
    const bool was = held;
    held = on || pressed;
    down = !was && held;
    up = was && !held;
    pressed = false;
}

InputSystem::InputSystem(Engine& engine, InputBindings bindings)
    : engine_(engine), mousePosition_(UiSystem::DefaultScreenSize * 0.5f) {
    // Goes through setBindings so that the readings and the slots that point into them are built
    // in one place.
    setBindings(std::move(bindings));
}

InputSystem::~InputSystem() = default;

InputSystem* InputSystem::current() {
    Engine* e = Engine::current();
    return e ? e->get<InputSystem>() : nullptr;
}

// Starts every named reading from idle, so a button held across the change reads "down" again at
// the next evaluation. It also puts the sensitivity back to the bindings' figure, undoing any
// setMouseSensitivity. The slots point into buttons_ and axes_, so the maps must not be cleared
// without refilling the slots too.
void InputSystem::setBindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    sensitivity_ = bindings_.sensitivity();
    buttons_.clear();
    axes_.clear();
    for (const NamedButton& b : bindings_.buttons) buttons_[b.name] = {};
    for (const NamedAxis& a : bindings_.axes) axes_[a.name] = 0.0f;
    // The readings stay where they are until the bindings change again (a name bound twice
    // shares one).
    buttonSlots_.clear();
    axisSlots_.clear();
    // The find cannot miss, since the loops above added every name, and an unordered_map keeps its
    // elements in place when it grows.
    for (const NamedButton& b : bindings_.buttons) buttonSlots_.push_back(&buttons_.find(b.name)->second);
    for (const NamedAxis& a : bindings_.axes) axisSlots_.push_back(&axes_.find(a.name)->second);
    findScriptEntries();
}

// Caches, for each binding, the script entry of the same name or null, which spares evaluate() a
// string search per binding each frame. The pointers stay good because std::map does not move its
// entries.
void InputSystem::findScriptEntries() {
    // A script's entries are never taken away, so while there are as many as last time they are
    // the same ones, and each stays where it is.
    scriptButtonOf_.clear();
    scriptAxisOf_.clear();
    for (const NamedButton& b : bindings_.buttons) scriptButtonOf_.push_back(lookUp(scriptButtons_, b.name));
    for (const NamedAxis& a : bindings_.axes) scriptAxisOf_.push_back(lookUp(scriptAxes_, a.name));
    scriptButtonsFound_ = scriptButtons_.size();
    scriptAxesFound_ = scriptAxes_.size();
}

// Lets a caller ask whether a name exists without the error record that reading an unknown one
// leaves.
bool InputSystem::hasButton(std::string_view name) const { return buttons_.find(name) != buttons_.end(); }
bool InputSystem::hasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }

void InputSystem::queue(InputEvent event) { queued_.push_back(std::move(event)); }

// Feeds are not owned: one must be removed before it is destroyed. Adding the same feed twice
// keeps a single entry, so it is not asked twice a frame.
void InputSystem::addFeed(InputFeed* feed) {
    if (std::find(feeds_.begin(), feeds_.end(), feed) == feeds_.end()) feeds_.push_back(feed);
}

void InputSystem::removeFeed(InputFeed* feed) { std::erase(feeds_, feed); }

void InputSystem::setMouseSensitivity(float s) {
    // Zero is accepted and stops the mouse look. A negative, infinite or NaN value leaves the
    // former setting in force.
    if (!std::isfinite(s) || s < 0.0f) {
        Log::warn("input: a mouse sensitivity of " + std::to_string(s) + " is passed over");
        return;
    }
    sensitivity_ = s;
}

void InputSystem::setCursorVisible(bool on) {
    if (on == cursorVisible_) return;
    cursorVisible_ = on;
    Log::trace(std::string("cursor visible ") + (on ? "1" : "0"));
}

// Affects presses that come later, in pointerDown; a pointer already down stays with whoever holds
// it.
void InputSystem::setCursorLocked(bool on) {
    if (on == cursorLocked_) return;
    cursorLocked_ = on;
    Log::trace(std::string("cursor locked ") + (on ? "1" : "0"));
}

// The order matters: per-frame sums are cleared before events add to them, events are applied
// before the edges settle, and evaluate() comes last because it reads the settled edges.
void InputSystem::run(Phase) {
    // Last frame's axes are saved before new events overwrite them; sourceState compares the two
    // to spot a stick crossing the half-way mark.
    for (auto& [id, pad] : pads_) pad.lastAxes = pad.axes;
    mouseDelta_ = Vec2(0.0f);
    wheel_ = Vec2(0.0f);

    // Controls switched off or gone let go of what they held.
    std::erase_if(touchedControls_, [&](Handle h) {
        auto* c = dynamic_cast<OnScreenControls*>(Object::resolve(h));
        if (c && c->isActiveAndEnabled()) return false;
        if (c) c->releaseAll();
        // With its capture gone, a finger still on the screen is ignored by pointerMove and
        // pointerUp until it goes down again.
        std::erase_if(captures_, [&](auto& kv) { return kv.second.by == Capture::By::Controls && kv.second.controls == h; });
        return true;
    });

    // Walks a copy, so a feed may add or remove feeds during its call without upsetting the loop.
    // What the feeds queue here is applied in this same frame.
    for (InputFeed* feed : std::vector<InputFeed*>(feeds_)) feed->feedInput(*this);
    std::vector<InputEvent> events;
    // The queue is emptied before anything is applied, so an event queued by a handler waits for
    // the next frame and cannot disturb the loop.
    events.swap(queued_);
    for (const InputEvent& e : events) apply(e);
    for (Edge& e : keys_) e.settle();
    for (Edge& e : mouse_) e.settle();
    for (auto& [id, pad] : pads_)
        for (Edge& e : pad.buttons) e.settle();
    for (auto& [name, e] : scriptButtons_) e.settle();
    evaluate();
}

void InputSystem::apply(const InputEvent& event) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEvent>) {
                // None stands for no key, and Count is one past the end of keys_.
                if (e.key != KeyCode::None && e.key != KeyCode::Count) keys_[index(e.key)].set(e.down);
            } else if constexpr (std::is_same_v<E, MouseButtonEvent>) {
                mousePosition_ = e.at;
                const bool left = e.button == MouseButton::Left;
                if (left && e.down) {
                    // A left press goes to the interface first. If something there takes it,
                    // mouse_ never hears of it, so bindings on the left button stay idle.
                    pointerDown(MousePointer, e.at);
                    if (captures_[MousePointer].by != Capture::By::Nothing) return;
                } else if (left && !e.down && captures_.count(MousePointer)) {
                    // Read before pointerUp, which erases the capture.
                    const bool own = captures_[MousePointer].by == Capture::By::Nothing;
                    pointerUp(MousePointer, e.at);
                    if (!own) return;
                }
                mouse_[static_cast<int>(e.button)].set(e.down);
            } else if constexpr (std::is_same_v<E, MouseMotionEvent>) {
                mousePosition_ = e.at;
                // Only the on-screen controls take the motion away; a press held by the rest of
                // the interface still lets it count as look.
                auto it = captures_.find(MousePointer);
                // A drag on the on-screen controls is theirs, not the mouse's look.
                if (it != captures_.end() && it->second.by == Capture::By::Controls)
                    pointerMove(MousePointer, e.at);
                else
                    mouseDelta_ += e.delta;
            } else if constexpr (std::is_same_v<E, MouseWheelEvent>) {
                wheel_ += e.delta;
            } else if constexpr (std::is_same_v<E, TouchEvent>) {
                // Every phase other than Down and Move ends the touch.
                if (e.phase == TouchPhase::Down)
                    pointerDown(e.finger, e.at);
                else if (e.phase == TouchPhase::Move)
                    pointerMove(e.finger, e.at);
                else
                    pointerUp(e.finger, e.at);
            } else if constexpr (std::is_same_v<E, PadButtonEvent>) {
                // A pad gets its entry with its first event.
                pads_[e.pad].buttons[static_cast<int>(e.button)].set(e.down);
            } else if constexpr (std::is_same_v<E, PadAxisEvent>) {
                pads_[e.pad].axes[static_cast<int>(e.axis)] = std::clamp(e.value, -1.0f, 1.0f);
            } else if constexpr (std::is_same_v<E, PadRemovedEvent>) {
                // The entry stays after removal, so that settle() can still report "up" for the
                // buttons that were held.
                if (auto* pad = lookUp(pads_, e.pad)) {
                    for (Edge& b : pad->buttons) b.drop();
                    pad->axes = {};
                }
            } else if constexpr (std::is_same_v<E, FocusLostEvent>) {
                letGo();
            } else if constexpr (std::is_same_v<E, ControlEvent>) {
                // A name's first use adds an entry, which evaluate() notices by the changed count.
                scriptButtons_[e.name].set(e.down);
            } else if constexpr (std::is_same_v<E, AxisEvent>) {
                // The value stays in force on every later frame until the script sets another.
                scriptAxes_[e.name] = e.value;
            }
        },
        event);
}

// Runs at its place in the queue, so events after it still count. Script buttons and axes are left
// as they are, since they belong to no device.
void InputSystem::letGo() {
    // Switching away drops everything, presses of this frame too: nothing reads held after it.
    for (Edge& k : keys_) k.drop();
    for (Edge& m : mouse_) m.drop();
    for (auto& [id, pad] : pads_) {
        for (Edge& b : pad.buttons) b.drop();
        pad.axes = {};
    }
    // Pointers are dropped, not lifted: a press on the interface clicks nothing.
    for (auto& [id, c] : captures_)
        if (OnScreenControls* controls = capturedControls(c)) controls->releaseAll();
    captures_.clear();
    if (interfacePointer_) {
        interfacePointer_.reset();
        if (UiSystem* ui = UiSystem::current()) ui->pointerUp(Vec2(-1.0f));
    }
}

// Decides who owns the pointer until it comes up. The capture is recorded even when nothing is
// hit, with By::Nothing, which is how the matching mouse "up" is known to be the game's.
void InputSystem::pointerDown(PointerId id, Vec2 at) {
    // A pointer that is already down (a lost "up") is let go first.
    if (captures_.count(id)) pointerUp(id, at);
    Capture& c = captures_[id];
    UiSystem* ui = UiSystem::current();
    // A locked cursor points at nothing: its button is the game's alone.
    if (!ui || (id == MousePointer && cursorLocked_)) return;
    GameObject* part = Ui::pointerTargetAt(at);
    if (!part) return;
    // Asked before the general case, because the on-screen controls are themselves parts of the
    // interface and would otherwise be treated as an ordinary press.
    if (OnScreenControls* controls = OnScreenControls::owning(*part)) {
        c.by = Capture::By::Controls;
        // A handle, not a pointer: the controls may be destroyed while the finger is down, and
        // each use resolves it again.
        c.controls = controls->handle();
        // Listed once however many fingers are on it. The entry outlives the finger, so evaluate()
        // still reads a tap that already ended.
        if (std::find(touchedControls_.begin(), touchedControls_.end(), c.controls) == touchedControls_.end())
            touchedControls_.push_back(c.controls);
        controls->pointerDown(id, at, *part);
        return;
    }
    c.by = Capture::By::Interface;
    // The interface shows one press at a time: a second finger on it is only swallowed.
    if (!interfacePointer_) {
        interfacePointer_ = id;
        ui->pointerDown(at);
    }
}

void InputSystem::pointerMove(PointerId id, Vec2 at) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return;
    if (OnScreenControls* c = capturedControls(it->second)) c->pointerMove(id, at);
}

void InputSystem::pointerUp(PointerId id, Vec2 at) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return;
    // Copied, because the erase destroys the entry. Erasing first means the pointer no longer
    // counts as captured while the handlers run.
    const Capture c = it->second;
    captures_.erase(it);
    if (OnScreenControls* controls = capturedControls(c)) controls->pointerUp(id, at);
    // Lifting a swallowed second finger ends only its own capture. If the first finger lifts while
    // the second stays, the second does not take over; the next new press does.
    if (c.by == Capture::By::Interface && interfacePointer_ == id) {
        interfacePointer_.reset();
        if (UiSystem* ui = UiSystem::current()) ui->pointerUp(at);
    }
}

// Null as well for controls that are gone or switched off, so callers need only one test.
OnScreenControls* InputSystem::capturedControls(const Capture& c) const {
    if (c.by != Capture::By::Controls) return nullptr;
    auto* controls = dynamic_cast<OnScreenControls*>(Object::resolve(c.controls));
    return controls && controls->isActiveAndEnabled() ? controls : nullptr;
}

// Adds to `held` and `pressed` and never clears them, so one pair can be passed through all
// sources of a binding; the caller starts both at false.
void InputSystem::sourceState(const BindingSource& s, bool& held, bool& pressed) const {
    switch (s.kind) {
        case BindingSource::Kind::Key: {
            const Edge& e = keys_[s.code];
            held = held || e.held;
            pressed = pressed || e.down;
            break;
        }
        case BindingSource::Kind::MouseButton: {
            const Edge& e = mouse_[s.code];
            held = held || e.held;
            pressed = pressed || e.down;
            break;
        }
        case BindingSource::Kind::PadButton:
            // Any pad will do: the pads are not told apart by the bindings.
            for (const auto& [id, pad] : pads_) {
                held = held || pad.buttons[s.code].held;
                pressed = pressed || pad.buttons[s.code].down;
            }
            break;
        case BindingSource::Kind::PadAxis:
            for (const auto& [id, pad] : pads_) {
                // Takes the raw value, without the dead zone, and only the positive side: -0.9 is
                // not held. Going from 0.4 to 0.7 is a press; from 0.6 to 0.7 is merely held.
                const bool now = pad.axes[s.code] > AxisButtonThreshold;
                held = held || now;
                pressed = pressed || (now && pad.lastAxes[s.code] <= AxisButtonThreshold);
            }
            break;
        case BindingSource::Kind::MouseAxis: break;
    }
}

// For a delta axis, a key or stick is a rate, so it is multiplied by the frame's real time: held
// through a 0.02 s frame it gives 0.02, and 1 over a second at any frame rate. Mouse motion and
// the wheel are already amounts per frame and are not scaled by time.
float InputSystem::analog(const BindingSource& s, bool delta) const {
    const float perSecond = delta ? static_cast<float>(engine_.clock().realDelta) : 1.0f;
    switch (s.kind) {
        case BindingSource::Kind::MouseAxis:
            switch (static_cast<MouseAxis>(s.code)) {
                case MouseAxis::X: return mouseDelta_.x * sensitivity_;
                case MouseAxis::Y: return mouseDelta_.y * sensitivity_;
                case MouseAxis::Wheel: return wheel_.y;
            }
            return 0.0f;
        case BindingSource::Kind::PadAxis: {
            float best = 0.0f;
            // The pad pushed furthest wins, so an idle pad cannot hold back the one in use.
            for (const auto& [id, pad] : pads_) {
                const float v = deadZoned(pad.axes[s.code], bindings_.stickDeadZone());
                if (std::fabs(v) > std::fabs(best)) best = v;
            }
            return best * perSecond;
        }
        default: {
            // `held` is enough: settle() already marks a key tapped within one step as held for
            // that frame.
            bool held = false, pressed = false;
            sourceState(s, held, pressed);
            return (held ? 1.0f : 0.0f) * perSecond;
        }
    }
}

// Folds every source of each binding into one reading. Needs settled edges, and should run once a
// frame: a second run would see its own result as the previous frame and lose the "down".
void InputSystem::evaluate() {
    // Resolved afresh, since the events just applied may have added controls or switched some off.
    std::vector<OnScreenControls*> controls;
    for (Handle h : touchedControls_)
        if (auto* c = dynamic_cast<OnScreenControls*>(Object::resolve(h)); c && c->isActiveAndEnabled())
            controls.push_back(c);

    // Comparing counts is enough, because script entries are only ever added.
    if (scriptButtons_.size() != scriptButtonsFound_ || scriptAxes_.size() != scriptAxesFound_) findScriptEntries();
    for (std::size_t i = 0; i < bindings_.buttons.size(); ++i) {
        const NamedButton& b = bindings_.buttons[i];
        bool held = false, pressed = false;
        for (const BindingSource& s : b.sources) sourceState(s, held, pressed);
        if (const Edge* e = scriptButtonOf_[i]) {
            held = held || e->held;
            pressed = pressed || e->down;
        }
        for (OnScreenControls* c : controls) {
            held = held || c->buttonHeld(b.name);
            pressed = pressed || c->buttonPressed(b.name);
        }
        ButtonResult& r = *buttonSlots_[i];
        // Edges come from the combined state, not from single sources: pressing a second key bound
        // to the same name while the first is held gives no new "down".
        const bool was = r.held;
        // A press of this frame holds the button all frame, though its finger already came up:
        // down and held now, up the next frame.
        held = held || pressed;
        r.down = !was && held;
        r.up = was && !held;
        r.held = held;
    }

    for (std::size_t i = 0; i < bindings_.axes.size(); ++i) {
        const NamedAxis& a = bindings_.axes[i];
        float value = 0.0f;
        // Delta axes add up their sources, so mouse and stick can turn the view together. Others
        // keep the strongest: -1 from a key beats 0.4 from a stick, and on equal strength the
        // earlier source stays. Only these others are clamped at the end.
        auto take = [&](float v) {
            if (a.delta)
                value += v;
            else if (std::fabs(v) > std::fabs(value))
                value = v;
        };
        for (const AxisBinding& s : a.sources) {
            if (s.source) {
                // Scaled before the comparison, so a source's scale also decides whether it wins.
                take(analog(*s.source, a.delta) * s.scale);
            } else {
                // A pair of opposite inputs: both held give 1 - 1 = 0, and a missing side counts
                // as 0.
                const float pos = s.positive ? analog(*s.positive, a.delta) : 0.0f;
                const float neg = s.negative ? analog(*s.negative, a.delta) : 0.0f;
                take((pos - neg) * s.scale);
            }
        }
        // Taken as given, without frame time: on a delta axis the script's value is added in full
        // every frame.
        if (const float* v = scriptAxisOf_[i]) take(*v);
        for (OnScreenControls* c : controls)
            if (auto v = c->axis(a.name)) take(*v);
        *axisSlots_[i] = a.delta ? value : std::clamp(value, -1.0f, 1.0f);
    }
}

void InputSystem::warnUnknown(std::string_view kind, std::string_view name) const {
    // Keeps a read repeated every frame from flooding the log. Buttons and axes share the set, so
    // a name is reported once in all, and new bindings do not clear it.
    if (warned_.count(name)) return;
    warned_.emplace(name);
    Log::error("input: no " + std::string(kind) + " named \"" + std::string(name) + "\" in the bindings");
}

bool InputSystem::button(std::string_view name) const {
    // Reads the result of the last evaluate(), so all callers in a frame agree.
    if (const ButtonResult* r = lookUp(buttons_, name)) return r->held;
    warnUnknown("button", name);
    return false;
}

bool InputSystem::buttonDown(std::string_view name) const {
    if (const ButtonResult* r = lookUp(buttons_, name)) return r->down;
    warnUnknown("button", name);
    return false;
}

bool InputSystem::buttonUp(std::string_view name) const {
    if (const ButtonResult* r = lookUp(buttons_, name)) return r->up;
    warnUnknown("button", name);
    return false;
}

float InputSystem::axis(std::string_view name) const {
    if (const float* v = lookUp(axes_, name)) return *v;
    warnUnknown("axis", name);
    return 0.0f;
}

}  // namespace tg
