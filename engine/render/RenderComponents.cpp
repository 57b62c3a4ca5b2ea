// Camera, MeshRenderer, Light and Environment: their descriptions and their live lists.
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

Camera* Camera::main(const Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : LiveList<Camera>::all()) {
        if (&c->engine() != &engine || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::main() {
    const Engine* e = Engine::current();
    return e ? main(*e) : nullptr;
}

// Also when the engine goes without calling anything (a whole engine torn down).
Camera::~Camera() { LiveList<Camera>::remove(this); }

void Camera::onEnable() { LiveList<Camera>::add(this); }
void Camera::onDisable() { LiveList<Camera>::remove(this); }
void Camera::onDestroy() { LiveList<Camera>::remove(this); }

// ---- MeshRenderer ----

void MeshRenderer::describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
    s.field("castShadows", &MeshRenderer::castShadows);
    s.field("receiveShadows", &MeshRenderer::receiveShadows);
}

const ModelSet* MeshRenderer::models() {
    if (!set_ || loaded_ != mesh) {
        set_ = &Models::get(mesh);
        loaded_ = mesh;
        posed_ = false;
    }
    return set_;
}

const Model* MeshRenderer::model() {
    const ModelSet* s = models();
    return s ? s->model.get() : nullptr;
}

// Also when the engine goes without calling anything (a whole engine torn down).
MeshRenderer::~MeshRenderer() { LiveList<MeshRenderer>::remove(this); }

void MeshRenderer::onEnable() {
    LiveList<MeshRenderer>::add(this);
    models();  // loaded while the scene wakes, not in its first drawn frame
}
void MeshRenderer::onDisable() { LiveList<MeshRenderer>::remove(this); }
void MeshRenderer::onDestroy() { LiveList<MeshRenderer>::remove(this); }

// ---- Light ----

void Light::describe(Schema<Light>& s) {
    s.field("lightType", &Light::type);  // "type" names the component itself in a scene file
    s.field("color", &Light::color);
    s.field("intensity", &Light::intensity);
    s.field("range", &Light::range);
    s.field("spotAngle", &Light::spotAngle);
    s.field("shadows", &Light::shadows);
}

// Also when the engine goes without calling anything (a whole engine torn down).
Light::~Light() { LiveList<Light>::remove(this); }

void Light::onEnable() { LiveList<Light>::add(this); }
void Light::onDisable() { LiveList<Light>::remove(this); }
void Light::onDestroy() { LiveList<Light>::remove(this); }

// ---- Environment ----

void Environment::describe(Schema<Environment>& s) {
    s.field("skybox", &Environment::skybox);
    s.field("ambientColor", &Environment::ambientColor);
    s.field("fog", &Environment::fog);
    s.field("fogColor", &Environment::fogColor);
    s.field("fogStart", &Environment::fogStart);
    s.field("fogEnd", &Environment::fogEnd);
}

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
