// MovementCamera: turns its object (a camera, say) round a target's position about the vertical,
// 20 degrees a second at speed 1. The centre is where the target stood before the first frame.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class MovementCamera : public Component {
    TG_COMPONENT(MovementCamera)
public:
    Ref<GameObject> target;
    float speedMove = 1.0f;
    Vec3 point{0.0f};

    void onStart() override;
    void onUpdate() override;
};

}  // namespace tg::game
