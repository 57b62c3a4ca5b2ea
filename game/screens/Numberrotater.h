// Numberrotater: counts from 0 to 300 over a real second each time it is switched on, writing each
// step to the log.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class Numberrotater : public Component {
    TG_COMPONENT(Numberrotater)
public:
    void onEnable() override;
};

}  // namespace tg::game
