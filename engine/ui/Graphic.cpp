// Cross-fading a graphic's opacity and the colour it is drawn in.
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

constexpr double TimeEpsilon = 1e-9;  // so that 60 steps of 1/60 s end a 1-second fade on the 60th

double now(bool realTime) { return realTime ? Time::realTime() : Time::time(); }

}  // namespace

void Graphic::setOpacity(float alpha) {
    opacity_ = std::clamp(alpha, 0.0f, 1.0f);
    fade_.active = false;
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    UiSystem* ui = UiSystem::current();
    if (duration <= 0.0f || !ui || !isActiveAndEnabled()) {
        setOpacity(alpha);
        return;
    }
    fade_.active = true;
    fade_.realTime = ignoreTimeScale;
    // Starting from the present opacity lets a new fade take over a running one without a jump:
    // stopped at 0.4 on its way down, a fade to 1 climbs from 0.4.
    fade_.from = opacity_;
    fade_.to = std::clamp(alpha, 0.0f, 1.0f);
    fade_.start = now(ignoreTimeScale);
    fade_.duration = duration;
    ui->track(*this);
}

bool Graphic::advanceFade() {
    if (!fade_.active) return false;
    double elapsed = now(fade_.realTime) - fade_.start;
    // Lands on `to` exactly, with no rounding left over from the interpolation.
    if (elapsed + TimeEpsilon >= fade_.duration) {
        opacity_ = fade_.to;
        fade_.active = false;
        return false;
    }
    // A clock that reads earlier than the start holds the fade at `from`. Fading from 1 to 0.2
    // over 2 seconds, 0.5 seconds in gives t = 0.25 and an opacity of 0.8.
    float t = static_cast<float>(std::max(0.0, elapsed) / fade_.duration);
    opacity_ = fade_.from + (fade_.to - fade_.from) * t;
    return true;
}

void Graphic::onDisable() { fade_.active = false; }

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * opacity_};
}

}  // namespace tg
