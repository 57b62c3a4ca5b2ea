// RenderSettings: what the scene as a whole is drawn with: the sky (a named sky material or the
// plain day gradient), the ambient light and the fog. The renderer reads these each frame; a
// scene sets them through an Environment component, and each scene starts from the defaults.
#pragma once

#include <string>

#include "engine/core/Color.h"

namespace tg {

// A sky: a gradient from the zenith through the horizon to below it, and the sun's tint.
struct SkyGradient {
    Color top{0.33f, 0.55f, 0.86f, 1.0f};
    Color horizon{0.78f, 0.85f, 0.92f, 1.0f};
    Color bottom{0.42f, 0.42f, 0.40f, 1.0f};
};

struct RenderSettings {
    // The sky material's name ("" for the renderer's plain sky).
    static std::string skybox;
    static Color ambientColor;  // light from everywhere, added to every lit surface
    static bool fog;
    static Color fogColor;
    static float fogStart, fogEnd;  // metres from the camera: linear fog from clear to full

    // Back to the defaults (a scene change does this before the new scene's objects wake).
    static void reset();
    // The gradient of the current sky material; a name the renderer does not know is logged once
    // and drawn as the plain sky. Known names: "Day", "Dusk", "Night", "Overcast".
    static const SkyGradient& sky();
};

}  // namespace tg
