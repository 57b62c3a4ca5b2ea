/*
 * Turns the saved outcome of a level into a result scene. onCreate applies the saved sound
 * settings, then onStart shows the matching face, moves the unlock on after a win, and adds the
 * level's earning to the balance whatever the outcome. After that the scene waits for a button or
 * the Escape key.
 */
#include "game/screens/GameOver.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/screens/BubbleFast.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

void GameOver::describe(Schema<GameOver>& s) {
    s.field("crash", &GameOver::crash);
    s.field("levelComplete", &GameOver::levelComplete);
    s.field("rateUs", &GameOver::rateUs);
    s.field("loading", &GameOver::loading);
    s.field("nextButton", &GameOver::nextButton);
    s.field("restart", &GameOver::restart);
    s.field("source", &GameOver::source);
    s.operation("NextBtnFun", &GameOver::NextBtnFun);
    s.operation("HomeBtnFun", &GameOver::HomeBtnFun);
    s.operation("RestartBtnFun", &GameOver::RestartBtnFun);
    s.operation("RateUs", &GameOver::RateUs);
}

void GameOver::onCreate() {
    // Both settings are stored as off switches: a non-zero Sound mutes this source, and a non-zero
    // Music sets the listener volume to 0.
    source->mute = get(keys::Sound) != 0;
    AudioListener::setVolume(get(keys::Music) != 0 ? 0.0f : 1.0f);
}

static void setPulse(GameObject& button, bool on) {
    if (auto* pulse = button.getComponent<BubbleFast>()) pulse->setEnabled(on);
}

void GameOver::onStart() {
    Application::setScreenNeverSleeps(true);
    const std::string outcome = get(keys::GameOver);
    if (outcome == "LevelComplete") {
        rateUs->setActive(true);
        // Only a win on the highest unlocked level moves the unlock on: with 5 unlocked, winning 5
        // gives 6, while replaying 3 leaves 5.
        if (get(keys::UnlockedLevel) == get(keys::Level))
            set(keys::UnlockedLevel, addSaturating(get(keys::UnlockedLevel), 1));
        levelComplete->setActive(true);
        // Level 14 still offers a next one; from 15 on the button neither pulses nor takes clicks.
        bool more = get(keys::Level) <= 14;
        setPulse(*nextButton, more);
        if (auto* b = nextButton->getComponent<Button>()) b->interactable = more;
    }
    if (outcome == "Crash") {
        crash->setActive(true);
        setPulse(*restart, true);
    }
    set(keys::TotalEarning, addSaturating(get(keys::TotalEarning), get(keys::Earning)));
}

void GameOver::onUpdate() {
    if (Input::getKeyDown(KeyCode::Escape)) SceneManager::current()->loadScene("Main Menu");
}

void GameOver::NextBtnFun() {
    loading->setActive(true);
    SceneManager::current()->loadScene("Main Menu");
}

void GameOver::HomeBtnFun() {
    loading->setActive(true);
    SceneManager::current()->loadScene("Main Menu");
}

void GameOver::RestartBtnFun() {
    loading->setActive(true);
    SceneManager::current()->loadSceneAsync("Game Play");
}

void GameOver::RateUs(std::string address) { Application::openUrl(address); }

}  // namespace tg::game
