// HelicopterController: sends its object's position tween (a TweenPosition on the same object) on
// to a new destination: the tween's start becomes its old end, its end `To`, over 10 seconds.
// It only changes those three values; the tween itself decides when it plays.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class HelicopterController : public Component {
    TG_COMPONENT(HelicopterController)
public:
    Vec3 From{0.0f};
    Vec3 To{0.0f};

    void set();
};

}  // namespace tg::game
