// WeaponController: binds itself to the soldier's motor (the objective controller's Player) before
// its first frame.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class CharacterMotor;

class WeaponController : public Component {
    TG_COMPONENT(WeaponController)
public:
    int index = 0;

    void onStart() override;
    CharacterMotor* motor() const { return cm.get(); }

private:
    Ref<CharacterMotor> cm;
};

}  // namespace tg::game
