/*
 * Routes the menu's buttons through a few shared helpers: both ways forward use goOn, and opening
 * or refusing the exit dialog uses showExitDialog. Each helper plays the button sound before it
 * acts, as does the confirmed exit.
 */
#include "game/menus/MainMenu.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"

namespace tg::game {

bool MainMenu::ads = false;
bool MainMenu::mainmenufirst = true;
bool MainMenu::adsalternative = true;

void MainMenu::describe(Schema<MainMenu>& s) {
    s.field("dialogexit", &MainMenu::dialogexit);
    s.field("play", &MainMenu::play);
    s.field("ContinueBtn", &MainMenu::ContinueBtn);
    s.field("feedback", &MainMenu::feedback);
    s.field("exitbt", &MainMenu::exitbt);
    s.field("playerobj1", &MainMenu::playerobj1);
    s.field("buttonSound", &MainMenu::buttonSound);
    s.field("gamename", &MainMenu::gamename);
    s.operation("Play", &MainMenu::Play);
    s.operation("Continue", &MainMenu::Continue);
    s.operation("Exit", &MainMenu::Exit);
    s.operation("ButtonYes", &MainMenu::ButtonYes);
    s.operation("ButtonNo", &MainMenu::ButtonNo);
    s.operation("FeedBack", &MainMenu::FeedBack);
}

void MainMenu::onStart() { Exitadd = false; }

// A missing AudioSource is only logged, so the button still does its work.
void MainMenu::click() {
    if (AudioSource* source = getComponent<AudioSource>()) {
        source->playOneShot(buttonSound);
    } else {
        Log::error("MainMenu: " + gameObject().path() + " has no AudioSource for the button sound");
    }
}

// Depends on the build order: from build index 0 this loads scene 1. This scene must therefore not
// be the last in the build.
void MainMenu::goOn() {
    click();
    if (mainmenufirst) mainmenufirst = false;
    SceneManager& scenes = *SceneManager::current();
    scenes.loadScene(scenes.activeBuildIndex() + 1);
}

void MainMenu::Play() { goOn(); }
void MainMenu::Continue() { goOn(); }

// The dialog and the listed menu objects are always in opposite states: opening it hides them,
// closing it brings them back.
void MainMenu::showExitDialog(bool open) {
    click();
    dialogexit->setActive(open);
    for (const Ref<GameObject>* o : {&play, &feedback, &exitbt, &playerobj1}) (*o)->setActive(!open);
}

void MainMenu::Exit() { showExitDialog(true); }
void MainMenu::ButtonNo() { showExitDialog(false); }

void MainMenu::ButtonYes() {
    click();
    Application::quit();
}

}  // namespace tg::game
