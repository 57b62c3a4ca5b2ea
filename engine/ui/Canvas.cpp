// Canvas scaling and the conversions between canvas units and screen pixels.
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/ui/UiSystem.h"

namespace tg {

void Canvas::describe(Schema<Canvas>& s) {
    s.field("referenceResolution", &Canvas::referenceResolution);
    s.field("sortOrder", &Canvas::sortOrder);
    s.validate(&Canvas::validate);
}

void Canvas::validate(std::vector<std::string>& faults) const {
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f))
        faults.push_back("referenceResolution must be above 0 on both sides");
    // A tiny reference would scale every size and letter up beyond any screen.
    else if (referenceResolution.x < 100.0f || referenceResolution.y < 100.0f || referenceResolution.x > 100000.0f ||
             referenceResolution.y > 100000.0f)
        faults.push_back("referenceResolution must be from 100 to 100000 on both sides");
}

float Canvas::scale() const {
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f)) return 1.0f;
    Vec2 screen = Ui::screenSize();
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Vec2 Canvas::size() const { return Ui::screenSize() / scale(); }

Vec2 Canvas::toScreen(Vec2 p) const {
    float s = scale();
    return {p.x * s, Ui::screenSize().y - p.y * s};
}

Vec2 Canvas::toCanvas(Vec2 p) const {
    float s = scale();
    return {p.x / s, (Ui::screenSize().y - p.y) / s};
}

Rect Canvas::toScreen(const Rect& r) const {
    // The canvas's upper edge is the screen's top, so the corners swap their y.
    Vec2 a = toScreen(r.min), b = toScreen(r.max);
    return {{a.x, b.y}, {b.x, a.y}};
}

}  // namespace tg
