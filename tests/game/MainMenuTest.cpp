// The main menu, its intro, its settings panel, the classic menu and mode selection, as the
// build's scenes lay them out.
#include <gtest/gtest.h>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/app/Application.h"
#include "engine/app/QualitySettings.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "game/menus/GameSettingsManager.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MainMenuAnimationHolder.h"
#include "game/menus/MainMenuScript.h"
#include "game/menus/ModeSelection.h"
#include "support/EngineFixture.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Runs the menu scenes with chosen stored values, calls the handlers or presses the buttons, and
// compares the store, the active panels, the log and the ad requests with what is expected. The
// intro tests instead build bare elements on an engine of their own and time when each first
// moves. Sound volume, quality level, time scale, tracing and the quit flag are static and outlive
// a scene, so tests that change them set them up or put them back around their checks. Delayed
// scene changes are checked by stepping to just before and just after the moment they are due.
struct InstalledAds {
    LocalAdNetwork net;
    // Declared after the network it is given, so the network is built first and destroyed last.
    tgtest::InstalledAds installed{net};
    bool asked(const std::string& request) const {
        // Looks for an exact text among the requests recorded since the last clear; order and
        // repeats do not matter.
        for (auto& r : net.requests())
            if (r.text() == request) return true;
        return false;
    }
};

// Trace records in the order they came, for checking what the menu asked the platform for.
std::vector<std::string> traces(const LogCapture& log) {
    std::vector<std::string> out;
    // Other levels are dropped, so ordinary Info lines cannot upset a comparison of the whole
    // list.
    for (const LogRecord& r : log.records())
        if (r.level == LogLevel::Trace) out.push_back(r.message);
    return out;
}

TEST(MainMenu, ArrivingShowsTheBalanceAndAsksForARewardedVideo) {
    InstalledAds ads;
    MissionScene m("MainMenu", {{"TotalEarning", 730}});
    // Set after the scene is built, so finding 1 below shows that the menu restores normal speed
    // within its first frame.
    Time::setTimeScale(0.001f);
    m.frames(1);
    EXPECT_EQ(m.text("Canvas/Main/Coins/Balance"), "730");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(ads.asked("showRewardedVideo " + tgtest::placementOf("MainMenu")));
    // Free coins: exactly 100 a press, the label at once, no advertisement involved.
    ads.net.clearRequests();
    m.the<MainMenuScript>().FreeCash();
    EXPECT_EQ(m.text("Canvas/Main/Coins/Balance"), "830");
    m.the<MainMenuScript>().FreeCash();
    EXPECT_EQ(m.store->getInt("TotalEarning", 0), 930);
    EXPECT_TRUE(ads.net.requests().empty());
}

TEST(MainMenu, PlayGoesOnToTheLevelSelectionTenSecondsLater) {
    MissionScene m("MainMenu");
    m.frames(1);
    m.the<MainMenuScript>().Play();
    m.seconds(9.9);
    EXPECT_EQ(m.scenes->activeName(), "MainMenu");
    m.seconds(0.2);
    EXPECT_EQ(m.scenes->activeName(), "LevelSelection");
}

TEST(MainMenu, EnableMenuLeavesThePanelAloneAndReopensAnOpenOne) {
    LogCapture log;
    MissionScene m("MainMenu");
    m.frames(1);
    MainMenuScript& menu = m.the<MainMenuScript>();
    menu.EnableMenu(m.object("Canvas/Settings").ref());
    EXPECT_TRUE(m.active("Canvas/Settings"));
    for (const char* other : {"Canvas/Main", "Canvas/GunStore", "Canvas/Privacy", "Canvas/Loading"})
        EXPECT_FALSE(m.active(other)) << other;
    // Its components see a disable and an enable: the settings panel reads the store again.
    menu.EnableMenu(m.object("Canvas/Settings").ref());
    EXPECT_TRUE(m.active("Canvas/Settings"));
    // One line from each opening. A count of 1 would mean that the second call left the open panel
    // untouched.
    EXPECT_EQ(log.count(LogLevel::Info, "sound_value:0"), 2u);
}

TEST(MainMenu, LinksOpenThroughTheOpenerAndQuittingComesBeforeTheInterstitial) {
    InstalledAds ads;
    Log::setTracing(true);
    LogCapture log;
    MissionScene m("MainMenu");
    m.frames(1);
    MainMenuScript& menu = m.the<MainMenuScript>();
    // Drops what arriving at the menu traced, such as its request for a video, because the list
    // below has to match in full.
    log.clear();
    menu.RateUs();
    menu.MoreApps("https://www.example.com/more");
    menu.PrivacyPolicyShowPanel();
    EXPECT_TRUE(menu.isPrivacyPolicy);
    menu.PrivacyPolicy("https://www.example.com/privacy");
    EXPECT_FALSE(menu.isPrivacyPolicy);
    menu.PrivacyPolicyHidePanel();
    EXPECT_EQ(m.store->getInt("privacypolicy", 0), 1);
    menu.ExitFun();
    EXPECT_TRUE(menu.isExit);
    menu.YesQuit();
    EXPECT_TRUE(Application::quitRequested());
    // The quit request is static and would still be set for the tests that follow.
    Application::resetQuit();
    Log::setTracing(false);
    const std::string placement = tgtest::placementOf("MainMenu");
    // Opening the panel, hiding it and asking to exit add no record. The interstitial comes after
    // "quit", so YesQuit has to request the quit before it shows the advertisement.
    EXPECT_EQ(traces(log), (std::vector<std::string>{"url market://details?id=com.townguard.game",
                                                     "url https://www.example.com/more",
                                                     "url https://www.example.com/privacy", "quit",
                                                     "ad showInterstitial " + placement}));
}

// ---- the intro ---------------------------------------------------------------------------

struct IntroTest : tgtest::EngineFixture {
    TweenSystem& tweens = engine.add<TweenSystem>();
    UiRect& element(const std::string& name) {
        UiRect& r = engine.createObject(name).addComponent<UiRect>();
        // Starts 400 to the side; the intro brings listed elements to zero, so both a move and its
        // end are easy to tell.
        r.anchoredPosition = {400, 0};
        return r;
    }
    // The first moment (in steps of `dt`) at which `rect` has left where it stood.
    double firstMove(UiRect& rect, double limit, double dt = 0.01) {
        // The start is read at the time of the call, so elements must be asked about in the order
        // they move; one already in motion would be reported at the next step. The result is the
        // engine's clock, not the time since the call, and -1 if nothing moved within the limit.
        const Vec2 start = rect.anchoredPosition;
        for (double t = 0; t < limit; t += dt) {
            engine.frame(dt);
            if (rect.anchoredPosition != start) return engine.clock().time;
        }
        return -1;
    }
};

TEST_F(IntroTest, HeadersSpringFirstThenTheSidesSlideInPairByPair) {
    UiRect& header = element("Header");
    UiRect& right0 = element("Right0");
    UiRect& right1 = element("Right1");
    UiRect& left0 = element("Left0");
    UiRect& left1 = element("Left1");
    auto& intro = engine.createObject("Intro").addComponent<MainMenuAnimationHolder>();
    // The lists are filled after the component is added, so it must not read them before the first
    // frame.
    intro.headerObjects = {header, };
    intro.objects_Right = {right0, right1};
    intro.objects_Left = {left0, left1};
    // 0.3 s, then the headers; 0.5 s, then each pair 0.1 s after the one before.
    EXPECT_NEAR(firstMove(header, 2.0), 0.31, 0.015);
    // 0.3 s, then 0.5 s, then 0.1 s for the first pair make 0.9; the move shows one 0.01 s step
    // later. The tolerance is a step and a half.
    EXPECT_NEAR(firstMove(right0, 2.0), 0.91, 0.015);
    EXPECT_EQ(left0.anchoredPosition, right0.anchoredPosition * Vec2(1, 1)) << "a pair moves together";
    EXPECT_NEAR(firstMove(right1, 2.0), 1.01, 0.015);
    frames(60);
    // Compared exactly, so each tween has to land on its target and not merely near it.
    for (UiRect* r : {&header, &right0, &right1, &left0, &left1}) EXPECT_EQ(r->anchoredPosition, Vec2(0.0f));
}

TEST_F(IntroTest, WithNoSideObjectsOnlyTheHeadersMove) {
    UiRect& header = element("Header");
    UiRect& stray = element("NotListed");
    auto& intro = engine.createObject("Intro").addComponent<MainMenuAnimationHolder>();
    intro.headerObjects = {header};
    frames(120);
    EXPECT_EQ(header.anchoredPosition, Vec2(0.0f));
    EXPECT_EQ(stray.anchoredPosition, Vec2(400, 0));
    // Empty side lists must let the routine run to its end, not leave it waiting.
    EXPECT_FALSE(intro.isRoutineRunning("Animate_Objects"));
}

// ---- settings ----------------------------------------------------------------------------

struct SettingsTest : ::testing::Test {
    // Quality and volume are static, so they are reset both before and after each test; the
    // destructor runs even when an assertion has failed.
    SettingsTest() {
        QualitySettings::reset();
        AudioListener::setVolume(1.0f);
    }
    ~SettingsTest() override {
        QualitySettings::reset();
        AudioListener::setVolume(1.0f);
    }
    static GameSettingsManager& open(MissionScene& m) {
        // The menu gets one frame to start before the panel is opened. The reference returned
        // belongs to the scene and is good only while `m` lives.
        m.frames(1);
        m.the<MainMenuScript>().EnableMenu(m.object("Canvas/Settings").ref());
        return m.the<GameSettingsManager>();
    }
    static bool on(MissionScene& m, const std::string& level) {
        return m.object("Canvas/Settings/Card/Quality/" + level).getComponent<Toggle>()->isOn;
    }
};

TEST_F(SettingsTest, SoundOffSilencesEverythingAtOnceAndIsStored) {
    LogCapture log;
    MissionScene m("MainMenu");
    GameSettingsManager& settings = open(m);
    EXPECT_TRUE(log.contains(LogLevel::Info, "sound_value:0"));
    EXPECT_TRUE(m.active("Canvas/Settings/Card/Sound/SoundOff"));  // the switch that turns it off
    EXPECT_FALSE(m.active("Canvas/Settings/Card/Sound/SoundOn"));
    // The stored value runs against intuition: 0 is sound on, 1 is off. The switch shown is the
    // one for the opposite state.
    settings.Sound_On_OFF(1);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(m.store->getInt("Sound", -1), 1);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Index :1"));
    EXPECT_TRUE(m.active("Canvas/Settings/Card/Sound/SoundOn"));
    // Any other index is stored, and read everywhere as sound off, but changes nothing here.
    settings.Sound_On_OFF(2);
    EXPECT_EQ(m.store->getInt("Sound", -1), 2);
    EXPECT_TRUE(m.active("Canvas/Settings/Card/Sound/SoundOn"));
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

TEST_F(SettingsTest, AQualityLevelChosenIsAppliedAtOnce) {
    MissionScene m("MainMenu");
    open(m);
    const int start = QualitySettings::getQualityLevel();
    EXPECT_TRUE(on(m, QualitySettings::names()[static_cast<std::size_t>(start)]));
    m.object("Canvas/Settings/Card/Quality/Low").getComponent<Button>()->press();
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
    EXPECT_EQ(m.store->getInt("Quality", -1), 0);
    EXPECT_TRUE(on(m, "Low"));
    // Holds only while the level after a reset is not Low; otherwise this would contradict the
    // line above.
    EXPECT_FALSE(on(m, QualitySettings::names()[static_cast<std::size_t>(start)]));
    // Pressing the level in force again keeps it.
    m.object("Canvas/Settings/Card/Quality/Low").getComponent<Button>()->press();
    // These are toggles, so a plain flip on the second press would leave no level lit.
    EXPECT_TRUE(on(m, "Low"));
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
}

TEST_F(SettingsTest, CancelPutsBackTheSettingsTheScreenOpenedWith) {
    MissionScene m("MainMenu", {{"Quality", 2}, {"Music", 5}, {"Shadows", 5}, {"Controls", 5}});
    // Brings the level in force into line with the stored 2 before the panel opens.
    QualitySettings::setQualityLevel(2);
    GameSettingsManager& settings = open(m);
    settings.Sound_On_OFF(1);
    settings.SetQuality(3);
    // Two changes in a row, so going back only one step would give 3 and not the 2 the screen
    // opened with.
    settings.SetQuality(0);
    m.object("Canvas/Settings/Card/Cancel").getComponent<Button>()->press();
    EXPECT_EQ(m.store->getInt("Sound", -1), 0);
    EXPECT_EQ(m.store->getInt("Quality", -1), 2);
    // These three were stored as 5 and are expected at 0, unlike Quality, which returns to its
    // stored 2.
    EXPECT_EQ(m.store->getInt("Music", -1), 0);
    EXPECT_EQ(m.store->getInt("Shadows", -1), 0);
    EXPECT_EQ(m.store->getInt("Controls", -1), 0);
    // And what the player hears and sees goes back with them.
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 2);
    EXPECT_TRUE(on(m, "High"));
    EXPECT_TRUE(m.active("Canvas/Main"));
    EXPECT_FALSE(m.active("Canvas/Settings"));
}

TEST_F(SettingsTest, AMissionSceneAppliesTheStoredSoundBeforeItsFirstFrame) {
    struct Case {
        int sound;
        float volume;
    } cases[] = {{0, 1.0f}, {1, 0.0f}, {7, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Sound " + std::to_string(c.sound));
        // Half volume is neither expected result, so a scene that leaves the volume alone fails in
        // each case. The 7 shows that a value other than 0 or 1 also counts as off.
        AudioListener::setVolume(0.5f);
        MissionScene m("Mission1", {{"Sound", c.sound}});
        m.frames(1);
        EXPECT_EQ(AudioListener::volume(), c.volume);
    }
}

// ---- the classic menu and mode selection -------------------------------------------------

TEST(ClassicMenu, PlayGoesToTheNextSceneOfTheBuildAndExitAsksFirst) {
    {
        // Kept in its own block so that this scene is gone before the second one is built; Play
        // leaves the menu, and ButtonYes needs a fresh one.
        MissionScene m("AltMainMenu");
        m.frames(1);
        MainMenu& menu = m.the<MainMenu>();
        menu.Exit();
        EXPECT_TRUE(m.active("Canvas/DialogExit"));
        for (const char* hidden : {"Canvas/Play", "Canvas/Feedback", "Canvas/Exit", "Canvas/Emblem"})
            EXPECT_FALSE(m.active(hidden)) << hidden;
        EXPECT_TRUE(m.active("Canvas/Continue"));  // not the dialog's business
        menu.ButtonNo();
        EXPECT_FALSE(m.active("Canvas/DialogExit"));
        EXPECT_TRUE(m.active("Canvas/Play"));
        EXPECT_TRUE(MainMenu::mainmenufirst);
        menu.Play();
        m.frames(1);
        EXPECT_FALSE(MainMenu::mainmenufirst);
        EXPECT_EQ(m.scenes->activeBuildIndex(), tgtest::buildNumber("AltMainMenu") + 1);
        EXPECT_EQ(m.scenes->activeName(), "ModeSelection");
    }
    MissionScene m("AltMainMenu");
    m.frames(1);
    m.the<MainMenu>().ButtonYes();
    EXPECT_TRUE(Application::quitRequested());
    Application::resetQuit();
    // The flag is static and Play cleared it, so it is set again for whatever runs next.
    MainMenu::mainmenufirst = true;
}

TEST(ModeSelection, TheBackKeyTogglesTheExitDialog) {
    MissionScene m("Selection");
    m.frames(1);
    // Each pass presses and releases Escape with a frame for each, so the next press counts as a
    // new one. Three passes end with the dialog open, which gives NoExit something to close.
    for (bool open : {true, false, true}) {
        m.input.queueKey(KeyCode::Escape, true);
        m.frames(1);
        m.input.queueKey(KeyCode::Escape, false);
        m.frames(1);
        EXPECT_EQ(m.active("Canvas/ExitDialog"), open);
        EXPECT_EQ(m.the<ModeSelection>().isExit, open);
    }
    m.the<ModeSelection>().NoExit();
    EXPECT_FALSE(m.active("Canvas/ExitDialog"));
}

TEST(ModeSelection, EachModeIsWrittenBeforeItsSceneLoads) {
    struct Case {
        const char* mode;
        void (ModeSelection::*choose)();
        const char* scene;
    } cases[] = {{"Training", &ModeSelection::TrainingMode, "Vehicle Selection"},
                 {"Carrier", &ModeSelection::CarrierMode, "LevelSelection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MissionScene m("Selection");
        m.frames(1);
        (m.the<ModeSelection>().*c.choose)();
        EXPECT_TRUE(m.active("Canvas/Loading"));
        // No frame has run since the choice, so the mode is already stored while the old scene is
        // still active, and the next scene's objects can read it.
        EXPECT_EQ(m.store->getString("Mode", ""), c.mode);
        EXPECT_EQ(m.scenes->activeName(), "ModeSelection");
        m.frames(6);
        // Compared by build number because a scene's active name can differ from the name used to
        // ask for it: "Selection" reports itself as "ModeSelection".
        EXPECT_EQ(m.scenes->activeBuildIndex(), tgtest::buildNumber(c.scene));
    }
}

}  // namespace
