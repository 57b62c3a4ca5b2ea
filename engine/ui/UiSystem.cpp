// The interface's frame turn, its screen size and the pointer's presses.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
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

void Ui::forEachDrawn(const Engine& engine, const std::function<void(GameObject&, UiRect&)>& fn) {
    struct Element {
        int order;
        GameObject* object;
        UiRect* rect;
    };
    std::vector<Element> elements;
    engine.forEachObject(
        [&](GameObject& o) {
            UiRect* rect = o.getComponent<UiRect>();
            if (!rect) return;
            Canvas* canvas = rect->canvas();
            if (!canvas || !canvas->isActiveAndEnabled()) return;
            // A canvas inside another goes with the outermost one.
            int order = canvas->sortOrder;
            for (GameObject* up = canvas->gameObject().parent(); up; up = up->parent())
                if (Canvas* outer = up->getComponent<Canvas>()) order = outer->sortOrder;
            elements.push_back({order, &o, rect});
        },
        false);
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Element& a, const Element& b) { return a.order < b.order; });
    for (const Element& e : elements) fn(*e.object, *e.rect);
}

GameObject* Ui::pointerTargetAt(Vec2 screenPoint) {
    // What is drawn last is on top: the last hit in drawing order wins. A hit is an interactable
    // button, or a graphic that catches the pointer.
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    GameObject* top = nullptr;
    forEachDrawn(*engine, [&](GameObject& o, UiRect& rect) {
        if (!rect.rectOnScreen().contains(screenPoint)) return;
        for (Button* b : o.getComponents<Button>())
            if (b->canPress()) {
                top = &o;
                return;
            }
        for (Graphic* g : o.getComponents<Graphic>())
            if (g->raycastTarget && g->isActiveAndEnabled()) {
                top = &o;
                return;
            }
    });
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
