// MouseLock: keeps the system cursor hidden, every frame, while its object is active.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class MouseLock : public Component {
    TG_COMPONENT(MouseLock)
public:
    void onUpdate() override;
};

}  // namespace tg::game
