/*
 * Starts one value tween per enable and logs from its update callback; without a tween system
 * nothing is logged.
 */
#include "game/screens/Numberrotater.h"

#include <cstdio>
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace tg::game {

void Numberrotater::describe(Schema<Numberrotater>&) {}

void Numberrotater::onEnable() {
    TweenSystem* tweens = TweenSystem::current();
    if (!tweens) return;
    tweens->value(0.0f, 300.0f, 1.0f)
        .ease(Ease::EaseInOutCubic)
        .realTime()
        .owner(*this)
        .onUpdate([](float v) {
            char buf[32];
            // %g drops trailing zeros, so 150.0 logs as value150 and 2.5 as value2.5.
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
            Log::info(std::string("value") + buf);
        });
}

}  // namespace tg::game
