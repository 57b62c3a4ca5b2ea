// Graphic: what Text and Image share: a colour, an opacity that can cross-fade over time, and
// the tint a button lays over it while pressed or disabled.
//
// The colour drawn is `drawColor()`: the colour times the tint, with its alpha also times the
// opacity. The opacity is separate from the colour's alpha, so a fade never loses the alpha the
// scene gave.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"

namespace tg {

class Graphic : public Component {
public:
    Color color = Color::white();
    // A graphic that catches the pointer: a click on it goes to the button it belongs to (itself
    // or an ancestor), or nowhere, so a panel's backdrop keeps clicks off the buttons beneath it.
    bool raycastTarget = false;

    float opacity() const { return opacity_; }
    // At once, ending any fade.
    void setOpacity(float alpha);
    // Fades the opacity from where it stands to `alpha` (0 to 1) over `duration` seconds, of game
    // time or, with ignoreTimeScale, of real time. It advances once a frame with the tweens. A
    // duration of 0 or less, a graphic that is not active and enabled, or a run without a
    // UiSystem sets the opacity at once. Deactivating the graphic ends its fade where it stands.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool fading() const { return fade_.active; }

    Color tint() const { return tint_; }
    void setTint(Color tint) { tint_ = tint; }
    Color drawColor() const;

    void onDisable() override;

    // The UiSystem's step: moves a running fade to this frame's time; false once it is over.
    bool advanceFade();

protected:
    template <class T>
    static void describeGraphic(Schema<T>& s) {
        s.field("color", static_cast<Color T::*>(&Graphic::color));
        // The opacity a scene starts a graphic at (a fade image waiting at 0, say).
        s.field("opacity", static_cast<float T::*>(&Graphic::opacity_));
        s.field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }

private:
    struct Fade {
        bool active = false;
        bool realTime = false;
        float from = 1.0f;
        float to = 1.0f;
        double start = 0.0;
        double duration = 0.0;
    };

    float opacity_ = 1.0f;
    Color tint_ = Color::white();
    Fade fade_;
};

}  // namespace tg
