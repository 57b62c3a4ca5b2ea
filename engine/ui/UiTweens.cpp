#include "engine/ui/UiTweens.h"

#include <memory>
#include <optional>

namespace tg {

Tween moveAnchored(TweenSystem& tweens, UiRect& rect, Vec2 to, float duration) {
    Ref<UiRect> target = rect;
    auto from = std::make_shared<std::optional<Vec2>>();
    return tweens.value(0.0f, 1.0f, duration).owner(rect).onUpdate([target, from, to](float t) {
        UiRect* r = target.get();
        if (!r) return;
        if (!*from) *from = r->anchoredPosition;  // read once, on the first step after any delay
        r->anchoredPosition = **from + (to - **from) * t;
    });
}

}  // namespace tg
