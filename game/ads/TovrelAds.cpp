/*
 * Passes the game's ad requests on to the current AdNetwork through one shared component. A
 * request made by withAds() finds the facade with Instance(), which starts the network if the
 * facade has not done so yet, and then calls a method on it. The show, hide and load methods run
 * inside guarded(), so an exception from the network ends up in the log and not in the game. Those
 * that depend on the scene first refresh SceneIndex, the build index handed to the network.
 */
#include "game/ads/TovrelAds.h"

#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"

namespace tg::game {

// The facade in use, set by onCreate() or by the look-up in Instance(), whichever comes first.
Ref<TovrelAds> TovrelAds::_instance;

// The names are strings of their own, so renaming a method leaves its operation's name as it was.
// IsRewardedVideoAvailable, which returns a value, is not among the operations.
void TovrelAds::describe(Schema<TovrelAds>& s) {
    s.field("userConsent", &TovrelAds::userConsent);
    s.operation("initializeAds", &TovrelAds::initializeAds);
    s.operation("GetSceneIndex", &TovrelAds::GetSceneIndex);
    s.operation("ShowSmartBanner", &TovrelAds::ShowSmartBanner);
    s.operation("ShowBigBannerTopLeft", &TovrelAds::ShowBigBannerTopLeft);
    s.operation("ShowBigBannerTopRight", &TovrelAds::ShowBigBannerTopRight);
    s.operation("HideBanner", &TovrelAds::HideBanner);
    s.operation("ShowInterstitial", &TovrelAds::ShowInterstitial);
    s.operation("ShowRewardedVideo", &TovrelAds::ShowRewardedVideo);
    s.operation("LoadRewardedVideo", &TovrelAds::LoadRewardedVideo);
    s.operation("ShowNativeAd", &TovrelAds::ShowNativeAd);
    s.operation("HideNativeAd", &TovrelAds::HideNativeAd);
    s.operation("ShowAdIcon", &TovrelAds::ShowAdIcon);
    s.operation("HideAdIcon", &TovrelAds::HideAdIcon);
    s.operation("RateUs", &TovrelAds::RateUs);
    s.operation("MoreApps", &TovrelAds::MoreApps);
    s.operation("onRewardedVideoCompleted", &TovrelAds::onRewardedVideoCompleted);
}

namespace {
// The facade made when a look-up fails: it belongs to no scene object and lives for the run.
std::unique_ptr<TovrelAds>& detached() {
    static std::unique_ptr<TovrelAds> d;
    return d;
}

// Asks the scene manager first, then the engine's own scene; with neither running the index is 0.
int activeBuildIndex() {
    if (SceneManager* m = SceneManager::current()) return m->activeBuildIndex();
    if (Engine* e = Engine::current()) return e->scene().buildIndex;
    return 0;
}
}  // namespace

// Looks for a facade only while none is held. The result may be nullptr, which withAds() turns
// into a warning.
TovrelAds* TovrelAds::Instance() {
    if (!_instance) {
        try {
            Engine* e = Engine::current();
            // Only a live facade: one on a switched-off object never started the network.
            TovrelAds* found = e ? e->findObjectOfType<TovrelAds>() : nullptr;
            // May store nothing when no live facade exists; the call then falls through to the
            // last return.
            _instance = found;
        } catch (const std::exception& ex) {
            Log::info(ex.what());
            detached() = std::make_unique<TovrelAds>();
            return detached().get();
        }
    }
    if (TovrelAds* a = _instance.get()) {
        // A screen that asks before the facade's own first frame (one listed above it in the
        // scene) gets a started network, and its banner is not hidden by the start-up after it.
        a->startUp();
        return a;
    }
    // Null unless an earlier look-up threw and made the detached facade.
    return detached().get();
}

// Runs the request before returning, or drops it with a warning; nothing is queued for a facade
// that appears later.
void withAds(const std::function<void(TovrelAds&)>& request) {
    TovrelAds* ads = TovrelAds::Instance();
    if (!ads) {
        Log::warn("ads: no ad facade in this scene; the request is dropped");
        return;
    }
    request(*ads);
}

// The caller is not told of a failure, only the log is. Calls may nest: HideBanner() inside
// initializeAds() catches its own errors, so the outer request carries on after it.
void TovrelAds::guarded(const std::function<void()>& request) {
    try {
        request();
    } catch (const std::exception& e) {
        Log::error(e.what());
    } catch (...) {
        Log::error("ads: an unknown error from the ad network");
    }
}

void TovrelAds::refresh() { SceneIndex = activeBuildIndex(); }

// Does nothing when this facade is already the one held, as when Instance() found it before this
// call.
void TovrelAds::onCreate() {
    TovrelAds* live = _instance.get();
    if (!live) {
        _instance = this;
    } else if (live != this) {
        // The first facade wins; a later one takes its object away with it.
        engine().destroy(gameObject());
    }
}

void TovrelAds::onStart() { startUp(); }

// The flag goes up before the work, so a second call, or one made during the start-up, returns at
// once. If a screen has already shown a banner through Instance(), the later onStart() therefore
// does not reach the HideBanner() in initializeAds().
void TovrelAds::startUp() {
    if (startedUp_) return;
    startedUp_ = true;
    Log::info("LocalAdNetwork initialised");
    // Set before initializeAds(), which loads the rewarded video for this index and does not
    // refresh it.
    SceneIndex = activeBuildIndex();
    initializeAds();
}

// As an operation it can be called directly, and it does not look at startedUp_: each call
// initialises the network again with the present userConsent.
void TovrelAds::initializeAds() {
    guarded([&] {
        AdNetwork& n = AdNetwork::current();
        n.initialize(userConsent);
        n.loadRewardedVideo(SceneIndex);
        HideBanner();
    });
}

// Returns nothing; it only updates SceneIndex.
void TovrelAds::GetSceneIndex() { refresh(); }

void TovrelAds::ShowSmartBanner() {
    guarded([&] {
        refresh();
        // The old banner goes before the new one is asked for. With build index 3 active, the call
        // below is showBanner(3).
        AdNetwork::current().hideBanner();
        Log::info("ShowSmartBanner");
        AdNetwork::current().showBanner(SceneIndex);
    });
}

void TovrelAds::ShowBigBannerTopLeft() {
    guarded([&] {
        AdNetwork::current().hideBanner();
        Log::info("ShowBigBannerTopLeft");
        // A fixed argument in place of the scene's index, so SceneIndex is neither needed nor
        // refreshed.
        AdNetwork::current().showBanner(1);
    });
}

void TovrelAds::ShowBigBannerTopRight() {
    guarded([&] {
        AdNetwork::current().hideBanner();
        Log::info("ShowBigBannerTopRight");
        AdNetwork::current().showBanner(0);
    });
}

void TovrelAds::HideBanner() {
    guarded([&] {
        Log::info("HideBanner");
        AdNetwork::current().hideBanner();
    });
}

void TovrelAds::ShowInterstitial() {
    guarded([&] {
        refresh();
        Log::info("ShowInterstitial");
        AdNetwork::current().showInterstitial(SceneIndex);
    });
}

void TovrelAds::ShowRewardedVideo() {
    guarded([&] {
        refresh();
        Log::info("ShowRewardedVideo");
        AdNetwork::current().showRewardedVideo(SceneIndex);
    });
}

void TovrelAds::LoadRewardedVideo() {
    guarded([&] {
        refresh();
        Log::info("ShowRewardedVideo");
        AdNetwork::current().loadRewardedVideo(SceneIndex);
    });
}

// Not run through guarded(), whose request cannot return a value, so an exception from the network
// goes on to the caller.
bool TovrelAds::IsRewardedVideoAvailable() {
    refresh();
    Log::info("IsRewardedVideoAvailable");
    return AdNetwork::current().isRewardedVideoAvailable(SceneIndex);
}

void TovrelAds::ShowNativeAd(Ref<GameObject> nativePanel) {
    guarded([&] {
        refresh();
        Log::info("ShowNativeAd");
        AdNetwork::current().showNativeAd(nativePanel, SceneIndex);
    });
}

void TovrelAds::HideNativeAd() {
    guarded([&] {
        refresh();
        Log::info("HideNativeAd");
        AdNetwork::current().hideNativeAd(SceneIndex);
    });
}

void TovrelAds::ShowAdIcon(Ref<GameObject> adIcon) {
    guarded([&] {
        refresh();
        Log::info("ShowAdIcon");
        AdNetwork::current().showIconAd(adIcon, SceneIndex);
    });
}

void TovrelAds::HideAdIcon(Ref<GameObject> adIcon) {
    guarded([&] {
        refresh();
        Log::info("HideAdIcon");
        AdNetwork::current().removeIconAd(adIcon, SceneIndex);
    });
}

void TovrelAds::RateUs() {
    guarded([&] {
        // The log line follows the opening, so it is written only if neither the address nor
        // openUrl threw; MoreApps() logs first.
        Application::openUrl(AdNetwork::current().rateUsAddress());
        Log::info("RateUs");
    });
}

void TovrelAds::MoreApps() {
    guarded([&] {
        Log::info("MoreApps");
        Application::openUrl(AdNetwork::current().moreAppsAddress());
    });
}

// This and the handlers below only write to the log. They change no state and grant nothing, so a
// reward has to be given elsewhere.
void TovrelAds::onRewardedVideoCompleted() { Log::info("onRewardedVideoCompleted"); }
void TovrelAds::onMediationInitialization(const std::string& event) { Log::info("Native Callabcks " + event); }
void TovrelAds::onInterstitialAdShown() { Log::info("Native Callabcks onInterstitialAdShown"); }
void TovrelAds::onInterstitialAdClicked() { Log::info("Native Callabcks onInterstitialAdClicked"); }
void TovrelAds::onVideoAdShown() { Log::info("Native Callabcks onVideoAdShown"); }
void TovrelAds::onVideoAdClicked() { Log::info("Native Callabcks onVideoAdClicked"); }
void TovrelAds::onRewardedVideoAdShown() { Log::info("Native Callabcks onRewardedVideoAdShown"); }
void TovrelAds::onRewardedVideoAdCompleted() { Log::info("Native Callabcks onRewardedVideoAdCompleted"); }
void TovrelAds::onRewardedVideoAdClick() { Log::info("Native Callabcks onRewardedVideoAdClick"); }
void TovrelAds::onPopupAdShown() { Log::info("Native Callabcks onPopupAdShown"); }
void TovrelAds::onNativeAdLoaded() { Log::info("Native Callabcks onNativeAdLoaded"); }
void TovrelAds::onNativeAdFailedToLoad() { Log::info("Native Callabcks onNativeAdFailedToLoad"); }

}  // namespace tg::game
