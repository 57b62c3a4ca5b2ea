// RenderSettings: what the scene as a whole is drawn with. The renderer reads these each frame.
#pragma once

#include <string>

namespace tg {

struct RenderSettings {
    // The sky material's name ("" for the renderer's plain sky).
    static std::string skybox;
};

}  // namespace tg
