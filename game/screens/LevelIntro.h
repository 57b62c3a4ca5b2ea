// LevelIntro: switches on its list of objects whenever it is switched on.
#pragma once

#include <vector>
#include "engine/core/Engine.h"

namespace tg::game {

class LevelIntro : public Component {
    TG_COMPONENT(LevelIntro)
public:
    std::vector<Ref<GameObject>> ToEnable;
    void onEnable() override;
};

}  // namespace tg::game
