// AdNetwork: what the game asks of an ad network, one call per request, by placement number (the
// network's configuration decides what each placement shows). The game reaches the network through
// current(); with none installed, a built-in local network (LocalAdNetwork) serves.
//
// A request may throw: a vendor network reports its faults that way, and the game's ad facade is
// the one place that guards against it.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace tg {

class AdNetwork {
public:
    AdNetwork() = default;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;
    // A network that goes away while installed is uninstalled, so current() never dangles.
    virtual ~AdNetwork();

    // Starts the network with the user's consent flag.
    virtual void initialize(bool userConsent) = 0;
    // Fetches a rewarded video for the placement ahead of showing it.
    virtual void loadRewardedVideo(int placement) = 0;
    virtual void showBanner(int placement) = 0;
    // Takes down whatever banner is up.
    virtual void hideBanner() = 0;
    virtual void showInterstitial(int placement) = 0;
    virtual void showRewardedVideo(int placement) = 0;
    virtual bool isRewardedVideoAvailable(int placement) = 0;
    // Native and icon ads are drawn inside an interface object of the game's.
    virtual void showNativeAd(Ref<GameObject> panel, int placement) = 0;
    virtual void hideNativeAd(int placement) = 0;
    virtual void showIconAd(Ref<GameObject> icon, int placement) = 0;
    virtual void removeIconAd(Ref<GameObject> icon, int placement) = 0;
    // Addresses held in the network's configuration.
    virtual std::string rateUsAddress() = 0;
    virtual std::string moreAppsAddress() = 0;

    // The installed network, or the built-in local one.
    static AdNetwork& current();
    // Installs a network the caller keeps alive; nullptr goes back to the built-in one.
    static void setCurrent(AdNetwork* network);
};

}  // namespace tg
