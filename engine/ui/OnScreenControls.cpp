// The on-screen controls: their parts, the pointers they hold, and what that makes of the
// control set.
#include "engine/ui/OnScreenControls.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace tg {
namespace {

// part() finds children by these names, so a later layout takes up the same objects again.
// Renaming one here makes layOut() pass over a child that a scene placed under the old name.
constexpr const char* LookPadName = "LookPad";
constexpr const char* StickName = "Stick";
constexpr const char* KnobName = "Knob";
constexpr const char* LabelName = "Label";
// The knob's side, as a part of the stick's.
constexpr float KnobShare = 0.45f;

// The prefix keeps a button that is itself named "Stick" or "LookPad" from being given that part's
// object.
std::string buttonObjectName(const OnScreenButton& b) { return "Button " + b.name; }

UiRect& rectOf(GameObject& o) {
    UiRect* r = o.getComponent<UiRect>();
    return r ? *r : o.addComponent<UiRect>();
}

template <class T>
T& componentOf(GameObject& o) {
    T* c = o.getComponent<T>();
    return c ? *c : o.addComponent<T>();
}

// With both anchors on one point, `size` is the whole size of the part and `position` is where its
// centre lies from that point.
void placeAt(UiRect& r, Vec2 anchor, Vec2 position, Vec2 size) {
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.size = size;
    r.anchoredPosition = position;
}

}  // namespace

void OnScreenButton::describe(RecordSchema<OnScreenButton>& s) {
    s.field("name", &OnScreenButton::name);
    s.field("label", &OnScreenButton::label);
    s.field("anchor", &OnScreenButton::anchor);
    s.field("position", &OnScreenButton::position);
    s.field("size", &OnScreenButton::size);
}

void OnScreenControls::describe(Schema<OnScreenControls>& s) {
    s.field("stickPosition", &OnScreenControls::stickPosition);
    s.field("stickRadius", &OnScreenControls::stickRadius);
    s.field("horizontalAxis", &OnScreenControls::horizontalAxis);
    s.field("verticalAxis", &OnScreenControls::verticalAxis);
    s.field("lookPadMin", &OnScreenControls::lookPadMin);
    s.field("lookPadMax", &OnScreenControls::lookPadMax);
    s.field("lookSensitivity", &OnScreenControls::lookSensitivity);
    s.field("lookHorizontalAxis", &OnScreenControls::lookHorizontalAxis);
    s.field("lookVerticalAxis", &OnScreenControls::lookVerticalAxis);
    s.field("buttons", &OnScreenControls::buttons);
    s.field("color", &OnScreenControls::color);
    s.field("pressedColor", &OnScreenControls::pressedColor);
    s.field("labelColor", &OnScreenControls::labelColor);
    s.field("lookPadColor", &OnScreenControls::lookPadColor);
    s.validate(&OnScreenControls::validate);
}

OnScreenControls::OnScreenControls() : buttons(defaultButtons()) {}

std::vector<OnScreenButton> OnScreenControls::defaultButtons() {
    // For a right thumb: fire in the corner, aim and jump beside it, crouch and reload a reach
    // further, the four weapon slots in a row above; sprint beside the stick for the left thumb.
    // The bottom strip of the screen's middle half stays clear for a banner.
    const Vec2 lowerRight{1.0f, 0.0f}, lowerLeft{0.0f, 0.0f};
    // The first string is the name that buttonHeld() and buttonPressed() match, the second the
    // label drawn. They differ for the weapon slots: the button named "0" shows "1".
    return {
        {"F", "Fire", lowerRight, {-140.0f, 150.0f}, 150.0f},
        {"Z", "Aim", lowerRight, {-310.0f, 150.0f}, 110.0f},
        {"Jump", "Jump", lowerRight, {-140.0f, 330.0f}, 110.0f},
        {"C", "Crouch", lowerRight, {-460.0f, 150.0f}, 100.0f},
        {"R", "Reload", lowerRight, {-300.0f, 280.0f}, 100.0f},
        {"Sprint", "Sprint", lowerLeft, {420.0f, 160.0f}, 110.0f},
        {"0", "1", lowerRight, {-430.0f, 470.0f}, 80.0f},
        {"1", "2", lowerRight, {-340.0f, 470.0f}, 80.0f},
        {"2", "3", lowerRight, {-250.0f, 470.0f}, 80.0f},
        {"3", "4", lowerRight, {-160.0f, 470.0f}, 80.0f},
    };
}

// Takes an existing child before creating one, which keeps repeated layouts from piling up copies.
GameObject& OnScreenControls::part(const std::string& name, GameObject& parent) {
    if (GameObject* o = parent.findChild(name)) return *o;
    return engine().createObject(name, &parent);
}

void OnScreenControls::onEnable() { layOut(); }

// Builds the parts from the current fields, or brings existing ones back in line with them. It
// runs on each enable, so positions, sizes and colours set on the parts by other means are
// overwritten here.
void OnScreenControls::layOut() {
    GameObject& self = gameObject();
    if (!self.getComponent<UiRect>()) {
        // Over the whole canvas unless the scene placed it.
        UiRect& r = self.addComponent<UiRect>();
        r.anchorMin = {0.0f, 0.0f};
        r.anchorMax = {1.0f, 1.0f};
        r.size = {0.0f, 0.0f};
    }
    releaseAll();
    parts_.clear();
    // One entry for each button, in the order of `buttons`; a Part's `button` is the index into
    // this list.
    holds_.assign(buttons.size(), Hold{});

    GameObject& pad = part(LookPadName, self);
    UiRect& padRect = rectOf(pad);
    padRect.anchorMin = lookPadMin;
    padRect.anchorMax = lookPadMax;
    padRect.pivot = {0.5f, 0.5f};
    // The anchors already span the pad's area, so a size of zero adds nothing to it.
    padRect.size = {0.0f, 0.0f};
    padRect.anchoredPosition = {0.0f, 0.0f};
    Image& padImage = componentOf<Image>(pad);
    padImage.color = lookPadColor;
    padImage.raycastTarget = true;
    parts_.push_back({pad.handle(), PartKind::LookPad});

    GameObject& stick = part(StickName, self);
    // The stick's side is twice its radius, and the knob's is KnobShare of that: a radius of 100
    // gives a side of 200 and a knob of 90.
    placeAt(rectOf(stick), {0.0f, 0.0f}, stickPosition, Vec2(2.0f * stickRadius));
    Image& base = componentOf<Image>(stick);
    base.color = color;
    base.raycastTarget = true;
    GameObject& knob = part(KnobName, stick);
    placeAt(rectOf(knob), {0.5f, 0.5f}, {0.0f, 0.0f}, Vec2(2.0f * stickRadius * KnobShare));
    Image& knobImage = componentOf<Image>(knob);
    knobImage.color = pressedColor;
    knobImage.raycastTarget = true;
    // The knob gets no entry of its own. It catches the pointer, but being a child of the stick it
    // leads pointerDown() to this one.
    parts_.push_back({stick.handle(), PartKind::Stick});
    stickPart_ = stick.handle();
    knobPart_ = knob.handle();

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const OnScreenButton& b = buttons[i];
        GameObject& o = part(buttonObjectName(b), self);
        placeAt(rectOf(o), b.anchor, b.position, Vec2(b.size));
        Image& image = componentOf<Image>(o);
        image.color = color;
        image.raycastTarget = true;
        GameObject& labelObject = part(LabelName, o);
        UiRect& lr = rectOf(labelObject);
        lr.anchorMin = {0.0f, 0.0f};
        lr.anchorMax = {1.0f, 1.0f};
        lr.size = {0.0f, 0.0f};
        lr.anchoredPosition = {0.0f, 0.0f};
        Text& text = componentOf<Text>(labelObject);
        text.text = b.label.empty() ? b.name : b.label;
        // Lettering grows with the button but stops shrinking at 12: a size of 150 gives 39, 80
        // gives 20.8, and 40 gives 12 instead of 10.4.
        text.fontSize = std::max(12.0f, b.size * 0.26f);
        text.color = labelColor;
        text.alignment = TextAlignment::Center;
        parts_.push_back({o.handle(), PartKind::Button, static_cast<int>(i)});
    }
    stick_ = Vec2(0.0f);
}

// Ends the holds here, so that a finger still down does not keep a control held while the controls
// are disabled.
void OnScreenControls::onDisable() { releaseAll(); }

// Brings the look in line with the input state. Parts are kept as handles and resolved each time,
// and one that no longer resolves is passed over. As stick_ has a length of at most 1, the knob's
// centre stays within stickRadius of the middle: (0.5, 0) with a radius of 100 puts it 50 units to
// the right.
void OnScreenControls::onLateUpdate() {
    if (auto* knob = dynamic_cast<GameObject*>(Object::resolve(knobPart_)))
        if (UiRect* r = knob->getComponent<UiRect>()) r->anchoredPosition = stick_ * stickRadius;
    for (const Part& p : parts_) {
        if (p.kind != PartKind::Button) continue;
        auto* o = dynamic_cast<GameObject*>(Object::resolve(p.object));
        if (!o) continue;
        if (Image* image = o->getComponent<Image>())
            image->color = holds_[static_cast<std::size_t>(p.button)].pointers.empty() ? color : pressedColor;
    }
}

// The nearest controls up the tree decide: if they are disabled the answer is null, even when
// others further up are enabled.
OnScreenControls* OnScreenControls::owning(GameObject& part) {
    for (GameObject* o = &part; o; o = o->parent())
        if (auto* c = o->getComponent<OnScreenControls>()) return c->isActiveAndEnabled() ? c : nullptr;
    return nullptr;
}

std::uint64_t OnScreenControls::frameNow() const { return engine().clock().frame; }

// Gives the pointer to the part it landed on. Stick and look pad each hold one pointer and ignore
// a second, while a button collects as many as press it.
void OnScreenControls::pointerDown(std::int64_t pointer, Vec2 screenPoint, GameObject& caught) {
    // The part is the child of the controls' own object that the caught object lies in.
    GameObject* o = &caught;
    while (o && o->parent() != &gameObject()) o = o->parent();
    // The climb ends at null when the caught object is the controls' own object or lies outside
    // it.
    if (!o) return;
    for (const Part& p : parts_) {
        if (p.object != o->handle()) continue;
        switch (p.kind) {
            case PartKind::Stick:
                if (stickPointer_) return;  // one thumb on the stick at a time
                stickPointer_ = pointer;
                moveStick(screenPoint);
                return;
            case PartKind::LookPad:
                if (lookPointer_) return;
                lookPointer_ = pointer;
                // Movement is measured from here, so the press itself does not turn the view.
                lookLast_ = screenPoint;
                return;
            case PartKind::Button: {
                Hold& h = holds_[static_cast<std::size_t>(p.button)];
                // Only the first pointer marks a press; a second finger on a button already held
                // does not make a new one.
                if (h.pointers.empty()) h.pressedFrame = frameNow();
                h.pointers.push_back(pointer);
                return;
            }
        }
    }
}

// Turns a screen point into the stick's position within a circle of radius 1. With a radius of 150
// pixels, a point 45 right of and 60 below the centre gives (0.3, -0.4).
void OnScreenControls::moveStick(Vec2 screenPoint) {
    auto* stick = dynamic_cast<GameObject*>(Object::resolve(stickPart_));
    UiRect* rect = stick ? stick->getComponent<UiRect>() : nullptr;
    if (!rect) return;
    const Rect onScreen = rect->rectOnScreen();
    const float radius = onScreen.size().x * 0.5f;
    // Written as a negation so that NaN is turned away along with zero, before the division.
    if (!(radius > 0.0f)) return;
    Vec2 v = (screenPoint - onScreen.center()) / radius;
    v.y = -v.y;  // the screen's y runs down, the stick's up
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Beyond the rim only the length is cut and the direction stays: (3, 4) becomes (0.6, 0.8).
    // Inside the rim the value is left alone, so a small push stays small.
    if (length > 1.0f) v /= length;
    stick_ = v;
}

void OnScreenControls::pointerMove(std::int64_t pointer, Vec2 screenPoint) {
    if (stickPointer_ == pointer) moveStick(screenPoint);
    if (lookPointer_ == pointer) {
        // Several moves in one frame add up; the first move of a later frame starts again from
        // zero.
        if (lookFrame_ != frameNow()) {
            lookFrame_ = frameNow();
            lookDelta_ = Vec2(0.0f);
        }
        Canvas* canvas = gameObject().getComponent<UiRect>() ? gameObject().getComponent<UiRect>()->canvas() : nullptr;
        const float scale = canvas ? canvas->scale() : 1.0f;
        // Dividing by the canvas's scale turns pixels into canvas units, so moves of 4 and 6
        // pixels at a scale of 2 add up to 5 units. Without a canvas, or with a scale not above 0,
        // pixels count as they are.
        const Vec2 moved = (screenPoint - lookLast_) / (scale > 0.0f ? scale : 1.0f);
        lookDelta_ += Vec2(moved.x, -moved.y);
        lookLast_ = screenPoint;
    }
}

void OnScreenControls::pointerUp(std::int64_t pointer, Vec2 screenPoint) {
    if (stickPointer_ == pointer) {
        stickPointer_.reset();
        stick_ = Vec2(0.0f);
    }
    if (lookPointer_ == pointer) {
        // Adds the last stretch up to the point of release. It has to come before the reset, since
        // pointerMove() ignores a pointer that does not hold the pad.
        pointerMove(pointer, screenPoint);
        lookPointer_.reset();
    }
    // pressedFrame is left as it is, so a tap that begins and ends within one frame still shows in
    // buttonPressed().
    for (Hold& h : holds_) std::erase(h.pointers, pointer);
}

// Lets go of every pointer and centres the stick. The look movement is cleared too, so axis()
// gives 0 for it even in the frame of the release.
void OnScreenControls::releaseAll() {
    stickPointer_.reset();
    lookPointer_.reset();
    stick_ = Vec2(0.0f);
    lookDelta_ = Vec2(0.0f);
    for (Hold& h : holds_) h.pointers.clear();
}

// An empty stickPointer_ or lookPointer_ compares unequal to any pointer number, 0 included, so
// neither needs a test of its own.
bool OnScreenControls::holds(std::int64_t pointer) const {
    if (stickPointer_ == pointer || lookPointer_ == pointer) return true;
    for (const Hold& h : holds_)
        if (std::find(h.pointers.begin(), h.pointers.end(), pointer) != h.pointers.end()) return true;
    return false;
}

bool OnScreenControls::buttonHeld(std::string_view name) const {
    // Stops at the shorter list, so a button added since the last layOut() reads as not held.
    for (std::size_t i = 0; i < buttons.size() && i < holds_.size(); ++i)
        if (buttons[i].name == name && !holds_[i].pointers.empty()) return true;
    return false;
}

// Compares frames instead of looking at the pointers: a button that stays down is pressed only in
// the frame its hold began, while buttonHeld() goes on answering true.
bool OnScreenControls::buttonPressed(std::string_view name) const {
    const std::uint64_t now = frameNow();
    for (std::size_t i = 0; i < buttons.size() && i < holds_.size(); ++i)
        if (buttons[i].name == name && holds_[i].pressedFrame == now) return true;
    return false;
}

// Empty means the name is none of these controls' axes, whereas 0 means the axis is theirs but at
// rest. The stick's names are tested first and win if a look axis shares one.
std::optional<float> OnScreenControls::axis(std::string_view name) const {
    if (name == horizontalAxis) return stick_.x;
    if (name == verticalAxis) return stick_.y;
    // lookDelta_ keeps its value until the next move, so without this test a finger resting on the
    // pad would go on turning the view.
    const bool fresh = lookFrame_ == frameNow();
    if (name == lookHorizontalAxis) return fresh ? lookDelta_.x * lookSensitivity : 0.0f;
    if (name == lookVerticalAxis) return fresh ? lookDelta_.y * lookSensitivity : 0.0f;
    return std::nullopt;
}

void OnScreenControls::validate(std::vector<std::string>& faults) const {
    auto finite = [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    // The negated comparison catches NaN, which `stickRadius <= 0` would let through; infinity
    // needs the second test.
    if (!(stickRadius > 0.0f) || !std::isfinite(stickRadius))
        faults.push_back("stickRadius must be above 0");
    if (!finite(stickPosition)) faults.push_back("stickPosition must be finite");
    if (!finite(lookPadMin) || !finite(lookPadMax) || lookPadMin.x > lookPadMax.x || lookPadMin.y > lookPadMax.y)
        faults.push_back("lookPadMin must lie below and left of lookPadMax");
    if (!std::isfinite(lookSensitivity)) faults.push_back("lookSensitivity must be finite");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const OnScreenButton& b = buttons[i];
        const std::string at = "buttons[" + std::to_string(i) + "]: ";
        if (b.name.empty()) faults.push_back(at + "a button needs the name of the control it holds");
        // Two buttons of one name would get the same object from part(), and pointerDown() would
        // reach only the first of them. Empty names go into the set too, so a second nameless
        // button gets both faults.
        if (!seen.insert(b.name).second) faults.push_back(at + "\"" + b.name + "\" is there twice");
        if (!(b.size > 0.0f) || !std::isfinite(b.size)) faults.push_back(at + "size must be above 0");
        if (!finite(b.anchor) || !finite(b.position)) faults.push_back(at + "anchor and position must be finite");
    }
}

}  // namespace tg
