// The local ad network: requests recorded and traced, placeholder state, and the failing mode.
#include "engine/ads/LocalAdNetwork.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace tg {

std::string AdRequest::text() const { return placement ? operation + " " + std::to_string(*placement) : operation; }

void LocalAdNetwork::request(const char* operation, std::optional<int> placement, const Ref<GameObject>* object) {
    AdRequest r{operation, placement, {}};
    if (object)
        if (GameObject* o = object->get()) r.object = o->path();
    requests_.push_back(r);
    Log::trace("ad " + r.text());
    if (settings_.failing) throw std::runtime_error("ads: " + r.text() + " failed: the local ad network is set to fail");
}

void LocalAdNetwork::initialize(bool userConsent) {
    request("initialize");
    initialized_ = true;
    userConsent_ = userConsent;
}

void LocalAdNetwork::loadRewardedVideo(int placement) {
    request("loadRewardedVideo", placement);
    loaded_.insert(placement);
}

void LocalAdNetwork::showBanner(int placement) {
    request("showBanner", placement);
    banner_ = placement;
}

void LocalAdNetwork::hideBanner() {
    request("hideBanner");
    banner_.reset();
}

void LocalAdNetwork::showInterstitial(int placement) {
    request("showInterstitial", placement);
    interstitial_ = placement;
}

void LocalAdNetwork::showRewardedVideo(int placement) {
    request("showRewardedVideo", placement);
    loaded_.erase(placement);
    rewarded_ = placement;
    rewardedStart_ = Time::realTime();
}

bool LocalAdNetwork::isRewardedVideoAvailable(int placement) {
    request("isRewardedVideoAvailable", placement);
    return loaded_.count(placement) != 0;
}

void LocalAdNetwork::showNativeAd(Ref<GameObject> panel, int placement) { request("showNativeAd", placement, &panel); }

void LocalAdNetwork::hideNativeAd(int placement) { request("hideNativeAd", placement); }

void LocalAdNetwork::showIconAd(Ref<GameObject> icon, int placement) { request("showIconAd", placement, &icon); }

void LocalAdNetwork::removeIconAd(Ref<GameObject> icon, int placement) { request("removeIconAd", placement, &icon); }

std::string LocalAdNetwork::rateUsAddress() {
    request("rateUsAddress");
    if (!settings_.rateUsAddress.empty()) return settings_.rateUsAddress;
    return "market://details?id=" + settings_.appIdentifier;
}

std::string LocalAdNetwork::moreAppsAddress() {
    request("moreAppsAddress");
    return settings_.moreAppsAddress;
}

double LocalAdNetwork::rewardedVideoRemaining() const {
    if (!rewarded_) return 0.0;
    // Clamped both ways: a clock that started again (a new engine) must not stretch the video.
    double left = settings_.rewardedVideoSeconds - (Time::realTime() - rewardedStart_);
    // What a sum of frame steps leaves over (120 steps of 1/60 s fall a hair short of 2 s) is no
    // time at all: the video ends on the frame its time is up, as the engine's real-time waits do.
    if (left < 1e-6) return 0.0;
    return std::min(left, std::max(0.0, settings_.rewardedVideoSeconds));
}

std::optional<int> LocalAdNetwork::rewardedVideo() const {
    if (rewardedVideoRemaining() > 0.0) return rewarded_;
    return std::nullopt;
}

}  // namespace tg
