// The drawing components: Camera, MeshRenderer, Light and Environment (the scene's sky, ambient
// light and fog). The renderer finds the live ones in the engine's live lists
// (engine.liveComponents<T>()), never by walking the scene.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Pose.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/data/Schema.h"
#include "engine/render/RenderSettings.h"

namespace tg {

struct ModelSet;
class Model;

enum class CameraClearFlags { Skybox, SolidColor };

class Camera : public Component {
    TG_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    // The enabled camera on an active object tagged "MainCamera", else the first enabled one;
    // null when the scene has none.
    static Camera* main(const Engine& engine);
    static Camera* main();  // of the running engine
};

class MeshRenderer : public Component {
    TG_COMPONENT(MeshRenderer)
public:
    std::string mesh;            // a built-in shape or a model under content/models
    Color color = Color::white();  // multiplies the model's own colours
    bool castShadows = true;
    bool receiveShadows = true;

    // The model drawn (null when `mesh` names none that loads); read again after `mesh` changes.
    const ModelSet* models();
    const Model* model();
    // The pose an Animator leaves for this frame; empty (the rest pose) when nothing animates it.
    Pose& pose() { return pose_; }
    bool posed() const { return posed_; }
    void setPosed(bool on) { posed_ = on; }

    void onEnable() override;
    // Reads the model ahead while the rest of its scene is built (Models::prefetch).
    void prefetchModel() const;

private:
    const ModelSet* set_ = nullptr;
    std::string loaded_;  // the `mesh` that `set_` was found for
    Pose pose_;
    bool posed_ = false;
};

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
    TG_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      // metres, point and spot
    float spotAngle = 30.0f;  // degrees across the cone
    LightShadows shadows = LightShadows::None;
};

// The scene's sky, ambient light and fog, put into RenderSettings when it becomes enabled.
class Environment : public Component {
    TG_COMPONENT(Environment)
public:
    std::string skybox;
    Color ambientColor{0.42f, 0.45f, 0.50f, 1.0f};
    bool fog = true;
    Color fogColor{0.74f, 0.80f, 0.86f, 1.0f};
    float fogStart = 60.0f;
    float fogEnd = 380.0f;

    void onEnable() override;
};

void registerRenderComponents();

}  // namespace tg

TG_ENUM_NAMES(tg::CameraClearFlags, "Skybox", "SolidColor");
TG_ENUM_NAMES(tg::LightType, "Directional", "Point", "Spot");
TG_ENUM_NAMES(tg::LightShadows, "None", "Hard", "Soft");
