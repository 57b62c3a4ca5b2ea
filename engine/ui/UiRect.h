// UiRect: where an interface element sits inside its parent's rect.
//
// The anchors are fractions of the parent's rect, (0, 0) its lower left and (1, 1) its upper
// right. With both anchors at one point, `size` is the element's size and `anchoredPosition`
// moves its pivot from that point. With the anchors apart (stretched), the element spans the
// anchors and `size` is added to that span: {-20, -20} on anchors (0, 0)-(1, 1) leaves a margin
// of 10 on every side when the pivot is centred; the pivot says which side gives way.
//
// The parent's rect is that of the nearest ancestor with a UiRect, or the whole canvas when a
// Canvas comes first; an element that holds a Canvas itself covers its canvas. Outside any canvas
// the screen, in pixels, stands in for one. The object's Transform plays no part in the layout.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/ui/Rect.h"

namespace tg {

class Canvas;

class UiRect : public Component {
    TG_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100.0f, 100.0f};
    Vec2 anchoredPosition{0.0f, 0.0f};

    // In canvas units (lower left origin, y up).
    Rect rectInCanvas() const;
    // In screen pixels (top left origin, y down).
    Rect rectOnScreen() const;
    // The nearest canvas at or above this element; nullptr outside any.
    Canvas* canvas() const;
};

}  // namespace tg
