// Splash: the first scene's one behaviour. Before its first frame it loads the scene named on it
// behind the loading screen and asks the ad facade for a rewarded video.
#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace tg::game {

class Splash : public Component {
    TG_COMPONENT(Splash)
public:
    std::string scenename;
    Ref<GameObject> loader;  // carries the SceneLoader

    void onStart() override;
};

}  // namespace tg::game
