#include "game/characters/PlayerController.h"

#include <cmath>

#include "engine/ui/Image.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/ChosenGun.h"
#include "game/characters/ControlSet.h"
#include "game/screens/UIManager.h"

namespace tg::game {

void PlayerController::describe(Schema<PlayerController>&) {}

void PlayerController::onStart() {
    // The soldier's health shows on the heads-up bar of the mission's panel manager.
    CharacterHealth* health = getComponent<CharacterHealth>();
    UIManager* ui = UIManager::instance.get();
    if (health && !health->HealthImage && ui && ui->Healthbar)
        health->HealthImage = ui->Healthbar->getComponent<Image>();
    if (CharacterMotor* m = getComponent<CharacterMotor>()) {
        // The gun chosen in the store is in hand (in its kind's slot); without one, slot 3.
        int slot = 3;
        if (ChosenGun* chosen = getComponent<ChosenGun>())
            if (const int s = chosen->arm(*m); s > 0) slot = s;
        m->inputWeapon(slot);
        Crouch = false;
        aim = false;
    }
}

void PlayerController::onUpdate() {
    // A jump is the press, not the hold.
    const bool j = controlHeld("Jump");
    bool jumpPress = false;
    if (!_wasSpaceDown) {
        _wasSpaceDown = j;
        jumpPress = j;
    } else if (!j) {
        _wasSpaceDown = false;
    }

    CharacterMotor* m = getComponent<CharacterMotor>();
    if (!m) return;
    if (jumpPress) m->inputJump();

    if (controlDown("C")) Crouch = !Crouch;
    if (Crouch) m->inputCrouch();

    // Each held slot button applies, in this order: the last one held wins the frame.
    static const char* const Slots[] = {"0", "1", "2", "3"};
    for (int s = 0; s < 4; ++s)
        if (controlHeld(Slots[s])) m->inputWeapon(s);

    if (controlHeld("R")) m->inputReload();
    if (controlHeld("F")) m->inputFire();

    if (controlDown("Z")) aim = !aim;
    if (aim) m->inputZoom();

    // Movement relative to where the soldier looks; always at full magnitude ("Sprint" changes
    // nothing).
    const Vec3 mv(controlAxis("H"), 0.0f, controlAxis("V"));
    Vec3 direction(0.0f);
    if (glm::length(mv) > 0.0f) direction = angleAxis(m->lookAngle(), Vec3(0, 1, 0)) * glm::normalize(mv);
    (void)controlHeld("Sprint");
    m->inputMovement(direction, 1.0f);
}

}  // namespace tg::game
