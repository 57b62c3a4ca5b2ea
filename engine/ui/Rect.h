// Rect: an axis-aligned rectangle from a lower corner to an upper one, in canvas units or in
// screen pixels (the functions that return one say which).
#pragma once

#include "engine/core/Transform.h"

namespace tg {

struct Rect {
    Vec2 min{0.0f, 0.0f};
    Vec2 max{0.0f, 0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // The lower edges belong to the rect and the upper ones to its neighbour, so two rects that
    // touch never both hold a point. A rect turned inside out (a stretched rect inset past its
    // anchors) holds nothing.
    bool contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    bool operator==(const Rect&) const = default;
};

}  // namespace tg
