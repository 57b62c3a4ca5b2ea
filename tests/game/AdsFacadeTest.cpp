// The ad facade: one facade at a time, placements from the active scene, and a network that
// fails never stopping the caller.
#include <gtest/gtest.h>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/app/KeepAcrossScenes.h"
#include "game/ads/TovrelAds.h"
#include "support/GameRun.h"
#include "support/Recorder.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

// Checks the ad facade by running scenes against a local network that records what it is asked,
// then comparing the recorded texts in order. The network is declared before the installation
// built from it, so it exists first and is destroyed last. Most tests run a frame to let the
// facade start, clear or keep the start-up requests as the check needs, and then call the facade.
// Requests pile up until cleared, so a forgotten clear shows up as extra entries at the front of
// the list.
struct AdsFacadeTest : ::testing::Test {
    LocalAdNetwork net;
    tgtest::InstalledAds installed{net};
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (auto& r : net.requests()) out.push_back(r.text());
        return out;
    }
};

TEST_F(AdsFacadeTest, PlacementsFollowTheActiveScenesBuildNumber) {
    struct Case {
        const char* scene;
    } cases[] = {{"Splash"}, {"MainMenu"}, {"Mission1"}, {"Mission2"}};
    for (const Case& c : cases) {
        MissionScene m(c.scene);
        m.frames(1);
        // Starting the facade makes requests of its own; dropping them leaves just the four calls
        // below to compare.
        net.clearRequests();
        TovrelAds* ads = TovrelAds::Instance();
        ASSERT_TRUE(ads) << c.scene;
        ads->ShowInterstitial();
        ads->ShowRewardedVideo();
        ads->ShowBigBannerTopLeft();   // fixed placements, whatever the scene
        ads->ShowBigBannerTopRight();
        const std::string p = tgtest::placementOf(c.scene);
        // A banner call is recorded as a hide followed by a show, so two banners give four
        // entries, with placements 1 and 0 in every scene.
        EXPECT_EQ(requests(), (std::vector<std::string>{"showInterstitial " + p, "showRewardedVideo " + p,
                                                        "hideBanner", "showBanner 1", "hideBanner", "showBanner 0"}))
            << c.scene;
    }
}

TEST_F(AdsFacadeTest, TheFirstFacadeWinsAndALaterOneTakesItsObjectAwayUnstarted) {
    MissionScene m("Mission1");
    m.frames(1);
    TovrelAds* first = TovrelAds::Instance();
    ASSERT_TRUE(net.banner());  // the heads-up banner
    net.clearRequests();
    GameObject& second = m.engine.createObject("MoreAds");
    second.addComponent<TovrelAds>();
    // Taken before the frame that destroys the object; afterwards the plain reference dangles,
    // while the Ref can still be asked.
    Ref<GameObject> secondRef = second.ref();
    m.frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(TovrelAds::Instance(), first);
    // The one sent away never starts: no second start-up, and the banner stays up.
    EXPECT_EQ(requests(), std::vector<std::string>{});
    EXPECT_TRUE(net.banner());
}

TEST_F(AdsFacadeTest, AFacadeKeptFromAnEarlierSceneWinsOverTheNewScenesOwn) {
    MissionScene m("Sandbox");  // a scene with no facade of its own
    GameObject& kept = m.engine.createObject("KeptAds");
    kept.addComponent<KeepAcrossScenes>();
    kept.addComponent<TovrelAds>();
    m.frames(1);
    TovrelAds* facade = TovrelAds::Instance();
    ASSERT_EQ(facade, kept.getComponent<TovrelAds>());
    m.scenes->loadScene("Mission1");
    m.frames(2);
    EXPECT_EQ(m.engine.find("Ads"), nullptr);  // the mission scene's own facade object
    EXPECT_EQ(TovrelAds::Instance(), facade);
    // The same facade began in Sandbox, yet must now ask with Mission1's placement, not the one it
    // started with.
    net.clearRequests();
    facade->ShowInterstitial();
    EXPECT_EQ(requests(), std::vector<std::string>{"showInterstitial " + tgtest::placementOf("Mission1")});
}

TEST_F(AdsFacadeTest, AScreenListedAboveTheFacadeStillKeepsItsBanner) {
    MissionScene m("Sandbox");
    // Created ahead of the facade, so its start hook asks for a banner early. The start-up
    // requests must still come first: a start-up hideBanner arriving last would take the banner
    // down again.
    GameObject& hud = m.engine.createObject("Hud");
    hud.addComponent<tgtest::Recorder>().on["start"] = [] { withAds([](TovrelAds& a) { a.ShowSmartBanner(); }); };
    m.engine.createObject("Ads").addComponent<TovrelAds>();
    m.frames(2);
    const std::string sandbox = tgtest::placementOf("Sandbox");
    EXPECT_EQ(requests(), (std::vector<std::string>{"initialize", "loadRewardedVideo " + sandbox, "hideBanner",
                                                    "hideBanner", "showBanner " + sandbox}));
    EXPECT_EQ(net.banner(), tgtest::buildNumber("Sandbox"));
}

TEST_F(AdsFacadeTest, AFailingNetworkIsLoggedAndTheCallerGoesOn) {
    MissionScene m("Mission1");
    m.frames(1);
    // Set after the first frame, so start-up succeeds and the log holds one error for each of the
    // four guarded calls below.
    net.settings().failing = true;
    LogCapture log;
    TovrelAds& ads = *TovrelAds::Instance();
    ads.ShowSmartBanner();
    ads.HideBanner();
    ads.ShowRewardedVideo();
    ads.RateUs();
    EXPECT_EQ(log.messages(LogLevel::Error).size(), 4u);
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "ads: showRewardedVideo " + tgtest::placementOf("Mission1") + " failed"));
    // The one unguarded call lets the network's error reach its caller.
    EXPECT_THROW(ads.IsRewardedVideoAvailable(), std::runtime_error);
}

TEST_F(AdsFacadeTest, ARewardedVideoIsAvailableOnlyAfterALoadAndGrantsNothing) {
    MissionScene m("Mission1");
    m.frames(1);  // the facade's start loads one for this scene's placement
    TovrelAds& ads = *TovrelAds::Instance();
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    ads.ShowRewardedVideo();
    // Showing uses up the loaded video; another needs a new load.
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    ads.onRewardedVideoCompleted();
    EXPECT_EQ(m.store->getInt("TotalEarning", 0), 0);
}

}  // namespace
