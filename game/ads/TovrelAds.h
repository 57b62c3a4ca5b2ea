// TovrelAds: the one place the game talks to the ad network. Screens ask it for a banner, an
// interstitial or a rewarded video; it takes the placement from the active scene's build number,
// writes a debug line, makes the request and swallows any error the request raises, so that an
// advertising failure never interrupts the screen that asked. It grants nothing.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Engine.h"

namespace tg::game {

class TovrelAds : public Component {
    TG_COMPONENT(TovrelAds)
public:
    bool userConsent = false;
    int SceneIndex = 0;

    // The live facade: looked up in the loaded scenes when empty; a facade on no object when
    // the look-up fails. Calls on it are always safe (see call()).
    static TovrelAds* Instance();

    void onCreate() override;
    void onStart() override;

    void initializeAds();
    void GetSceneIndex();
    void ShowSmartBanner();
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewardedVideo();
    void LoadRewardedVideo();
    bool IsRewardedVideoAvailable();
    void ShowNativeAd(Ref<GameObject> nativePanel);
    void HideNativeAd();
    void ShowAdIcon(Ref<GameObject> adIcon);
    void HideAdIcon(Ref<GameObject> adIcon);
    void RateUs();
    void MoreApps();

    void onRewardedVideoCompleted();
    void onMediationInitialization(const std::string& event);
    void onInterstitialAdShown();
    void onInterstitialAdClicked();
    void onVideoAdShown();
    void onVideoAdClicked();
    void onRewardedVideoAdShown();
    void onRewardedVideoAdCompleted();
    void onRewardedVideoAdClick();
    void onPopupAdShown();
    void onNativeAdLoaded();
    void onNativeAdFailedToLoad();

private:
    static Ref<TovrelAds> _instance;
    // Before the first frame, or at the first request if one comes sooner: once per facade.
    void startUp();
    bool startedUp_ = false;
    // Runs a request inside the error guard: what it throws is logged at error level.
    static void guarded(const std::function<void()>& request);
    void refresh();
};

// Calls an operation of the live facade. With no facade anywhere, the request is dropped with a
// warning: a missing ad never stops the screen that asked.
void withAds(const std::function<void(TovrelAds&)>& request);

}  // namespace tg::game
