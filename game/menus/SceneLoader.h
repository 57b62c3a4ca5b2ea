// SceneLoader: a scene's handle on the loading screen. Placed on an object of a front-end scene, it
// changes scenes behind the full-screen loading overlay with its progress bar; the splash and the
// level-selection screen are given one to load through.
#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace tg::game {

class SceneLoader : public Component {
    TG_COMPONENT(SceneLoader)
public:
    // By name or build number (a name made only of digits is taken as a build number). False,
    // with the error logged, when the build has no such scene.
    bool LoadScene(const std::string& scene);
    void LoadSceneOp(std::string scene) { LoadScene(scene); }

    // The loader on an object a button hands over; nullptr (and an error) when it carries none.
    static SceneLoader* on(const Ref<GameObject>& object, const char* who);
};

}  // namespace tg::game
