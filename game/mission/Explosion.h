// Explosion: what an explosion template carries. On its first frame it pushes every body within
// `radius` away from its centre (harder the nearer), flashes its light (if it has one) from
// `flash` down to nothing over `life` seconds, and is gone after `life`.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class Explosion : public Component {
    TG_COMPONENT(Explosion)
public:
    float radius = 8.0f;
    float impulse = 12.0f;  // at the centre, falling to 0 at the radius
    float flash = 8.0f;     // the light's intensity at the blast
    float life = 1.5f;

    void onStart() override;
    void onUpdate() override;

    int bodiesPushed() const { return pushed_; }

private:
    float age_ = 0.0f;
    int pushed_ = 0;
};

}  // namespace tg::game
