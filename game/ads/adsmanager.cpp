/*
 * Forwards banner, interstitial and video requests to whatever ad network is current at the time
 * of the call, passing the caller's index through unchanged.
 */
#include "game/ads/adsmanager.h"

#include "engine/ads/AdNetwork.h"
#include "engine/data/SceneManager.h"

namespace tg::game {

void adsmanager::describe(Schema<adsmanager>& s) {
    s.operation("ShowInterstitial", &adsmanager::ShowInterstitial);
    s.operation("ShowBanner", &adsmanager::ShowBanner);
    s.operation("ShowVideo", &adsmanager::ShowVideo);
    s.operation("Previous", &adsmanager::Previous);
    s.operation("Next", &adsmanager::Next);
}

void adsmanager::onStart() {
    // The network is initialised before the first load is asked of it; video 0 is the one
    // placement requested ahead of time.
    AdNetwork::current().initialize(true);
    AdNetwork::current().loadRewardedVideo(0);
}

void adsmanager::ShowInterstitial(int index) { AdNetwork::current().showInterstitial(index); }
void adsmanager::ShowBanner(int index) { AdNetwork::current().showBanner(index); }
void adsmanager::ShowVideo(int index) { AdNetwork::current().showRewardedVideo(index); }
// Both neighbours are fixed scene names, whichever scene this component sits in.
void adsmanager::Previous() { SceneManager::current()->loadScene("Splash"); }
void adsmanager::Next() { SceneManager::current()->loadScene("Selection"); }

}  // namespace tg::game
