// An image's fields and the shape of its fill.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/ui/UiRect.h"

namespace tg {

void Image::describe(Schema<Image>& s) {
    describeGraphic(s);
    s.field("fillFraction", &Image::fillFraction);
    s.field("fillMethod", &Image::fillMethod);
}

float Image::fill() const { return std::clamp(fillFraction, 0.0f, 1.0f); }

bool Image::filledAt(Vec2 p) const {
    UiRect* r = getComponent<UiRect>();
    if (!r) return false;
    Rect rect = r->rectInCanvas();
    if (!rect.contains(p)) return false;
    float f = fill();
    if (f <= 0.0f) return false;
    if (f >= 1.0f) return true;
    if (fillMethod == FillMethod::Horizontal) return p.x < rect.min.x + f * rect.size().x;
    // Clockwise from straight up: up is 0, right a quarter, down a half.
    Vec2 d = p - rect.center();
    double turn = std::atan2(d.x, d.y) / (2.0 * std::numbers::pi);
    if (turn < 0.0) turn += 1.0;
    return turn < f;
}

}  // namespace tg
