// Tweens of interface elements: a rect's anchored position. (An image's opacity has its own
// cross-fade, Graphic::crossFadeAlpha, and any number of a graphic can go through
// TweenSystem::property.)
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/UiRect.h"

namespace tg {

// Moves the rect's anchored position from where it stands when the tween starts moving to `to`.
Tween moveAnchored(TweenSystem& tweens, UiRect& rect, Vec2 to, float duration);

}  // namespace tg
