// Beacon: turns its object about the world's up axis, so a window run shows motion.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class Beacon : public Component {
    TG_COMPONENT(Beacon)
public:
    float DegreesPerSecond = 90.0f;
    void onUpdate() override;
};

}  // namespace tg::game
