/*
 * On Escape, presses at most one button, trying Resume before pause.
 */
#include "game/screens/PauseKey.h"

#include "engine/input/Input.h"
#include "engine/ui/UiNavigator.h"

namespace tg::game {

void PauseKey::describe(Schema<PauseKey>& s) {
    s.field("PauseButton", &PauseKey::PauseButton);
    s.field("ResumeButton", &PauseKey::ResumeButton);
}

void PauseKey::onUpdate() {
    if (!Input::getKeyDown(KeyCode::Escape)) return;
    if (ResumeButton && reachable(*ResumeButton)) {
        ResumeButton->press();
        // Stops here so that a pause button the resume made reachable is not pressed by the same
        // key stroke.
        return;
    }
    if (PauseButton && reachable(*PauseButton)) PauseButton->press();
}

}  // namespace tg::game
