// Moving the focus between buttons with the keys.
#include "engine/ui/UiNavigator.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ConfirmDialog.h"
#include "engine/ui/UiSystem.h"

namespace tg {

// Keeps one focused button and moves, presses or frames it from the keys and the pad. onUpdate
// turns input into move(), submit() and back(), and onLateUpdate then fits the highlight to
// whatever holds the focus. The focus may outlive its button's turn on top, so these steps ask
// reachable() again before they use it. Distances are measured between button centres in screen
// pixels.
void UiNavigator::describe(Schema<UiNavigator>& s) {
    s.field("firstSelected", &UiNavigator::firstSelected);
    s.field("backButtons", &UiNavigator::backButtons);
    s.field("highlight", &UiNavigator::highlight);
    s.field("highlightMargin", &UiNavigator::highlightMargin);
    s.operation("Submit", &UiNavigator::Submit);
    s.operation("Back", &UiNavigator::Back);
    s.operation("MoveUp", &UiNavigator::MoveUp);
    s.operation("MoveDown", &UiNavigator::MoveDown);
    s.operation("MoveLeft", &UiNavigator::MoveLeft);
    s.operation("MoveRight", &UiNavigator::MoveRight);
}

namespace {

// A button without a UiRect counts as standing at the screen's top left corner.
Vec2 centreOf(const Button& b) {
    const UiRect* r = b.gameObject().getComponent<UiRect>();
    return r ? r->rectOnScreen().center() : Vec2(0.0f);
}

// Every button the player could click now, in drawing order.
std::vector<Button*> clickable(const Engine& engine) {
    std::vector<Button*> out;
    Ui::forEachDrawn(engine, [&](GameObject& o, UiRect&) {
        for (Button* b : o.getComponents<Button>())
            if (reachable(*b)) out.push_back(b);
    });
    return out;
}

}  // namespace

// Tests the centre alone: a button covered there is out of reach even if its edges show. A true
// answer also means the button has a UiRect, which onLateUpdate relies on.
bool reachable(const Button& button) {
    if (!button.canPress()) return false;
    const UiRect* r = button.gameObject().getComponent<UiRect>();
    return r && Ui::buttonAt(r->rectOnScreen().center()) == &button;
}

Button* UiNavigator::focused() const { return focused_.get(); }

void UiNavigator::focus(Button* button) {
    focused_ = button;
    if (button) {
        // Kept apart from the reference, so that move() can start near this place after the button
        // has gone or been covered.
        lastFocus_ = centreOf(*button);
        hasLastFocus_ = true;
    }
}

void UiNavigator::onUpdate() {
    InputSystem* input = InputSystem::current();
    // A named pad control, where the bindings have it.
    auto padDown = [&](const char* name) { return input && input->hasButton(name) && input->buttonDown(name); };
    auto padAxis = [&](const char* name) { return input && input->hasAxis(name) ? input->axis(name) : 0.0f; };
    // The stick counts once each time it is pushed past half way.
    auto notch = [](float v) { return v > 0.5f ? 1.0f : v < -0.5f ? -1.0f : 0.0f; };
    const Vec2 stick{notch(padAxis("MenuX")), notch(padAxis("MenuY"))};
    // A push counts on the frame it crosses the threshold, judged against last frame's notch.
    // Readings of 0.3, 0.7, 0.9, 0.2 and 0.6 become 0, 1, 1, 0 and 1, so the focus moves right on
    // the second and the fifth; a held stick does not repeat.
    const bool stickLeft = stick.x < 0 && stick_.x >= 0, stickRight = stick.x > 0 && stick_.x <= 0;
    const bool stickUp = stick.y > 0 && stick_.y <= 0, stickDown = stick.y < 0 && stick_.y >= 0;
    stick_ = stick;

    // Moves come before submit, so a direction and Return in the same frame press the newly
    // focused button.
    if (Input::getKeyDown(KeyCode::Up) || padDown("MenuUp") || stickUp) move(NavDirection::Up);
    if (Input::getKeyDown(KeyCode::Down) || padDown("MenuDown") || stickDown) move(NavDirection::Down);
    if (Input::getKeyDown(KeyCode::Left) || padDown("MenuLeft") || stickLeft) move(NavDirection::Left);
    if (Input::getKeyDown(KeyCode::Right) || padDown("MenuRight") || stickRight) move(NavDirection::Right);
    if (Input::getKeyDown(KeyCode::Return) || padDown("MenuSubmit")) submit();
    if (Input::getKeyDown(KeyCode::Escape) || padDown("MenuBack")) back();
}

void UiNavigator::move(NavDirection direction) {
    const std::vector<Button*> buttons = clickable(engine());
    if (buttons.empty()) {
        // Clears the focus but leaves lastFocus_, from which a later move can start again.
        focus(nullptr);
        return;
    }
    Button* current = focused();
    if (!current || !reachable(*current)) {
        // The first move only finds a place to start: the designer's choice, else the button
        // nearest where the focus last was, else the one nearest the screen's top left.
        if (Button* first = firstSelected.get(); first && reachable(*first)) {
            focus(first);
            return;
        }
        const Vec2 from = hasLastFocus_ ? lastFocus_ : Vec2(0.0f);
        Button* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (Button* b : buttons) {
            const Vec2 d = centreOf(*b) - from;
            const float distance = d.x * d.x + d.y * d.y;
            if (distance < bestDistance) bestDistance = distance, best = b;
        }
        focus(best);
        return;
    }
    // Screen y grows downwards.
    const Vec2 dir = direction == NavDirection::Up     ? Vec2(0, -1)
                     : direction == NavDirection::Down ? Vec2(0, 1)
                     : direction == NavDirection::Left ? Vec2(-1, 0)
                                                       : Vec2(1, 0);
    const Vec2 from = centreOf(*current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : buttons) {
        if (b == current) continue;
        const Vec2 d = centreOf(*b) - from;
        // The part of the offset that lies in the direction of travel. Buttons behind, level with
        // or less than a pixel ahead of the current one are passed over.
        const float along = d.x * dir.x + d.y * dir.y;
        if (along < 1.0f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead beats a little nearer but off to the side.
        const float score = along + 2.0f * across;
        if (score < bestScore) bestScore = score, best = b;
    }
    // With nothing that way the focus stays put; there is no wrapping round, and passing null
    // would clear it.
    if (best) focus(best);
}

bool UiNavigator::submit() {
    Button* b = focused();
    // The button may have been covered or disabled since it took the focus.
    if (!b || !reachable(*b)) return false;
    return b->press();
}

bool UiNavigator::back() {
    // An open dialog answers before the back buttons are considered, so one press of back does not
    // also leave the screen behind it.
    for (ConfirmDialog* dialog : engine().findObjectsOfType<ConfirmDialog>())
        if (dialog->isOpen()) {
            dialog->No();
            return true;
        }
    for (const Ref<Button>& candidate : backButtons)
        if (Button* b = candidate.get(); b && reachable(*b)) return b->press();
    return false;
}

void UiNavigator::onLateUpdate() {
    UiRect* frame = highlight.get();
    if (!frame) return;
    Button* b = focused();
    // Asked again here rather than in focus(), so the highlight hides when its button is covered
    // and follows it when it moves.
    const bool show = b && reachable(*b);
    if (frame->gameObject().activeSelf() != show) frame->gameObject().setActive(show);
    if (!show) return;
    const UiRect* target = b->gameObject().getComponent<UiRect>();
    const Rect r = target->rectInCanvas();
    // With anchors and pivot at the parent's lower left corner, anchoredPosition can take canvas
    // coordinates directly. This is why the highlight must be a direct child of the canvas.
    frame->anchorMin = frame->anchorMax = {0.0f, 0.0f};
    frame->pivot = {0.0f, 0.0f};
    // A 200 x 60 button at (100, 50) with a margin of 6 gets a 212 x 72 frame at (94, 44).
    frame->anchoredPosition = r.min - Vec2(highlightMargin);
    frame->size = r.size() + Vec2(2.0f * highlightMargin);
}

std::string UiNavigator::dumpText() const {
    Button* b = focused();
    return b ? "focus " + b->gameObject().path() : "focus none";
}

}  // namespace tg
