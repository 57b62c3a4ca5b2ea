// Moving the focus between buttons with the keys.
#include "engine/ui/UiNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ConfirmDialog.h"
#include "engine/ui/UiSystem.h"

namespace tg {

void UiNavigator::describe(Schema<UiNavigator>& s) {
    s.field("firstSelected", &UiNavigator::firstSelected);
    s.field("panelFocus", &UiNavigator::panelFocus);
    s.field("backButtons", &UiNavigator::backButtons);
    s.field("highlight", &UiNavigator::highlight);
    s.field("highlightMargin", &UiNavigator::highlightMargin);
    s.field("panelsOnly", &UiNavigator::panelsOnly);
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

// Every button the player could click now, in drawing order. (Checking one asks the drawing
// list again, so the buttons are gathered first.)
std::vector<Button*> clickable(const Engine& engine) {
    std::vector<Button*> out;
    Ui::forEachDrawn(engine, [&](GameObject& o, UiRect&) {
        for (Button* b : o.getComponents<Button>()) out.push_back(b);
    });
    std::erase_if(out, [](const Button* b) { return !reachable(*b); });
    return out;
}

// Whether `o` is, or lies inside, a button: a graphic of a button's own is part of it, not a
// panel's backdrop.
bool partOfAButton(const GameObject& o) {
    for (const GameObject* up = &o; up; up = up->parent())
        if (up->getComponent<Button>()) return true;
    return false;
}

// The first button in reading order: of the top row, the leftmost. A row is the buttons whose
// centres lie within half the topmost button's height of its centre.
Button* firstInReadingOrder(const std::vector<Button*>& buttons) {
    Button* top = nullptr;
    for (Button* b : buttons)
        if (!top || centreOf(*b).y < centreOf(*top).y) top = b;
    if (!top) return nullptr;
    const UiRect* r = top->gameObject().getComponent<UiRect>();
    const float y0 = centreOf(*top).y;
    const float halfRow = r ? 0.5f * r->rectOnScreen().size().y : 0.0f;
    Button* first = top;
    for (Button* b : buttons) {
        const Vec2 c = centreOf(*b);
        if (std::fabs(c.y - y0) <= halfRow && c.x < centreOf(*first).x) first = b;
    }
    return first;
}

// Whether the panel holding `b` (the canvas's child it lies in) is still shown: a button
// switched off on a panel still up, rather than with its panel.
bool panelShown(const Button& b) {
    const GameObject* panel = &b.gameObject();
    for (const GameObject* up = panel->parent(); up && !up->getComponent<Canvas>(); up = up->parent()) panel = up;
    return panel->activeInHierarchy();
}

Button* nearestTo(const std::vector<Button*>& buttons, Vec2 from) {
    Button* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Button* b : buttons) {
        const Vec2 d = centreOf(*b) - from;
        const float distance = d.x * d.x + d.y * d.y;
        if (distance < bestDistance) bestDistance = distance, best = b;
    }
    return best;
}

}  // namespace

// Tests the centre alone: a button covered there is out of reach even if its edges show. A true
// answer also means the button has a UiRect, which onLateUpdate relies on.
bool reachable(const Button& button) {
    if (!button.canPress()) return false;
    const UiRect* r = button.gameObject().getComponent<UiRect>();
    return r && Ui::buttonAt(r->rectOnScreen().center()) == &button;
}

namespace {

// Where the top layer starts in `drawn`: after the last backdrop that covers a button drawn
// before it; 0 when no panel is up.
std::size_t topLayerStart(std::span<const UiElement> drawn) {
    std::vector<Vec2> beneath;  // the centres of the buttons that could be pressed, drawn so far
    std::size_t layerStart = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const UiElement& e = drawn[i];
        bool catches = false;
        for (const UiPart& p : e.parts) {
            if (p.button && p.button->canPress()) {
                if (const UiRect* r = p.button->gameObject().getComponent<UiRect>())
                    beneath.push_back(r->rectOnScreen().center());
            }
            if (p.graphic && p.graphic->raycastTarget) catches = true;
        }
        if (!catches || partOfAButton(*e.object)) continue;
        const Rect area = e.rect->rectOnScreen();
        for (Vec2 c : beneath)
            if (area.contains(c)) {
                layerStart = i + 1;
                break;
            }
    }
    return layerStart;
}

}  // namespace

bool panelUp(const Engine& engine) { return topLayerStart(Ui::drawn(engine)) > 0; }

std::vector<Button*> topLayerButtons(const Engine& engine) {
    const std::span<const UiElement> drawn = Ui::drawn(engine);
    const std::size_t layerStart = topLayerStart(drawn);
    std::vector<Button*> layer;
    for (std::size_t i = layerStart; i < drawn.size(); ++i)
        for (const UiPart& p : drawn[i].parts)
            if (p.button) layer.push_back(p.button);
    // Checking a button asks the drawing list again: only once `drawn` is no longer read.
    std::erase_if(layer, [](const Button* b) { return !reachable(*b); });
    // A backdrop with nothing to press on it (a partial shade, say): whatever can be clicked.
    return layer.empty() ? clickable(engine) : layer;
}

Button* UiNavigator::focused() const { return focused_.get(); }

void UiNavigator::setFocus(Button* button) {
    focused_ = button;
    if (button) {
        lastFocus_ = centreOf(*button);
        hasLastFocus_ = true;
    }
}

void UiNavigator::focus(Button* button) {
    setFocus(button);
    // Dropping the focus on purpose stops keeping it; placing it starts.
    engaged_ = button != nullptr;
    if (!button) left_.clear();
}

Button* UiNavigator::rehomeTarget(bool wholePanelGone) {
    const std::vector<Button*> layer = topLayerButtons(engine());
    if (layer.empty()) return nullptr;
    auto inLayer = [&](const Button* b) { return std::find(layer.begin(), layer.end(), b) != layer.end(); };
    // Back to the button the focus left when a panel took it away, once that panel is gone.
    for (std::size_t i = left_.size(); i-- > 0;) {
        Button* b = left_[i].get();
        if (b && inLayer(b)) {
            left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(i), left_.end());
            return b;
        }
    }
    if (wholePanelGone || !hasLastFocus_) return firstOfLayer(layer);
    // One button gone from a panel still shown (a buy replaced by a select, say): its neighbour.
    return nearestTo(layer, lastFocus_);
}

Button* UiNavigator::firstOfLayer(const std::vector<Button*>& layer) const {
    for (const Ref<Button>& named : panelFocus)
        if (Button* b = named.get(); b && std::find(layer.begin(), layer.end(), b) != layer.end()) return b;
    return firstInReadingOrder(layer);
}

bool UiNavigator::keepFocusReachable() {
    std::erase_if(left_, [](const Ref<Button>& b) { return !b; });
    if (!engaged_) return false;
    Button* current = focused();
    if (current && reachable(*current)) {
        // A remembered button back in reach while the focus is elsewhere is forgotten: it was not
        // the panel the focus is leaving that hid it.
        std::erase_if(left_, [](const Ref<Button>& b) { return reachable(*b); });
        return false;
    }
    bool wholePanelGone = false;
    if (current) {
        // Remembered so that the focus comes back when the panel that took it goes; a few panels
        // deep at most.
        constexpr std::size_t Depth = 8;
        std::erase(left_, Ref<Button>(current));
        if (left_.size() == Depth) left_.erase(left_.begin());
        left_.push_back(current);
        wholePanelGone = current->canPress() || !panelShown(*current);
    }
    Button* target = rehomeTarget(wholePanelGone);
    // With nothing to click (a loading panel, say) the focus waits, and comes back with buttons.
    if (target == current) return false;
    setFocus(target);
    return true;
}

void UiNavigator::start() {
    if (Button* first = firstSelected.get(); first && reachable(*first))
        setFocus(first);
    else
        setFocus(rehomeTarget(false));
    // Asked for with nothing to click, the focus still comes as soon as there is.
    engaged_ = true;
}

bool UiNavigator::idleInPlay() {
    if (!panelsOnly || panelUp(engine())) return false;
    // Back in play: the next panel starts afresh on its own first button.
    focus(nullptr);
    hasLastFocus_ = false;
    return true;
}

void UiNavigator::onUpdate() {
    InputSystem* input = InputSystem::current();
    // A named pad control, where the bindings have it.
    auto padDown = [&](const char* name) { return input && input->hasButton(name) && input->buttonDown(name); };
    auto padAxis = [&](const char* name) { return input && input->hasAxis(name) ? input->axis(name) : 0.0f; };
    // The stick counts once each time it is pushed past half way.
    auto notch = [](float v) { return v > 0.5f ? 1.0f : v < -0.5f ? -1.0f : 0.0f; };
    const Vec2 stick{notch(padAxis("MenuX")), notch(padAxis("MenuY"))};
    const bool stickLeft = stick.x < 0 && stick_.x >= 0, stickRight = stick.x > 0 && stick_.x <= 0;
    const bool stickUp = stick.y > 0 && stick_.y <= 0, stickDown = stick.y < 0 && stick_.y >= 0;
    stick_ = stick;

    const bool up = Input::getKeyDown(KeyCode::Up) || padDown("MenuUp") || stickUp;
    const bool down = Input::getKeyDown(KeyCode::Down) || padDown("MenuDown") || stickDown;
    const bool left = Input::getKeyDown(KeyCode::Left) || padDown("MenuLeft") || stickLeft;
    const bool right = Input::getKeyDown(KeyCode::Right) || padDown("MenuRight") || stickRight;
    const bool ok = Input::getKeyDown(KeyCode::Return) || padDown("MenuSubmit");
    const bool cancel = Input::getKeyDown(KeyCode::Escape) || padDown("MenuBack");
    // With no focus placed and no key for it there is nothing to keep or move; a screen of play
    // looks for a panel only then.
    if (!engaged_ && !(up || down || left || right || ok || cancel)) return;
    if (idleInPlay()) return;
    // A panel opened or closed since the last frame: the keys act on the focus as now shown.
    keepFocusReachable();
    if (up) move(NavDirection::Up);
    if (down) move(NavDirection::Down);
    if (left) move(NavDirection::Left);
    if (right) move(NavDirection::Right);
    if (ok) submit();
    if (cancel) back();
}

void UiNavigator::move(NavDirection direction) {
    // A focus that was lost this frame is first shown where it went; the next move goes on from there.
    if (keepFocusReachable()) return;
    Button* current = focused();
    if (!current || !reachable(*current)) {
        // The first move only finds a place to start.
        start();
        return;
    }
    const std::vector<Button*> buttons = clickable(engine());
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
        const float along = d.x * dir.x + d.y * dir.y;
        if (along < 1.0f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead beats a little nearer but off to the side.
        const float score = along + 2.0f * across;
        if (score < bestScore) bestScore = score, best = b;
    }
    if (best) setFocus(best);
}

bool UiNavigator::submit() {
    // Never a press on a button the player was not shown.
    if (keepFocusReachable()) return false;
    Button* b = focused();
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
    // What opened or closed this frame moves the focus before the frame shows it.
    if (engaged_ && !idleInPlay()) keepFocusReachable();
    UiRect* frame = highlight.get();
    if (!frame) return;
    Button* b = focused();
    const bool show = b && reachable(*b);
    if (frame->gameObject().activeSelf() != show) frame->gameObject().setActive(show);
    if (!show) return;
    const UiRect* target = b->gameObject().getComponent<UiRect>();
    const Rect r = target->rectInCanvas();
    frame->anchorMin = frame->anchorMax = {0.0f, 0.0f};
    frame->pivot = {0.0f, 0.0f};
    frame->anchoredPosition = r.min - Vec2(highlightMargin);
    frame->size = r.size() + Vec2(2.0f * highlightMargin);
}

std::string UiNavigator::dumpText() const {
    Button* b = focused();
    return b ? "focus " + b->gameObject().path() : "focus none";
}

}  // namespace tg
