// The local ad network's house-ad placeholders as a player meets them: the banner strip, the
// interstitial and the rewarded video come and go with the network's state, their words follow the
// placement and the countdown, their Close buttons answer the pointer, the full-screen ones keep
// the scene's buttons from being pressed while the banner covers only itself, they outlive a scene
// change, and nothing shows while another network is installed.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/ads/AdPlaceholders.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/Time.h"
#include "engine/render/UiSnapshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "support/Png.h"
#include "support/TempDir.h"

using namespace tg;

namespace {

const std::string Banner = "AdPlaceholders/Banner";
const std::string Interstitial = "AdPlaceholders/Interstitial";
const std::string Video = "AdPlaceholders/RewardedVideo";

// Screen points on the 1280x720 screen: the middle, the bottom row beside the banner strip and
// under it, and the Close card in the upper right corner of a full-screen placeholder.
const Vec2 Centre{640, 360}, BesideBanner{100, 700}, UnderBanner{640, 700}, TopRight{1160, 62};

// A network that is not the local one, as a vendor's would be.
struct OtherNetwork : AdNetwork {
    void initialize(bool) override {}
    void loadRewardedVideo(int) override {}
    void showBanner(int) override {}
    void hideBanner() override {}
    void showInterstitial(int) override {}
    void showRewardedVideo(int) override {}
    bool isRewardedVideoAvailable(int) override { return false; }
    void showNativeAd(Ref<GameObject>, int) override {}
    void hideNativeAd(int) override {}
    void showIconAd(Ref<GameObject>, int) override {}
    void removeIconAd(Ref<GameObject>, int) override {}
    std::string rateUsAddress() override { return {}; }
    std::string moreAppsAddress() override { return {}; }
};

struct AdPlaceholdersTest : tgtest::EngineFixture {
    UiSystem& ui = engine.add<UiSystem>();
    LocalAdNetwork ads;
    AdPlaceholders& placeholders = engine.add<AdPlaceholders>();

    AdPlaceholdersTest() {
        registerUiComponents();
        engine.use<AdNetwork>(ads);
    }

    // A button that notes "<name>.Ping" in the journal when pressed.
    static GameObject& button(Engine& e, const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                              Vec2 size) {
        GameObject& o = e.createObject(name, &parent);
        UiRect& r = o.addComponent<UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = {0.5f, anchorMin.y};
        r.size = size;
        o.addComponent<Image>();
        o.addComponent<tgtest::Quiet>().Label = name;
        ButtonBinding ping;
        ping.target = o.ref();
        ping.component = "Quiet";
        ping.operation = "Ping";
        o.addComponent<Button>().onClick.push_back(ping);
        return o;
    }

    // A scene whose canvas has a "Play" button in the middle and a "Footer" button along the
    // whole bottom edge, part of it under where the banner strip goes.
    void loadScene(const std::string& name) {
        engine.requestSceneChange(name, -1, "", [name](Engine& e, Scene&) {
            GameObject& canvas = e.createObject(name);
            canvas.addComponent<Canvas>();
            button(e, "Play", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100});
            button(e, "Footer", canvas, {0, 0}, {1, 0}, {0, 100});
            return true;
        });
        ASSERT_TRUE(engine.applyPendingSceneChange());
    }

    bool shown(const std::string& path) const { return engine.find(path) != nullptr; }
    std::string text(const std::string& path) const {
        GameObject* o = engine.find(path);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "<not shown>";
    }
    static std::string nameAt(Vec2 p) {
        Button* b = Ui::buttonAt(p);
        return b ? b->gameObject().path() : "none";
    }
    // The pointer goes down and up at one point, as a tap.
    std::string tap(Vec2 p) {
        ui.pointerDown(p);
        Button* b = ui.pointerUp(p);
        return b ? b->gameObject().path() : "none";
    }
};

TEST_F(AdPlaceholdersTest, EachPlaceholderComesAndGoesWithTheNetworksState) {
    struct Kind {
        std::string panel;
        std::function<void(LocalAdNetwork&)> show, end;
    };
    const Kind kinds[] = {
        {Banner, [](LocalAdNetwork& n) { n.showBanner(2); }, [](LocalAdNetwork& n) { n.hideBanner(); }},
        {Interstitial, [](LocalAdNetwork& n) { n.showInterstitial(2); },
         [](LocalAdNetwork& n) { n.closeInterstitial(); }},
        {Video, [](LocalAdNetwork& n) { n.showRewardedVideo(2); }, [](LocalAdNetwork& n) { n.closeRewardedVideo(); }},
    };
    frames(1);
    EXPECT_EQ(placeholders.root(), nullptr) << "nothing is made before anything shows";
    for (const Kind& k : kinds) {
        k.show(ads);
        frames(1);
        for (const Kind& other : kinds) EXPECT_EQ(shown(other.panel), &other == &k) << k.panel << ": " << other.panel;
        k.end(ads);
        frames(1);
        EXPECT_FALSE(shown(k.panel));
        EXPECT_FALSE(shown("AdPlaceholders")) << "with nothing to show, nothing of the placeholders is active";
    }
}

TEST_F(AdPlaceholdersTest, TheWordsFollowThePlacements) {
    ads.showBanner(3);
    ads.showInterstitial(4);
    ads.showRewardedVideo(6);
    frames(1);
    EXPECT_EQ(text(Banner + "/Label"), "Townguard · house ad · placement 3");
    EXPECT_EQ(text(Interstitial + "/Title"), "Townguard");
    EXPECT_EQ(text(Interstitial + "/Placement"), "House ad · placement 4");
    EXPECT_EQ(text(Video + "/Placement"), "Rewarded video · placement 6");
    EXPECT_EQ(text(Interstitial + "/Close/Label"), "Close");
    EXPECT_EQ(text(Video + "/Close/Label"), "Close");

    ads.showBanner(8);
    ads.closeInterstitial();
    ads.showInterstitial(0);
    ads.closeRewardedVideo();
    frames(1);
    ads.showRewardedVideo(1);
    frames(1);
    EXPECT_EQ(text(Banner + "/Label"), "Townguard · house ad · placement 8");
    EXPECT_EQ(text(Interstitial + "/Placement"), "House ad · placement 0");
    EXPECT_EQ(text(Video + "/Placement"), "Rewarded video · placement 1");
}

TEST_F(AdPlaceholdersTest, TheCountdownShowsTheWholeSecondsLeftInRealTimeAndTheVideoEndsByItself) {
    ads.settings().rewardedVideoSeconds = 2.0;
    Time::setTimeScale(0.001f);  // as behind a result panel
    LogCapture log;
    // With steps of 1/n s, 2 shows while more than 1 s is left, 1 down to the last step, and the
    // video is gone on the frame its 2 s are up, also where the steps do not add up exactly.
    for (int perSecond : {8, 60}) {
        const double step = 1.0 / perSecond;
        frames(1, step);
        ads.showRewardedVideo(5);
        std::vector<std::pair<std::string, int>> runs;  // each label shown, for how many frames
        int frame = 0;
        while (frame < 4 * perSecond) {
            frames(1, step);
            ++frame;
            if (!shown(Video)) break;
            const std::string label = text(Video + "/Countdown");
            if (runs.empty() || runs.back().first != label) runs.emplace_back(label, 0);
            ++runs.back().second;
        }
        EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{{"2", perSecond - 1}, {"1", perSecond}}))
            << perSecond << " steps a second";
        EXPECT_EQ(frame, 2 * perSecond) << perSecond << " steps a second";
        EXPECT_EQ(ads.rewardedVideo(), std::nullopt);
        EXPECT_FALSE(shown("AdPlaceholders"));
    }
    EXPECT_TRUE(log.records().empty()) << "the placeholders write nothing to the log, frame after frame";
}

TEST_F(AdPlaceholdersTest, TheCloseButtonsAnswerThePointerTopmostFirst) {
    loadScene("Menu");
    ads.showInterstitial(1);
    ads.showRewardedVideo(1);
    frames(1);
    // The video goes over the interstitial: the first tap closes the video, the second the
    // interstitial, and a third finds nothing of theirs there.
    EXPECT_EQ(tap(TopRight), Video + "/Close");
    EXPECT_EQ(ads.rewardedVideo(), std::nullopt);
    EXPECT_EQ(ads.interstitial(), 1);
    frames(1);
    EXPECT_FALSE(shown(Video));
    EXPECT_TRUE(shown(Interstitial));
    EXPECT_EQ(tap(TopRight), Interstitial + "/Close");
    EXPECT_EQ(ads.interstitial(), std::nullopt);
    frames(1);
    EXPECT_FALSE(shown("AdPlaceholders"));
    EXPECT_EQ(tap(TopRight), "none");
    EXPECT_TRUE(tgtest::takeJournal().empty()) << "no scene button was pressed";
}

TEST_F(AdPlaceholdersTest, AFullScreenPlaceholderShieldsTheSceneWhileTheBannerCoversOnlyItself) {
    loadScene("Menu");
    struct Case {
        const char* showing;
        std::function<void(LocalAdNetwork&)> show;
        std::string centre, beside, under;
    } cases[] = {
        {"nothing", [](LocalAdNetwork&) {}, "Menu/Play", "Menu/Footer", "Menu/Footer"},
        {"the banner", [](LocalAdNetwork& n) { n.showBanner(0); }, "Menu/Play", "Menu/Footer", "none"},
        {"the interstitial", [](LocalAdNetwork& n) { n.showInterstitial(0); }, "none", "none", "none"},
        {"the video", [](LocalAdNetwork& n) { n.showRewardedVideo(0); }, "none", "none", "none"},
    };
    for (const Case& c : cases) {
        ads.hideBanner();
        ads.closeInterstitial();
        ads.closeRewardedVideo();
        c.show(ads);
        frames(1);
        EXPECT_EQ(nameAt(Centre), c.centre) << c.showing;
        EXPECT_EQ(nameAt(BesideBanner), c.beside) << c.showing;
        EXPECT_EQ(nameAt(UnderBanner), c.under) << c.showing;
    }
    // A real tap on the shielded button presses nothing.
    tgtest::takeJournal();
    EXPECT_EQ(tap(Centre), "none");
    EXPECT_TRUE(tgtest::takeJournal().empty());

    // A canvas kept after the placeholders were made (a loading overlay, say) still goes under
    // them, for the pointer and in the picture.
    ads.closeRewardedVideo();
    ads.showInterstitial(0);
    GameObject& overlay = engine.createObject("Overlay");
    overlay.addComponent<Canvas>();
    GameObject& sheet = engine.createObject("Sheet", &overlay);
    UiRect& whole = sheet.addComponent<UiRect>();
    whole.anchorMin = {0, 0};
    whole.anchorMax = {1, 1};
    whole.size = {0, 0};
    sheet.addComponent<Image>();  // white, letting the pointer through
    button(engine, "Late", overlay, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100});
    engine.keepAcrossScenes(overlay);
    frames(1);
    EXPECT_EQ(nameAt(Centre), "none");
    tg::test::TempDir dir;
    const std::string file = dir.file("over.png");
    std::string error;
    ASSERT_TRUE(writeUiSnapshot(engine, file, error)) << error;
    const tgtest::Png pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.at(100, 600), (tgtest::Png::Pixel{28, 38, 56}));  // a bare spot of the interstitial's page
    ads.closeInterstitial();
    frames(1);
    EXPECT_EQ(nameAt(Centre), "Overlay/Late");
}

TEST_F(AdPlaceholdersTest, ThePlaceholdersOutliveASceneChange) {
    loadScene("Menu");
    ads.showBanner(1);
    ads.showInterstitial(2);
    frames(1);
    Ref<GameObject> root = placeholders.root();
    ASSERT_TRUE(root);

    loadScene("Next");
    frames(2);
    EXPECT_FALSE(shown("Menu"));
    EXPECT_EQ(placeholders.root(), root.get()) << "the same objects, kept";
    EXPECT_EQ(text(Interstitial + "/Placement"), "House ad · placement 2");
    EXPECT_EQ(text(Banner + "/Label"), "Townguard · house ad · placement 1");
    EXPECT_EQ(nameAt(Centre), "none") << "the new scene's button is shielded too";
    EXPECT_EQ(tap(TopRight), Interstitial + "/Close");
    frames(1);
    EXPECT_EQ(nameAt(Centre), "Next/Play");
    EXPECT_EQ(nameAt(UnderBanner), "none");
}

TEST_F(AdPlaceholdersTest, PlaceholdersWhoseObjectsWereDestroyedComeBack) {
    ads.showBanner(1);
    frames(1);
    engine.destroy(*engine.find(Banner + "/Label"));
    frames(2);
    EXPECT_EQ(text(Banner + "/Label"), "Townguard · house ad · placement 1");
    int roots = 0;
    engine.forEachObject([&](GameObject& o) { roots += o.path() == "AdPlaceholders"; });
    EXPECT_EQ(roots, 1) << "the broken tree went with its replacement's making";
}

TEST_F(AdPlaceholdersTest, NothingShowsWhileAnotherNetworkIsInstalled) {
    loadScene("Menu");
    OtherNetwork other;
    engine.use<AdNetwork>(other);
    ads.showBanner(1);  // the local network's state, no longer the installed network's
    ads.showInterstitial(1);
    frames(2);
    EXPECT_EQ(placeholders.root(), nullptr);
    EXPECT_EQ(nameAt(Centre), "Menu/Play");

    engine.use<AdNetwork>(ads);
    frames(1);
    EXPECT_TRUE(shown(Interstitial));
    EXPECT_EQ(nameAt(Centre), "none");

    engine.use<AdNetwork>(other);
    frames(1);
    EXPECT_FALSE(shown("AdPlaceholders"));
    EXPECT_EQ(nameAt(Centre), "Menu/Play");
    EXPECT_EQ(nameAt(UnderBanner), "Menu/Footer");
}

}  // namespace
