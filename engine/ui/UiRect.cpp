// Laying a rect out through its parents' rects.
#include "engine/ui/UiRect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace tg {

// Works out a rect from its nearest ancestor that has a Canvas or a UiRect, which resolves its own
// parents first. Nothing is cached, so a changed field shows in the next call. rectOnScreen then
// converts the result from canvas units, y up, to pixels, y down.
void UiRect::describe(Schema<UiRect>& s) {
    s.field("anchorMin", &UiRect::anchorMin);
    s.field("anchorMax", &UiRect::anchorMax);
    s.field("pivot", &UiRect::pivot);
    // Far beyond any screen, and still exact in whole pixels once scaled.
    s.field("size", &UiRect::size).within(-100000, 100000);
    s.field("anchoredPosition", &UiRect::anchoredPosition).within(-100000, 100000);
}

Canvas* UiRect::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

Rect UiRect::rectInCanvas() const {
    if (Canvas* own = getComponent<Canvas>()) return own->rect();

    // Without such an ancestor the whole screen is the parent.
    Rect parent{{0.0f, 0.0f}, Ui::screenSize()};
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (Canvas* c = p->getComponent<Canvas>()) {
            parent = c->rect();
            break;
        }
        if (UiRect* r = p->getComponent<UiRect>()) {
            parent = r->rectInCanvas();
            break;
        }
    }

    Vec2 span = parent.size();
    Vec2 lo = parent.min + anchorMin * span;
    Vec2 hi = parent.min + anchorMax * span;
    // In a parent 800 wide, anchors 0.25 and 0.75 give 200 to 600; a size of -20 with a centred
    // pivot insets that to 210 to 590.
    Vec2 extent = (hi - lo) + size;
    Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    Vec2 min = pivotAt - pivot * extent;
    return {min, min + extent};
}

Rect UiRect::rectOnScreen() const {
    Rect r = rectInCanvas();
    if (Canvas* c = canvas()) return c->toScreen(r);
    float h = Ui::screenSize().y;
    // Flipping y swaps the edges: the upper one becomes the smaller y.
    return {{r.min.x, h - r.max.y}, {r.max.x, h - r.min.y}};
}

}  // namespace tg
