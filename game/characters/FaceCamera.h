// FaceCamera: keeps its object turned towards the main camera (a health bar over a head reads
// the same from every side).
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class FaceCamera : public Component {
    TG_COMPONENT(FaceCamera)
public:
    void onLateUpdate() override;
};

}  // namespace tg::game
