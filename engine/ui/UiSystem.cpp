// The interface's frame turn, its screen size and the pointer's presses.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace tg {

UiSystem::UiSystem(Engine& engine, Vec2 screenSize) : engine_(engine), screen_(DefaultScreenSize) {
    setScreenSize(screenSize);
}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::current() {
    Engine* e = Engine::current();
    return e ? e->get<UiSystem>() : nullptr;
}

void UiSystem::setScreenSize(Vec2 size) {
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        char text[96];
        std::snprintf(text, sizeof text, "ui: a screen of %gx%g has no area; keeping %gx%g", size.x, size.y,
                      screen_.x, screen_.y);
        Log::warn(text);
        return;
    }
    screen_ = size;
}

void UiSystem::pointerDown(Vec2 screenPoint) {
    if (auto* old = dynamic_cast<Button*>(Object::resolve(pressed_))) old->setPressed(false);
    pressed_ = {};
    if (Button* b = Ui::buttonAt(screenPoint)) {
        b->setPressed(true);
        pressed_ = b->handle();
    }
}

Button* UiSystem::pointerUp(Vec2 screenPoint) {
    auto* down = dynamic_cast<Button*>(Object::resolve(pressed_));
    pressed_ = {};
    if (!down) return nullptr;
    down->setPressed(false);
    if (Ui::buttonAt(screenPoint) != down) return nullptr;
    down->press();
    return down;
}

void UiSystem::track(Graphic& graphic) {
    if (std::find(fading_.begin(), fading_.end(), graphic.handle()) == fading_.end())
        fading_.push_back(graphic.handle());
}

void UiSystem::run(Phase) {
    std::erase_if(fading_, [](Handle h) {
        auto* g = dynamic_cast<Graphic*>(Object::resolve(h));
        return !g || !g->advanceFade();
    });
}

Vec2 Ui::screenSize() {
    UiSystem* ui = UiSystem::current();
    return ui ? ui->screenSize() : UiSystem::DefaultScreenSize;
}

// ---- the drawing list ----

void UiDrawList::rebuild(const Engine& engine) {
    entries_.clear();
    parts_.clear();
    // Graphics and buttons merged in scene order: an object's parts come together, in the order
    // of its components.
    LiveOf<Graphic> graphics = engine.liveComponents<Graphic>();
    LiveOf<Button> buttons = engine.liveComponents<Button>();
    std::vector<UiPart> merged;
    merged.reserve(graphics.size() + buttons.size());
    auto g = graphics.begin();
    auto b = buttons.begin();
    while (g != graphics.end() || b != buttons.end()) {
        const bool takeGraphic = b == buttons.end() || (g != graphics.end() && Engine::sceneOrder(**g) < Engine::sceneOrder(**b));
        UiPart p;
        if (takeGraphic) {
            p.graphic = *g;
            p.image = dynamic_cast<Image*>(p.graphic);
            p.text = dynamic_cast<Text*>(p.graphic);
            ++g;
        } else {
            p.button = *b;
            ++b;
        }
        merged.push_back(p);
    }
    for (std::size_t i = 0; i < merged.size();) {
        Component* c = merged[i].graphic ? static_cast<Component*>(merged[i].graphic) : merged[i].button;
        GameObject& o = c->gameObject();
        std::size_t end = i + 1;
        auto ownerOf = [](const UiPart& p) -> GameObject* {
            return &(p.graphic ? static_cast<Component*>(p.graphic) : p.button)->gameObject();
        };
        while (end < merged.size() && ownerOf(merged[end]) == &o) ++end;
        UiRect* rect = o.getComponent<UiRect>();
        Canvas* canvas = rect ? rect->canvas() : nullptr;
        if (canvas && canvas->isActiveAndEnabled()) {
            // A canvas inside another goes with the outermost one.
            const Canvas* outermost = canvas;
            for (GameObject* up = canvas->gameObject().parent(); up; up = up->parent())
                if (Canvas* outer = up->getComponent<Canvas>()) outermost = outer;
            entries_.push_back({&o, rect, outermost, static_cast<std::uint32_t>(parts_.size()),
                                static_cast<std::uint32_t>(end - i)});
            parts_.insert(parts_.end(), merged.begin() + static_cast<std::ptrdiff_t>(i),
                          merged.begin() + static_cast<std::ptrdiff_t>(end));
        }
        i = end;
    }
    orders_.assign(entries_.size(), 0);
}

std::span<const UiElement> UiDrawList::elements(const Engine& engine) {
    const std::uint64_t stamp = engine.liveStamp();
    if (stamp != stamp_ || engine_ != &engine) {
        rebuild(engine);
        stamp_ = stamp;
        engine_ = &engine;
        orders_.assign(entries_.size(), 0);
        elements_.clear();
    }
    // Canvas orders may change at any time: re-sort (stably, so scene order holds within one
    // canvas order) only when they did.
    bool changed = elements_.size() != entries_.size();
    for (std::size_t i = 0; i < entries_.size() && !changed; ++i)
        changed = entries_[i].outermost->sortOrder != orders_[i];
    if (changed) {
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.outermost->sortOrder < b.outermost->sortOrder;
        });
        elements_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            orders_[i] = e.outermost->sortOrder;
            elements_.push_back({e.object, e.rect, std::span<const UiPart>(parts_.data() + e.first, e.count)});
        }
    }
    return elements_;
}

std::span<const UiElement> Ui::drawn(const Engine& engine) {
    if (UiSystem* ui = engine.get<UiSystem>()) return ui->drawn();
    static UiDrawList scratch;  // no UiSystem: made afresh for each call
    scratch.invalidate();
    return scratch.elements(engine);
}

GameObject* Ui::pointerTargetAt(Vec2 screenPoint) {
    // What is drawn last is on top: the last hit in drawing order wins. A hit is an interactable
    // button, or a graphic that catches the pointer.
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    GameObject* top = nullptr;
    for (const UiElement& e : drawn(*engine)) {
        if (!e.rect->rectOnScreen().contains(screenPoint)) continue;
        for (const UiPart& p : e.parts)
            if ((p.button && p.button->canPress()) || (p.graphic && p.graphic->raycastTarget)) {
                top = e.object;
                break;
            }
    }
    return top;
}

Button* Ui::buttonAt(Vec2 screenPoint) {
    // A graphic that catches the pointer hands the click to its own button, if it belongs to one
    // (the nearest at or above it), and otherwise swallows it.
    GameObject* top = pointerTargetAt(screenPoint);
    if (!top) return nullptr;
    for (Button* b : top->getComponents<Button>())
        if (b->canPress()) return b;
    for (GameObject* up = top; up; up = up->parent())
        if (Button* b = up->getComponent<Button>()) return b->canPress() ? b : nullptr;
    return nullptr;
}

Button* Ui::click(Vec2 screenPoint) {
    Button* b = buttonAt(screenPoint);
    if (b) b->press();
    return b;
}

}  // namespace tg
