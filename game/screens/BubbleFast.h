// BubbleFast: a button that pulses, its scale shrinking and growing by two percent every 0.2 real
// seconds for as long as it is enabled.
#pragma once

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace tg::game {

class BubbleFast : public Component {
    TG_COMPONENT(BubbleFast)
public:
    void onEnable() override;
    void onDisable() override;

private:
    void shrink();
    void grow();
    // One leg: the scale times `factor` over 0.2 real seconds, then `next`.
    void pulse(float factor, TweenId& id, void (BubbleFast::*next)());
    TweenId id1;
    TweenId id2;
};

}  // namespace tg::game
