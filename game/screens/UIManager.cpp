#include "game/screens/UIManager.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/ads/TovrelAds.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/TimeController.h"

namespace tg::game {

Ref<UIManager> UIManager::instance;

void UIManager::describe(Schema<UIManager>& s) {
    s.field("pauseMenu", &UIManager::pauseMenu);
    s.field("loading", &UIManager::loading);
    s.field("gameComplete", &UIManager::gameComplete);
    s.field("gameFailed", &UIManager::gameFailed);
    s.field("Tutorial", &UIManager::Tutorial);
    s.field("PauseButton", &UIManager::PauseButton);
    s.field("TimeBar", &UIManager::TimeBar);
    s.field("ZoombieCountingBar", &UIManager::ZoombieCountingBar);
    s.field("Healthbar", &UIManager::Healthbar);
    s.field("Map", &UIManager::Map);
    s.field("controls", &UIManager::controls);
    s.field("TutorialText", &UIManager::TutorialText);
    s.field("Message", &UIManager::Message);
    s.field("skipbutton", &UIManager::skipbutton);
    s.field("FadeImage", &UIManager::FadeImage);
    s.field("kill", &UIManager::kill);
    s.field("TotalKill", &UIManager::TotalKill);
    s.field("Clip", &UIManager::Clip);
    s.field("Source", &UIManager::Source);
    s.field("gameOver", &UIManager::gameOver);
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (UIManager::*)()>>{
             {"ClearUI", &UIManager::ClearUI},
             {"showUI", &UIManager::showUI},
             {"Complete_On_Delay", &UIManager::Complete_On_Delay},
             {"Failed_On_Delay", &UIManager::Failed_On_Delay},
             {"FailedFunction", &UIManager::FailedFunction},
             {"LevelComplete", &UIManager::LevelComplete},
             {"pauseFunction", &UIManager::pauseFunction},
             {"ResumeFun", &UIManager::ResumeFun},
             {"RestartFun", &UIManager::RestartFun},
             {"MenuFun", &UIManager::MenuFun},
             {"NextFunction", &UIManager::NextFunction},
             {"SkipTutorial", &UIManager::SkipTutorial},
             {"ClearPanel", &UIManager::ClearPanel},
             {"Yes", &UIManager::Yes},
             {"BackButton", &UIManager::BackButton},
             {"Wait", &UIManager::Wait},
             {"shop", &UIManager::shop},
             {"WatchVideoNo", &UIManager::WatchVideoNo},
             {"RewardedVideo", &UIManager::RewardedVideo},
             {"MenuFun_On_Delay", &UIManager::MenuFun_On_Delay},
             {"Restart_On_Delay", &UIManager::Restart_On_Delay},
             {"ResumeFun_On_Delay", &UIManager::ResumeFun_On_Delay},
             {"NextFun_On_Delay", &UIManager::NextFun_On_Delay}})
        s.operation(name, fn);
}

void UIManager::onCreate() {
    instance = this;
    becomeCurrent(*this);
    Time::setTargetFrameRate(60);
}

void UIManager::onStart() {
    Application::setScreenNeverSleeps(true);
    Time::setTimeScale(1.0f);
    withAds([](TovrelAds& a) { a.ShowSmartBanner(); });
}

void UIManager::ClearUI() {
    Map->setActive(false);
    ZoombieCountingBar->setActive(false);
    Healthbar->setActive(false);
    TimeBar->setActive(false);
    PauseButton->setActive(false);
}

void UIManager::showUI() {
    Map->setActive(true);
    ZoombieCountingBar->setActive(true);
    Healthbar->setActive(true);
    TimeBar->setActive(true);
    PauseButton->setActive(true);
    controls->setActive(true);
}

bool UIManager::claimResult(Result r, const char* what) {
    // The level's first result stands: a soldier who dies after the last kill still wins, and a
    // kill after the failure does not turn it into a win.
    if (result_ != Result::None && result_ != r) {
        Log::info(std::string("UIManager: ") + what + " ignored: the level already " +
                  (result_ == Result::Complete ? "is won" : "has failed"));
        return false;
    }
    // The time-out's failure is decided at the time-out, though its panel comes three seconds later:
    // a last kill in between does not win the level.
    TimeController* clock = TimeController::Instance.get();
    if (r == Result::Complete && result_ == Result::None && clock && clock->lostToTheClock()) {
        Log::info(std::string("UIManager: ") + what + " ignored: the time ran out first");
        return false;
    }
    result_ = r;
    return true;
}

bool UIManager::requestResult(Result r, const char* what) {
    // A result is asked for once: the survival level's time running out after its last kill must
    // not open the complete panel (and ask for its ad) a second time.
    if (result_ == r) {
        Log::info(std::string("UIManager: ") + what + " already asked for");
        return false;
    }
    return claimResult(r, what);
}

void UIManager::Complete_On_Delay() {
    if (requestResult(Result::Complete, "completion")) invoke("LevelComplete", 2.0);
}

void UIManager::Failed_On_Delay() {
    if (requestResult(Result::Failed, "failure")) invoke("FailedFunction", 3.0);
}

void UIManager::showPanel(Ref<GameObject>& panel) {
    withAds([](TovrelAds& a) {
        a.HideBanner();
        a.ShowRewardedVideo();
    });
    panel->setActive(true);
    Time::setTimeScale(0.001f);
}

void UIManager::FailedFunction() {
    if (claimResult(Result::Failed, "failure")) showPanel(gameFailed);
}

void UIManager::LevelComplete() {
    if (claimResult(Result::Complete, "completion")) showPanel(gameComplete);
}

void UIManager::pauseFunction() {
    if (isRoutineRunning("ResumeFun_On_Delay")) {
        // Paused again during the resume's second: stay paused under the panel still showing,
        // rather than let the resume take the panel away from a game that is held.
        stopRoutine("ResumeFun_On_Delay");
        setFadeOpacity(0.0f);
        FadeImage->setActive(false);
    }
    showPanel(pauseMenu);
}

void UIManager::leave(bool hideBanner, const char* delayedCall) {
    if (hideBanner) withAds([](TovrelAds& a) { a.HideBanner(); });
    Time::setTimeScale(1.0f);
    FadeImage->setActive(true);
    if (auto* image = FadeImage->getComponent<Image>()) {
        if (TweenSystem* tweens = TweenSystem::current()) {
            tweens
                ->property(
                    *image, [image] { return image->opacity(); }, [image](float a) { image->setOpacity(a); }, 1.0f,
                    1.0f)
                .realTime();
        } else {
            image->setOpacity(1.0f);
        }
    } else {
        Log::error("UIManager: the fade object " + FadeImage->path() + " has no Image");
    }
    startRoutine(afterARealSecond(delayedCall), delayedCall);
}

// The time scale is 1 when a leaving operation starts, but a result panel that was already on its
// way may open within the second and near-freeze the game: a scaled wait would then last a
// thousand times longer, holding the resume, restart or menu for minutes.
Routine UIManager::afterARealSecond(std::string operation) {
    co_await realSeconds(1.0);
    call(operation);
}

void UIManager::setFadeOpacity(float alpha) {
    if (auto* image = FadeImage->getComponent<Image>()) {
        if (TweenSystem* tweens = TweenSystem::current()) tweens->cancelAll(*FadeImage);
        image->setOpacity(alpha);
    }
}

void UIManager::MenuFun() { leave(true, "MenuFun_On_Delay"); }
void UIManager::NextFunction() { leave(true, "NextFun_On_Delay"); }
void UIManager::RestartFun() { leave(false, "Restart_On_Delay"); }
void UIManager::ResumeFun() { leave(false, "ResumeFun_On_Delay"); }

void UIManager::MenuFun_On_Delay() { SceneManager::current()->loadScene("MainMenu"); }
void UIManager::NextFun_On_Delay() { SceneManager::current()->loadScene("MainMenu"); }

void UIManager::Restart_On_Delay() {
    setFadeOpacity(0.0f);
    SceneManager* scenes = SceneManager::current();
    if (scenes->activeBuildIndex() >= 0)
        scenes->loadScene(scenes->activeBuildIndex());
    else
        scenes->loadScene(engine().scene().file);  // a scene run from its file, outside the build
}

void UIManager::ResumeFun_On_Delay() {
    // A result panel that opened during the resume keeps the banner down, as it does when it opens.
    const bool resultShown = gameComplete->activeSelf() || gameFailed->activeSelf();
    if (!resultShown) withAds([](TovrelAds& a) { a.ShowSmartBanner(); });
    pauseMenu->setActive(false);
    setFadeOpacity(0.0f);
    FadeImage->setActive(false);
}

void UIManager::SkipTutorial() {
    ObjectiveHandler::instance->Play();
    Tutorial->setActive(false);
    TutorialText->gameObject().setActive(false);
}

void UIManager::ClearPanel() {
    pauseMenu->setActive(false);
    gameFailed->setActive(false);
    gameComplete->setActive(false);
}

void UIManager::Yes() { SceneManager::current()->loadScene("Main Menu"); }

void UIManager::BackButton() {
    loading->setActive(true);
    SceneManager::current()->loadScene("Main Menu");
}

void UIManager::Wait() { gameOver = true; }

}  // namespace tg::game
