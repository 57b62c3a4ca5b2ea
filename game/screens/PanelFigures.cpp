/*
 * Builds the panel figures from shared mission state: the global kill count and the TimeController
 * instance, which must exist before timeText is called.
 */
#include "game/screens/PanelFigures.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "game/mission/TimeController.h"
#include "game/state/GlobalScripts.h"

namespace tg::game {

std::string killsText() { return std::to_string(GlobalScript::Killed); }

std::string timeText() {
    TimeController& t = *TimeController::Instance;
    return std::to_string(t.Minutes) + ":" + std::to_string(t.Seconds);
}

void countUp(Component& owner, Ref<Text> label, Ref<AudioSource> tick, int target) {
    TweenSystem* tweens = TweenSystem::current();
    // Label and tick are captured by value because the tween calls this after countUp has
    // returned.
    auto write = [label, tick](float v) {
        // Nearest whole number, halves to even.
        label->text = std::to_string(static_cast<long long>(std::nearbyint(v)));
        if (AudioSource* s = tick.get()) s->play();
    };
    // Without a tween system the final figure is written at once, with a single tick.
    if (!tweens) {
        write(static_cast<float>(target));
        return;
    }
    tweens->value(0.0f, static_cast<float>(target), 0.5f)
        .ease(Ease::EaseInOutCubic)
        .realTime()
        .owner(owner)
        .onUpdate(write);
}

}  // namespace tg::game
