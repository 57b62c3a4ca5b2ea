// RenderSettings: what the scene as a whole is drawn with: the sky (a named sky material or the
// plain day gradient), the ambient light and the fog. A system the engine owns: the renderer
// reads its engine's each frame, a scene sets them through an Environment component, and each
// scene starts from the defaults (they go back to them as the old scene is unloaded).
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/EngineSystem.h"

namespace tg {

class Engine;

// A sky: a gradient from the zenith through the horizon to below it, and the sun's tint.
struct SkyGradient {
    Color top{0.33f, 0.55f, 0.86f, 1.0f};
    Color horizon{0.78f, 0.85f, 0.92f, 1.0f};
    Color bottom{0.42f, 0.42f, 0.40f, 1.0f};
};

class RenderSettings : public EngineSystem {
public:
    // The sky material's name ("" for the renderer's plain sky).
    std::string skybox;
    Color ambientColor{0.42f, 0.45f, 0.50f, 1.0f};  // light from everywhere, added to every lit surface
    bool fog = true;
    Color fogColor{0.74f, 0.80f, 0.86f, 1.0f};
    float fogStart = 60.0f, fogEnd = 380.0f;  // metres from the camera: linear fog from clear to full

    // The engine's settings, added to it with the defaults when it has none yet.
    static RenderSettings& of(Engine& engine);
    // The engine's settings, or the defaults when it has none.
    static const RenderSettings& read(const Engine& engine);

    // Back to the defaults.
    void reset() { *this = RenderSettings(); }
    // The gradient of the current sky material; a name the renderer does not know is logged once
    // and drawn as the plain sky. Known names: "Day", "Dusk", "Night", "Overcast".
    const SkyGradient& sky() const;

    PhaseSet phases() const override { return {}; }
    void sceneUnloading() override { reset(); }

    RenderSettings() = default;
    RenderSettings& operator=(const RenderSettings& o) {
        skybox = o.skybox;
        ambientColor = o.ambientColor;
        fog = o.fog;
        fogColor = o.fogColor;
        fogStart = o.fogStart;
        fogEnd = o.fogEnd;
        return *this;
    }
};

}  // namespace tg
