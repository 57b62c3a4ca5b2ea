// Image: a coloured area of the element's rect, filled in part: `fillFraction` (0 to 1, values
// outside taken as the nearer end) of it shows. A horizontal fill grows from the left edge, a
// radial one sweeps clockwise from twelve o'clock about the rect's centre, like a clock hand.
#pragma once

#include "engine/ui/Graphic.h"

namespace tg {

enum class FillMethod { Horizontal, Radial };

class Image : public Graphic {
    TG_COMPONENT(Image)
public:
    float fillFraction = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;

    float fill() const;  // fillFraction, within 0 to 1
    // Whether this point of the canvas (canvas units) is inside the image's filled part.
    bool filledAt(Vec2 canvasPoint) const;
};

}  // namespace tg

TG_ENUM_NAMES(tg::FillMethod, "Horizontal", "Radial");
