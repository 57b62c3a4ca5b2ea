// FaceCamera: keeps its object turned towards the main camera (a health bar over a head reads
// the same from every side), in runs that draw their frames; where nothing is drawn it leaves
// the object as it is.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"

namespace tg::game {

class FaceCamera : public Component {
    TG_COMPONENT(FaceCamera)
public:
    // Where nothing is drawn the frame leaves it out.
    static constexpr bool LateUpdateOnlyForThePicture = true;
    void onLateUpdate() override;

private:
    // The main camera, looked up again only once it is gone or off: finding it each frame would
    // walk the scene's cameras for every health bar.
    Ref<Camera> camera_;
};

}  // namespace tg::game
