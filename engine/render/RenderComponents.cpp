// Camera, MeshRenderer, Light and Environment: their descriptions.
#include "engine/render/RenderComponents.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Models.h"

namespace tg {

// ---- Camera ----

void Camera::describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView);
    s.field("nearClip", &Camera::nearClip);
    s.field("farClip", &Camera::farClip);
    s.field("clearFlags", &Camera::clearFlags);
    s.field("backgroundColor", &Camera::backgroundColor);
}

// Order in the live list settles ties: the first tagged camera ends the search, and the first
// untagged one is only held in reserve.
Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : engine.liveComponents<Camera>()) {
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::main() {
    const Engine* e = Engine::current();
    return e ? main(*e) : nullptr;
}

// ---- MeshRenderer ----

void MeshRenderer::describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
    s.field("castShadows", &MeshRenderer::castShadows);
    s.field("receiveShadows", &MeshRenderer::receiveShadows);
    s.prefetch(&MeshRenderer::prefetchModel);
}

void MeshRenderer::prefetchModel() const { Models::prefetch(mesh); }

const ModelSet* MeshRenderer::models() {
    // The null test covers the first call; the name test catches a later change of mesh.
    if (!set_ || loaded_ != mesh) {
        // A borrowed address: the set must stay in place for as long as this renderer uses it.
        set_ = &Models::get(mesh);
        loaded_ = mesh;
        // The old pose was made for the previous model's nodes. The renderer compares only node
        // counts, so a new model with equally many would otherwise take it.
        posed_ = false;
    }
    return set_;
}

const Model* MeshRenderer::model() {
    const ModelSet* s = models();
    return s ? s->model.get() : nullptr;
}

// Loaded while the scene wakes, not in its first drawn frame.
void MeshRenderer::onEnable() { models(); }

// ---- Light ----

void Light::describe(Schema<Light>& s) {
    s.field("lightType", &Light::type);  // "type" names the component itself in a scene file
    s.field("color", &Light::color);
    s.field("intensity", &Light::intensity);
    s.field("range", &Light::range);
    // The full cone: collectLights clamps it to 1..179 and halves it, so 30 gives the cosine of 15
    // degrees, about 0.966.
    s.field("spotAngle", &Light::spotAngle);
    s.field("shadows", &Light::shadows);
}

// ---- Environment ----

void Environment::describe(Schema<Environment>& s) {
    s.field("skybox", &Environment::skybox);
    s.field("ambientColor", &Environment::ambientColor);
    s.field("fog", &Environment::fog);
    s.field("fogColor", &Environment::fogColor);
    s.field("fogStart", &Environment::fogStart);
    // Fog grows linearly between the two distances: with 60 and 380, a point 220 metres away is
    // half fogged, (220 - 60) / 320.
    s.field("fogEnd", &Environment::fogEnd);
}

// Copies the values once: a field changed later has no effect until the next enable, and of
// several environments the last enabled overwrites the others.
void Environment::onEnable() {
    RenderSettings& settings = RenderSettings::of(engine());
    settings.skybox = skybox;
    settings.ambientColor = ambientColor;
    settings.fog = fog;
    settings.fogColor = fogColor;
    settings.fogStart = fogStart;
    settings.fogEnd = fogEnd;
}

void registerRenderComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Camera>();
    r.add<MeshRenderer>();
    r.add<Light>();
    r.add<Environment>();
}

}  // namespace tg
