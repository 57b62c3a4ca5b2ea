// UIManager: the in-mission panel manager. It owns the on-screen panels of a level (heads-up
// display, tutorial, pause, mission complete, mission failed, the full-screen fade), sets the
// global time scale for each, decides which scene comes when the player leaves, and tells the ad
// facade when to show or hide the banner and offer a rewarded video.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/state/MissionPanels.h"

namespace tg::game {

class UIManager : public Component, public MissionPanels {
    TG_COMPONENT(UIManager)
public:
    static Ref<UIManager> instance;

    Ref<GameObject> pauseMenu;
    Ref<GameObject> loading;
    Ref<GameObject> gameComplete;
    Ref<GameObject> gameFailed;
    Ref<GameObject> Tutorial;
    Ref<GameObject> PauseButton;
    Ref<GameObject> TimeBar;
    Ref<GameObject> ZoombieCountingBar;
    Ref<GameObject> Healthbar;
    Ref<GameObject> Map;
    Ref<GameObject> controls;
    Ref<Text> TutorialText;
    std::vector<std::string> Message;
    Ref<GameObject> skipbutton;
    Ref<GameObject> FadeImage;
    Ref<Text> kill;
    Ref<Text> TotalKill;
    Ref<Text> Clip;
    Ref<AudioSource> Source;
    bool gameOver = false;

    void onCreate() override;
    void onStart() override;

    // Entry points of the mission's other components.
    void ClearUI() override;
    void showUI() override;
    void Complete_On_Delay() override;
    void Failed_On_Delay();
    void FailedFunction() override;
    void LevelComplete();

    // What the mission's components reach through MissionPanels.
    GameObject& briefingPanel() override { return *Tutorial; }
    Text& briefingLabel() override { return *TutorialText; }
    GameObject& skipButton() override { return *skipbutton; }
    const std::vector<std::string>& tutorialLines() const override { return Message; }
    Text& killsLeftLabel() override { return *kill; }
    Text& killsTotalLabel() override { return *TotalKill; }

    // Panel buttons.
    void pauseFunction();
    void ResumeFun();
    void RestartFun();
    void MenuFun();
    void NextFunction();
    void SkipTutorial();
    void ClearPanel();
    void Yes();
    void BackButton();
    void Wait();
    void shop() {}
    void WatchVideoNo() {}
    void RewardedVideo() {}

    // Targets of the manager's own delayed calls.
    void MenuFun_On_Delay();
    void Restart_On_Delay();
    void ResumeFun_On_Delay();
    void NextFun_On_Delay();

    using Result = MissionPanels::Result;
    Result result() const override { return result_; }

private:
    void showPanel(Ref<GameObject>& panel);
    void leave(bool hideBanner, const char* delayedCall);
    Routine afterARealSecond(std::string operation);
    bool claimResult(Result r, const char* what);
    bool requestResult(Result r, const char* what);
    void setFadeOpacity(float alpha);

    Result result_ = Result::None;
};

}  // namespace tg::game
