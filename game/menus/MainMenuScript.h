// MainMenuScript: the main menu. It shows the coin balance, asks for a rewarded video on arrival,
// goes on to "LevelSelection" 10 seconds after play, opens the store page, the more-apps and the
// privacy-policy links, grants free coins, switches the menu's panels and quits after the exit
// confirmation. The panel flags are state only: the buttons' own bindings show and hide panels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

namespace tg::game {

class MainMenuScript : public Component {
    TG_COMPONENT(MainMenuScript)
public:
    Ref<GameObject> rateusbutton;
    Ref<GameObject> moreapp;
    Ref<GameObject> privacypolicybutton;
    Ref<GameObject> playbutton;
    Ref<GameObject> quitbutton;
    std::vector<Ref<GameObject>> UIMenu;
    Ref<Text> EarningText;
    bool isExit = false;
    bool isPrivacyPolicy = false;
    bool isLevelSelection = false;
    bool isSettingsPanel = false;
    static bool PPolicy;

    void onStart() override;

    void Play();
    void OnDelay();
    void RateUs();
    void MoreApps(std::string moreApps);
    void PrivacyPolicy(std::string pp);
    void PrivacyPolicyShowPanel();
    void PrivacyPolicyHidePanel();
    void FreeCash();
    void RewardedVideo();
    void ExitFun();
    void NoQuit();
    void YesQuit();
    void Adds_On_PlayButton();
    void Back_To_MainMenu();
    void SettignsPanelTrue();
    void SettignsPanelFalse();
    void LevelSelectionFalse();
    void EnableMenu(Ref<GameObject> Obj);
    void shop() {}
    void Nowatchvideo() {}
    void UnlockAll() {}

    std::string dumpText() const override;

private:
    void showBalance();
};

}  // namespace tg::game
