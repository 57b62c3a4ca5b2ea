// PlayerController: the soldier's controls, read by name from the control set (the on-screen
// stick, pad and buttons, and the keyboard, mouse and game pad that feed the same names), handed
// to the soldier's motor every frame.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class PlayerController : public Component {
    TG_COMPONENT(PlayerController)
public:
    void onStart() override;
    void onUpdate() override;

    bool crouchToggled() const { return Crouch; }
    bool aimToggled() const { return aim; }

private:
    bool _wasSpaceDown = false;
    Vec3 _lastDirection{0.0f};  // kept for the scene; the controls do not use it
    bool Crouch = false;
    bool aim = false;
};

}  // namespace tg::game
