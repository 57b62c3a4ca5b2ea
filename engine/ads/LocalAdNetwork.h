// LocalAdNetwork: the ad network of this build, standing in for a vendor's. It shows house-ad
// placeholders instead of ads: it keeps what they would show (the banner strip and its placement,
// an open full-screen interstitial, a rewarded video playing with its countdown), answers per
// placement, records every request in order and traces each one as `ad REQUEST PLACEMENT`
// (`ad showBanner 3`, `ad hideBanner`). Set to fail, it throws on every request, as a broken
// vendor network would, so that the guard around it can be tried against real errors.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"

namespace tg {

struct AdRequest {
    std::string operation;         // the request's name, e.g. "showBanner"
    std::optional<int> placement;  // none for initialize, hideBanner and the addresses
    std::string object;            // path of the object a native or icon ad goes in; empty otherwise

    bool operator==(const AdRequest&) const = default;
    // "showBanner 3": what follows "ad " in the trace record.
    std::string text() const;
};

class LocalAdNetwork : public AdNetwork {
public:
    struct Settings {
        bool failing = false;               // every request throws std::runtime_error
        double rewardedVideoSeconds = 5.0;  // real seconds a rewarded video plays
        std::string rateUsAddress;          // empty: this application's store page
        std::string appIdentifier = "com.townguard.game";  // the application the store page is of
        std::string moreAppsAddress = "market://search?q=pub:Townguard";
    };

    LocalAdNetwork() = default;
    explicit LocalAdNetwork(Settings settings) : settings_(std::move(settings)) {}

    Settings& settings() { return settings_; }

    void initialize(bool userConsent) override;
    void loadRewardedVideo(int placement) override;
    void showBanner(int placement) override;
    void hideBanner() override;
    void showInterstitial(int placement) override;
    // Plays whether or not one was loaded (a house ad is always at hand) and uses up the loaded one.
    void showRewardedVideo(int placement) override;
    // True once a video is loaded for the placement, until it is shown.
    bool isRewardedVideoAvailable(int placement) override;
    void showNativeAd(Ref<GameObject> panel, int placement) override;
    void hideNativeAd(int placement) override;
    void showIconAd(Ref<GameObject> icon, int placement) override;
    void removeIconAd(Ref<GameObject> icon, int placement) override;
    std::string rateUsAddress() override;
    std::string moreAppsAddress() override;

    // ---- what the placeholders show, and what tests read ----
    const std::vector<AdRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    bool initialized() const { return initialized_; }
    bool userConsent() const { return userConsent_; }
    // The placement of the banner up, if one is.
    std::optional<int> banner() const { return banner_; }
    // The placement of the open interstitial, if one is; it stays until the player closes it.
    std::optional<int> interstitial() const { return interstitial_; }
    void closeInterstitial() { interstitial_.reset(); }
    // The placement of the rewarded video playing, if one is; it ends by itself when its countdown
    // (in the running engine's real time) runs out.
    std::optional<int> rewardedVideo() const;
    double rewardedVideoRemaining() const;
    // The player closed the video before its end; as with one watched to the end, nothing is granted.
    void closeRewardedVideo() { rewarded_.reset(); }

private:
    // Records and traces the request, then throws when set to fail.
    void request(const char* operation, std::optional<int> placement = std::nullopt,
                 const Ref<GameObject>* object = nullptr);

    Settings settings_;
    std::vector<AdRequest> requests_;
    bool initialized_ = false;
    bool userConsent_ = false;
    std::set<int> loaded_;
    std::optional<int> banner_;
    std::optional<int> interstitial_;
    std::optional<int> rewarded_;
    double rewardedStart_ = 0.0;
};

}  // namespace tg
