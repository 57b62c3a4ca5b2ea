// UiSystem: the interface's turn in the frame. It holds the screen size the canvases scale to,
// advances the graphics' cross-fades with the tweens, and turns the pointer into button presses.
// Ui: finding and clicking the button under a point of the screen.
//
// Screen points are in pixels from the screen's top left corner, y down. The button under a point
// is the topmost active, interactable one whose rect holds it: what comes later in the scene
// draws over what comes before, so a child is over its parent, a later sibling over an earlier
// one and a later canvas over an earlier canvas; a canvas of a higher sortOrder is over all of
// those of a lower one. A button that is not interactable is passed over, as if it were not there.
//
// What is drawn and what takes the pointer is read from a list of elements the UiSystem keeps:
// built from the engine's live lists of graphics and buttons, and built again only when something
// was enabled, disabled, created, destroyed or moved since. Canvases' sortOrder is read afresh
// each time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Engine.h"

namespace tg {

class Button;
class Canvas;
class Graphic;
class Image;
class Text;
class UiRect;

// What one component of an element does: draws (an image or a text), catches the pointer (a
// graphic), or is pressed (a button).
struct UiPart {
    Image* image = nullptr;
    Text* text = nullptr;
    Graphic* graphic = nullptr;
    Button* button = nullptr;
};

// An object with a rect on an active, enabled canvas, and its parts in component order.
struct UiElement {
    GameObject* object = nullptr;
    UiRect* rect = nullptr;
    std::span<const UiPart> parts;
};

// The elements in drawing order, bottom first.
class UiDrawList {
public:
    std::span<const UiElement> elements(const Engine& engine);
    // The next call builds the list afresh.
    void invalidate() { engine_ = nullptr; }

private:
    struct Entry {
        GameObject* object;
        UiRect* rect;
        const Canvas* outermost;  // the canvas whose sortOrder places it
        std::uint32_t first, count;
    };
    void rebuild(const Engine& engine);

    std::uint64_t stamp_ = 0;
    const Engine* engine_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<UiPart> parts_;
    std::vector<int> orders_;  // each entry's canvas order, as last sorted by
    std::vector<UiElement> elements_;
};

class UiSystem : public EngineSystem {
public:
    static constexpr Vec2 DefaultScreenSize{1280.0f, 720.0f};

    explicit UiSystem(Engine& engine, Vec2 screenSize = DefaultScreenSize);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    // The interface of the running engine; nullptr when there is none.
    static UiSystem* current();
    // Fades advance with the tweens.
    PhaseSet phases() const override { return Phase::Tweens; }

    Vec2 screenSize() const { return screen_; }
    // Kept as it was (with a warning) unless both sides are above 0.
    void setScreenSize(Vec2 size);

    // The pointer went down: the button under it takes its pressed look.
    void pointerDown(Vec2 screenPoint);
    // The pointer came up: the button it went down on is clicked if the pointer is still over it.
    // Returns that button, or nullptr when nothing was clicked.
    Button* pointerUp(Vec2 screenPoint);

    // A graphic whose cross-fade this system advances every frame until it is over.
    void track(Graphic& graphic);

    // The interface's elements in drawing order.
    std::span<const UiElement> drawn() { return drawList_.elements(engine_); }

    // Fades of graphics that are gone (with their scene, say) are dropped here.
    void run(Phase phase) override;

private:
    Engine& engine_;
    Vec2 screen_;
    std::vector<Handle> fading_;
    Handle pressed_;
    UiDrawList drawList_;
};

class Ui {
public:
    // The running UiSystem's screen size, or 1280x720 without one.
    static Vec2 screenSize();
    // The topmost active, interactable button over the point, in the running engine's scene.
    static Button* buttonAt(Vec2 screenPoint);
    // The topmost element that catches the pointer at the point: an interactable button's object,
    // or one with a graphic that is a raycast target. nullptr when nothing there catches it.
    static GameObject* pointerTargetAt(Vec2 screenPoint);
    // Presses the button over the point, at once; the button, or nullptr when none is there.
    static Button* click(Vec2 screenPoint);
    // Every active element with something to draw or press (an object with a UiRect and an
    // enabled graphic or button) on an active, enabled canvas, bottom first: the order they are
    // drawn in, and the reverse of the order they take the pointer in. Valid until the next
    // call; kept by the engine's UiSystem, or made afresh each call without one.
    static std::span<const UiElement> drawn(const Engine& engine);
    template <class F>
    static void forEachDrawn(const Engine& engine, F&& fn) {
        for (const UiElement& e : drawn(engine)) fn(*e.object, *e.rect);
    }
};

}  // namespace tg
