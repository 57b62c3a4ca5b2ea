#include "game/characters/FaceCamera.h"

#include "engine/render/RenderComponents.h"

namespace tg::game {

void FaceCamera::describe(Schema<FaceCamera>&) {}

void FaceCamera::onLateUpdate() {
    // Only the picture shows which way the bar faces: where nothing draws, the frame does not
    // call this (LateUpdateOnlyForThePicture).
    Camera* cam = camera_.get();
    if (!cam || !cam->enabled() || !cam->gameObject().activeInHierarchy()) {
        cam = Camera::main(engine());
        camera_ = cam;
    }
    if (!cam) return;
    // Turned the way the camera looks (about the vertical only), so its face is square to the view.
    const Vec3 fwd = cam->transform().forward();
    const Vec3 flat(fwd.x, 0.0f, fwd.z);
    if (glm::length(flat) > 1e-4f) transform().setRotation(lookRotation(flat));
}

}  // namespace tg::game
