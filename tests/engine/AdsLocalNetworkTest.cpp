// The local ad network as the game's ad facade and its tests see it: every request recorded and
// traced, rewarded videos available only once loaded, the placeholders' state, the rewarded
// video's countdown, and the failing mode that throws on every request.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace tg;

namespace {

constexpr double Step = 0.125;  // adds up exactly, so that a countdown ends on a known frame

// The network under test is a plain member, handed to the engine only by the test about the
// current network. The others call it directly, and its countdown still moves with frames()
// although it is not installed.
struct AdsLocalNetworkTest : tgtest::EngineFixture {
    LocalAdNetwork ads;

    // Keeps only the trace messages, so that records of other levels cannot upset a comparison.
    std::vector<std::string> traced(const LogCapture& log) const { return log.messages(LogLevel::Trace); }
};

// Every request the network offers, each with placement 7 where it takes one.
const std::vector<std::pair<std::string, std::function<void(AdNetwork&, Ref<GameObject>)>>>& everyRequest() {
    // Each text must match the network's own wording exactly: the trace is expected to be "ad "
    // plus the text, and the error of a failing request contains it. The order matters too, since
    // a test looks at recorded requests 0, 2, 7 and 10 by position.
    static const std::vector<std::pair<std::string, std::function<void(AdNetwork&, Ref<GameObject>)>>> all = {
        {"initialize", [](AdNetwork& n, Ref<GameObject>) { n.initialize(true); }},
        {"loadRewardedVideo 7", [](AdNetwork& n, Ref<GameObject>) { n.loadRewardedVideo(7); }},
        {"showBanner 7", [](AdNetwork& n, Ref<GameObject>) { n.showBanner(7); }},
        {"hideBanner", [](AdNetwork& n, Ref<GameObject>) { n.hideBanner(); }},
        {"showInterstitial 7", [](AdNetwork& n, Ref<GameObject>) { n.showInterstitial(7); }},
        {"showRewardedVideo 7", [](AdNetwork& n, Ref<GameObject>) { n.showRewardedVideo(7); }},
        {"isRewardedVideoAvailable 7", [](AdNetwork& n, Ref<GameObject>) { n.isRewardedVideoAvailable(7); }},
        {"showNativeAd 7", [](AdNetwork& n, Ref<GameObject> o) { n.showNativeAd(o, 7); }},
        {"hideNativeAd 7", [](AdNetwork& n, Ref<GameObject>) { n.hideNativeAd(7); }},
        {"showIconAd 7", [](AdNetwork& n, Ref<GameObject> o) { n.showIconAd(o, 7); }},
        {"removeIconAd 7", [](AdNetwork& n, Ref<GameObject> o) { n.removeIconAd(o, 7); }},
        {"rateUsAddress", [](AdNetwork& n, Ref<GameObject>) { n.rateUsAddress(); }},
        {"moreAppsAddress", [](AdNetwork& n, Ref<GameObject>) { n.moreAppsAddress(); }},
    };
    // The list is a static local, so the reference stays valid for callers that loop over it.
    return all;
}

TEST_F(AdsLocalNetworkTest, EveryRequestIsRecordedAndTracedInOrder) {
    // The panel is nested so that the record can be seen to hold the whole path, "Canvas/Panel",
    // and not just the object's name.
    GameObject& panel = engine.createObject("Panel", &engine.createObject("Canvas"));
    Log::setTracing(true);
    LogCapture log;
    std::vector<std::string> expected;
    for (auto& [text, call] : everyRequest()) {
        call(ads, panel.ref());
        expected.push_back("ad " + text);
    }
    EXPECT_EQ(traced(log), expected);

    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(ads.requests().size(), everyRequest().size());
    // A request without a placement records nullopt, and one without an object records an empty
    // path.
    EXPECT_EQ(ads.requests()[0], (AdRequest{"initialize", std::nullopt, ""}));
    EXPECT_EQ(ads.requests()[2], (AdRequest{"showBanner", 7, ""}));
    EXPECT_EQ(ads.requests()[7], (AdRequest{"showNativeAd", 7, "Canvas/Panel"}));
    EXPECT_EQ(ads.requests()[10], (AdRequest{"removeIconAd", 7, "Canvas/Panel"}));

    // Without tracing the requests are still recorded, and nothing reaches the log.
    Log::setTracing(false);
    log.clear();
    ads.clearRequests();
    ads.hideNativeAd(0);
    // A null object is accepted and recorded with an empty path. Placement 0 is recorded as 0, not
    // as a missing placement.
    ads.showIconAd(nullptr, 0);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(ads.requests(), (std::vector<AdRequest>{{"hideNativeAd", 0, ""}, {"showIconAd", 0, ""}}));
}

TEST_F(AdsLocalNetworkTest, ARewardedVideoIsAvailableOnlyOnceLoadedForItsPlacementUntilShown) {
    EXPECT_FALSE(ads.isRewardedVideoAvailable(2));
    ads.loadRewardedVideo(2);
    EXPECT_TRUE(ads.isRewardedVideoAvailable(2));
    EXPECT_FALSE(ads.isRewardedVideoAvailable(3)) << "a load serves its own placement only";
    ads.loadRewardedVideo(2);
    EXPECT_TRUE(ads.isRewardedVideoAvailable(2));

    // Placement 2 has been loaded twice by now, yet one show leaves nothing available: being
    // loaded is a yes or no for each placement, not a count.
    ads.showRewardedVideo(2);
    EXPECT_FALSE(ads.isRewardedVideoAvailable(2)) << "showing uses the loaded video up";
    ads.loadRewardedVideo(2);
    EXPECT_TRUE(ads.isRewardedVideoAvailable(2));
}

TEST_F(AdsLocalNetworkTest, TheBannerStripShowsTheLastPlacementAskedForUntilHidden) {
    EXPECT_EQ(ads.banner(), std::nullopt);
    ads.showBanner(1);
    EXPECT_EQ(ads.banner(), 1);
    ads.showBanner(4);
    EXPECT_EQ(ads.banner(), 4);
    ads.hideBanner();
    EXPECT_EQ(ads.banner(), std::nullopt);
    // Hiding when no banner shows is allowed and changes nothing.
    ads.hideBanner();
    EXPECT_EQ(ads.banner(), std::nullopt);
    ads.showBanner(0);
    EXPECT_EQ(ads.banner(), 0) << "placement 0 is a placement like any other";
}

TEST_F(AdsLocalNetworkTest, AnInterstitialStaysOpenUntilClosed) {
    ads.showInterstitial(3);
    // 100 steps of 0.125 s make 12.5 s, and the interstitial is still there: unlike the rewarded
    // video it has no countdown.
    frames(100, Step);
    EXPECT_EQ(ads.interstitial(), 3);
    ads.closeInterstitial();
    EXPECT_EQ(ads.interstitial(), std::nullopt);
}

TEST_F(AdsLocalNetworkTest, TheRewardedVideoCountsDownInRealTimeAndEndsByItself) {
    ads.settings().rewardedVideoSeconds = 1.0;
    Time::setTimeScale(0.001f);  // as behind a result panel
    frames(1, Step);
    ads.showRewardedVideo(5);
    EXPECT_EQ(ads.rewardedVideo(), 5);
    EXPECT_DOUBLE_EQ(ads.rewardedVideoRemaining(), 1.0);
    // Seven steps use up 0.875 s of the 1.0 s and leave exactly 0.125; the eighth brings it to
    // zero and ends the video. In scaled time the same eight steps would count for only 0.001 s.
    frames(7, Step);
    EXPECT_EQ(ads.rewardedVideo(), 5);
    EXPECT_DOUBLE_EQ(ads.rewardedVideoRemaining(), 0.125);
    frames(1, Step);
    EXPECT_EQ(ads.rewardedVideo(), std::nullopt);
    EXPECT_EQ(ads.rewardedVideoRemaining(), 0.0);

    // Asked again, it plays its whole length again.
    ads.showRewardedVideo(6);
    // Four steps take 0.5 s off a full 1.0 s, so nothing is carried over from the video before.
    frames(4, Step);
    EXPECT_EQ(ads.rewardedVideo(), 6);
    EXPECT_DOUBLE_EQ(ads.rewardedVideoRemaining(), 0.5);
}

TEST_F(AdsLocalNetworkTest, SetToFailEveryRequestThrowsAClearErrorAndChangesNothing) {
    // Shown before the failing mode goes on, so that there is a state for the failing requests to
    // leave alone. It is recorded as well, which is the one extra request counted below.
    ads.showBanner(2);
    ads.settings().failing = true;
    Log::setTracing(true);
    // Capture begins after the banner was shown, so the trace holds the failing requests only,
    // while ads.requests() holds one more.
    LogCapture log;
    GameObject& icon = engine.createObject("Icon");
    for (auto& [text, call] : everyRequest()) {
        SCOPED_TRACE(text);
        try {
            call(ads, icon.ref());
            // Reached only if the request returned without throwing. It marks the test as failed
            // and lets the loop go on to the next request.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // For the third entry this reads "ads: showBanner 7 failed: the local ad network is
            // set to fail".
            EXPECT_EQ(std::string(e.what()), "ads: " + text + " failed: the local ad network is set to fail");
        }
    }
    EXPECT_EQ(traced(log).size(), everyRequest().size()) << "a failed request is still a request";
    EXPECT_EQ(ads.requests().size(), everyRequest().size() + 1);
    EXPECT_FALSE(ads.initialized());
    EXPECT_EQ(ads.banner(), 2) << "the failed hide and show left the banner as it was";
    EXPECT_EQ(ads.interstitial(), std::nullopt);
    EXPECT_EQ(ads.rewardedVideo(), std::nullopt);

    // The failing mode must be off before the next check, because asking for availability is
    // itself a request and would throw.
    ads.settings().failing = false;
    EXPECT_FALSE(ads.isRewardedVideoAvailable(7)) << "the failed load loaded nothing";
    ads.initialize(false);
    EXPECT_TRUE(ads.initialized());
    EXPECT_FALSE(ads.userConsent());
}

TEST_F(AdsLocalNetworkTest, TheAddressesAreSettingsWithDefaults) {
    // The default store address is put together from this identifier; an address set explicitly,
    // as below, replaces the default whole.
    ads.settings().appIdentifier = "com.example.town";
    EXPECT_EQ(ads.rateUsAddress(), "market://details?id=com.example.town") << "the store page by default";
    EXPECT_EQ(ads.moreAppsAddress(), "market://search?q=pub:Townguard");
    ads.settings().rateUsAddress = "https://example.com/rate";
    ads.settings().moreAppsAddress = "https://example.com/more";
    EXPECT_EQ(ads.rateUsAddress(), "https://example.com/rate");
    EXPECT_EQ(ads.moreAppsAddress(), "https://example.com/more");
}

TEST_F(AdsLocalNetworkTest, TheCurrentNetworkIsTheEnginesOwnOrALocalOneItIsGiven) {
    // No network has been installed yet, so this call has to bring one into being. It is a
    // LocalAdNetwork, but not the fixture's own, which was never handed over.
    AdNetwork& given = AdNetwork::current();
    EXPECT_NE(dynamic_cast<LocalAdNetwork*>(&given), nullptr);
    EXPECT_NE(&given, &ads);
    EXPECT_EQ(engine.get<AdNetwork>(), &given) << "the engine keeps the one it was given";

    // The engine uses this very object, not a copy: the banner shown through current() turns up in
    // ads.
    engine.use<AdNetwork>(ads);
    AdNetwork::current().showBanner(9);
    EXPECT_EQ(ads.banner(), 9);

    {
        // Another engine has a network of its own; when it goes, nothing of it is left serving.
        auto other = std::make_unique<Engine>();
        // Making a second engine changes what current() answers: it now gives that engine's
        // network, not the one installed in the first.
        AdNetwork& its = AdNetwork::current();
        EXPECT_NE(&its, &ads);
        its.showBanner(3);
        // From here on the reference its must not be used, since its network goes with the engine.
        // current() falls back to the first engine's network, whose banner 9 was untouched by the
        // other's banner 3.
        other.reset();
        EXPECT_EQ(&AdNetwork::current(), &ads);
        EXPECT_EQ(ads.banner(), 9);
    }
    // Takes the place of the installed ads with a new network that the engine makes itself.
    engine.add<AdNetwork, LocalAdNetwork>();
    EXPECT_NE(&AdNetwork::current(), &ads);
    EXPECT_EQ(AdNetwork::current().isRewardedVideoAvailable(1), false) << "a fresh one";
}

}  // namespace
