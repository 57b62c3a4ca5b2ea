// ActiveSwitch: lets a button show, hide or flip any object of its scene, the objects it binds
// it to being passed as the argument: {"component": "ActiveSwitch", "operation": "Show",
// "argument": {"ref": "Canvas/Settings"}}. One on a scene's interface root serves every button.
#pragma once

#include "engine/core/Engine.h"

namespace tg {

class ActiveSwitch : public Component {
    TG_COMPONENT(ActiveSwitch)
public:
    void Show(Ref<GameObject> object);
    void Hide(Ref<GameObject> object);
    void Flip(Ref<GameObject> object);
};

}  // namespace tg
