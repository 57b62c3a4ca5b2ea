/*
 * Handles the buttons of the main menu. Most panel handlers only set a flag, while EnableMenu
 * switches the panel objects themselves. The balance text is a copy of the stored coins, written
 * on start and after FreeCash, so any new code that changes the coins here must call showBalance
 * as well.
 */
#include "game/menus/MainMenuScript.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "game/ads/TovrelAds.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

bool MainMenuScript::PPolicy = true;

void MainMenuScript::describe(Schema<MainMenuScript>& s) {
    s.field("rateusbutton", &MainMenuScript::rateusbutton);
    s.field("moreapp", &MainMenuScript::moreapp);
    s.field("privacypolicybutton", &MainMenuScript::privacypolicybutton);
    s.field("playbutton", &MainMenuScript::playbutton);
    s.field("quitbutton", &MainMenuScript::quitbutton);
    s.field("UIMenu", &MainMenuScript::UIMenu);
    s.field("EarningText", &MainMenuScript::EarningText);
    // The table holds only methods that take no argument and return nothing, since all entries
    // share one member pointer type.
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (MainMenuScript::*)()>>{
             {"Play", &MainMenuScript::Play},
             {"OnDelay", &MainMenuScript::OnDelay},
             {"RateUs", &MainMenuScript::RateUs},
             {"PrivacyPolicyShowPanel", &MainMenuScript::PrivacyPolicyShowPanel},
             {"PrivacyPolicyHidePanel", &MainMenuScript::PrivacyPolicyHidePanel},
             {"FreeCash", &MainMenuScript::FreeCash},
             {"RewardedVideo", &MainMenuScript::RewardedVideo},
             {"ExitFun", &MainMenuScript::ExitFun},
             {"NoQuit", &MainMenuScript::NoQuit},
             {"YesQuit", &MainMenuScript::YesQuit},
             {"Adds_On_PlayButton", &MainMenuScript::Adds_On_PlayButton},
             {"Back_To_MainMenu", &MainMenuScript::Back_To_MainMenu},
             {"SettignsPanelTrue", &MainMenuScript::SettignsPanelTrue},
             {"SettignsPanelFalse", &MainMenuScript::SettignsPanelFalse},
             {"LevelSelectionFalse", &MainMenuScript::LevelSelectionFalse},
             {"shop", &MainMenuScript::shop},
             {"Nowatchvideo", &MainMenuScript::Nowatchvideo},
             {"UnlockAll", &MainMenuScript::UnlockAll}})
        s.operation(name, fn);
    // These three take an argument, so their pointers do not fit the table above and are
    // registered one by one.
    s.operation("MoreApps", &MainMenuScript::MoreApps);
    s.operation("PrivacyPolicy", &MainMenuScript::PrivacyPolicy);
    s.operation("EnableMenu", &MainMenuScript::EnableMenu);
}

// Resets three of the panel flags but leaves isPrivacyPolicy as it is.
void MainMenuScript::onStart() {
    showBalance();
    Time::setTimeScale(1.0f);
    isExit = false;
    isLevelSelection = false;
    isSettingsPanel = false;
    withAds([](TovrelAds& a) { a.ShowRewardedVideo(); });
}

void MainMenuScript::showBalance() { EarningText->text = std::to_string(get(keys::TotalEarning)); }

// Nothing cancels the delayed load: ten seconds after the first press the scene changes.
void MainMenuScript::Play() { invoke("OnDelay", 10.0); }

void MainMenuScript::OnDelay() { SceneManager::current()->loadScene("LevelSelection"); }

// The market scheme is handled by a store app on Android; the link is built from this
// application's own identifier, so it follows a change of package name.
void MainMenuScript::RateUs() { Application::openUrl("market://details?id=" + Application::identifier()); }

void MainMenuScript::MoreApps(std::string moreApps) { Application::openUrl(moreApps); }

// Clears the panel flag before leaving for the page, but unlike PrivacyPolicyHidePanel it stores
// nothing.
void MainMenuScript::PrivacyPolicy(std::string pp) {
    isPrivacyPolicy = false;
    Application::openUrl(pp);
}

void MainMenuScript::PrivacyPolicyShowPanel() { isPrivacyPolicy = true; }

// Besides clearing the flag, stores 1 under privacypolicy, so the dismissal is recorded beyond
// this screen.
void MainMenuScript::PrivacyPolicyHidePanel() {
    isPrivacyPolicy = false;
    set(keys::privacypolicy, 1);
}

void MainMenuScript::FreeCash() {
    addCoins(100);
    showBalance();
}

// Only stores the value 1; no ad is requested here.
void MainMenuScript::RewardedVideo() { set(keys::UnlockWeapon, 1); }

void MainMenuScript::ExitFun() { isExit = true; }
void MainMenuScript::NoQuit() { isExit = false; }

void MainMenuScript::YesQuit() {
    Application::quit();
    withAds([](TovrelAds& a) { a.ShowInterstitial(); });
}

void MainMenuScript::Adds_On_PlayButton() {
    withAds([](TovrelAds& a) { a.ShowInterstitial(); });
}

// Clears the level selection flag and makes sure that both buttons are visible; calling it when
// they already are changes nothing.
void MainMenuScript::Back_To_MainMenu() {
    isLevelSelection = false;
    playbutton->setActive(true);
    quitbutton->setActive(true);
}

void MainMenuScript::SettignsPanelTrue() { isSettingsPanel = true; }
void MainMenuScript::SettignsPanelFalse() { isSettingsPanel = false; }
void MainMenuScript::LevelSelectionFalse() { isLevelSelection = false; }

// Pressing the button of an open panel closes and reopens it, so its components see a disable
// and an enable.
void MainMenuScript::EnableMenu(Ref<GameObject> Obj) {
    // Obj need not be in UIMenu, so it is closed here explicitly; the loop alone would miss it and
    // it would see no disable.
    if (Obj->activeSelf()) Obj->setActive(false);
    for (const Ref<GameObject>& panel : UIMenu)
        if (GameObject* p = panel.get()) p->setActive(false);
    // Comes last because Obj may be one of the panels that the loop has just closed.
    Obj->setActive(true);
}

// With only the settings flag set this gives "exit 0 settings 1 privacy 0"; isLevelSelection is
// not included.
std::string MainMenuScript::dumpText() const {
    return std::string("exit ") + (isExit ? "1" : "0") + " settings " + (isSettingsPanel ? "1" : "0") +
           " privacy " + (isPrivacyPolicy ? "1" : "0");
}

}  // namespace tg::game
