// ObjectRotation: spins its object about its own axes, `speed` degrees a second about each axis
// whose flag is set: x first, then y, then z, each about the axes as the previous turn left them.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class ObjectRotation : public Component {
    TG_COMPONENT(ObjectRotation)
public:
    float speed = 0.0f;
    bool x = false;
    bool y = false;
    bool z = false;

    void onUpdate() override;
};

}  // namespace tg::game
