// adsmanager: drives the ad network directly for the stand-alone ads test scene: show a banner,
// an interstitial or a video by placement, and step to the neighbouring scenes.
#pragma once

#include "engine/core/Engine.h"

namespace tg::game {

class adsmanager : public Component {
    TG_COMPONENT(adsmanager)
public:
    void onStart() override;
    void ShowInterstitial(int index);
    void ShowBanner(int index);
    void ShowVideo(int index);
    void Previous();
    void Next();
};

}  // namespace tg::game
