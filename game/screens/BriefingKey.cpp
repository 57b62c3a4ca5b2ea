/*
 * Presses the Skip button on the frame a key or pad button goes down, provided the button is set
 * and reachable.
 */
#include "game/screens/BriefingKey.h"

#include "engine/input/Input.h"
#include "engine/ui/UiNavigator.h"

namespace tg::game {

void BriefingKey::describe(Schema<BriefingKey>& s) { s.field("SkipButton", &BriefingKey::SkipButton); }

void BriefingKey::onUpdate() {
    InputSystem* input = InputSystem::current();
    // The button's existence is checked before its state is asked for.
    const bool pad = input && input->hasButton("MenuSubmit") && input->buttonDown("MenuSubmit");
    if (!pad && !Input::getKeyDown(KeyCode::Return)) return;
    if (SkipButton && reachable(*SkipButton)) SkipButton->press();
}

}  // namespace tg::game
