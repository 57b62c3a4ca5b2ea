// Canvas: the root of an interface tree. Its children are laid out on a reference resolution
// (1280x720 unless the scene says otherwise) that is scaled to the screen by the smaller of the
// two ratios, screen width over reference width and screen height over reference height. The
// whole reference area therefore always shows, and a screen of another shape gains room along
// its longer side: on a 2560x1080 screen a 1280x720 canvas is scaled by 1.5 and is 1706.7 units
// wide, so things anchored to the right edge stay on the right edge.
//
// Canvas units have their origin at the lower left with y up, as a designer places things;
// screen pixels have theirs at the top left with y down, as the window reports the pointer.
// A canvas covers the whole screen, also when it sits inside another one.
//
// Canvases are drawn, and take the pointer, in the order of their sortOrder, lowest first; those
// of one order go in scene order (kept objects after the scene's own). A canvas inside another
// goes with the outer one. Scenes leave it at 0; an overlay that must stay over every scene (the
// local ad network's placeholders) sets it higher.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/ui/Rect.h"

namespace tg {

class Canvas : public Component {
    TG_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280.0f, 720.0f};
    int sortOrder = 0;

    // Screen pixels per canvas unit, for the running screen size.
    float scale() const;
    // The canvas in its own units: the screen divided by the scale.
    Vec2 size() const;
    Rect rect() const { return {{0.0f, 0.0f}, size()}; }

    Vec2 toScreen(Vec2 canvasPoint) const;
    Vec2 toCanvas(Vec2 screenPoint) const;
    Rect toScreen(const Rect& canvasRect) const;

    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg
