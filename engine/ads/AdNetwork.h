// AdNetwork: what the game asks of an ad network, one call per request, by placement number (the
// network's configuration decides what each placement shows). The game reaches the network through
// current(): the running engine's (`engine.add<AdNetwork, SomeNetwork>()`, or `engine.use<AdNetwork>`
// for one the caller keeps), and an engine given none gets a local network (LocalAdNetwork).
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
    virtual ~AdNetwork() = default;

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

    // The running engine's network (a local one is added to an engine that has none); without
    // any engine, a local one that belongs to no run.
    static AdNetwork& current();
};

}  // namespace tg
