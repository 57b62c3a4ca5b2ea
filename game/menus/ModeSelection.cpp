/*
 * Turns button presses and the back key on the mode screen into scene changes, opened links or
 * quitting. Both modes go through choose, which raises the overlay, stores the mode and only then
 * starts the load. isExit mirrors the exit dialog and is changed by both onUpdate and NoExit.
 */
#include "game/menus/ModeSelection.h"

#include "engine/app/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void ModeSelection::describe(Schema<ModeSelection>& s) {
    s.field("loading", &ModeSelection::loading);
    s.field("exitDlg", &ModeSelection::exitDlg);
    s.operation("TrainingMode", &ModeSelection::TrainingMode);
    s.operation("CarrierMode", &ModeSelection::CarrierMode);
    s.operation("YesExit", &ModeSelection::YesExit);
    s.operation("NoExit", &ModeSelection::NoExit);
    s.operation("MoreApps", &ModeSelection::MoreApps);
    s.operation("Rateus", &ModeSelection::Rateus);
    s.operation("PrivacyPolicy", &ModeSelection::PrivacyPolicy);
}

void ModeSelection::onStart() {
    Application::setScreenNeverSleeps(true);
    Time::setTimeScale(1.0f);
}

void ModeSelection::onUpdate() {
    if (!Input::getKeyDown(KeyCode::Escape)) return;
    // The flag is flipped first and then copied to the dialog, so NoExit has to clear it too: left
    // true, the next Escape would turn it false and hide a dialog already hidden.
    isExit = !isExit;
    exitDlg->setActive(isExit);
}

void ModeSelection::choose(const char* mode, const char* scene) {
    loading->setActive(true);
    set(keys::Mode, mode);
    // Loading comes last so that the mode is already stored when the next scene starts.
    SceneManager::current()->loadSceneAsync(scene);
}

void ModeSelection::TrainingMode() { choose("Training", "Vehicle Selection"); }
void ModeSelection::CarrierMode() { choose("Carrier", "LevelSelection"); }

void ModeSelection::YesExit() { Application::quit(); }

void ModeSelection::NoExit() {
    exitDlg->setActive(false);
    isExit = false;
}

void ModeSelection::MoreApps(std::string moreApps) { Application::openUrl(moreApps); }
void ModeSelection::Rateus(std::string rateUs) { Application::openUrl(rateUs); }
void ModeSelection::PrivacyPolicy(std::string Policy) { Application::openUrl(Policy); }

}  // namespace tg::game
