// AdPlaceholderControls: what the Close buttons of the house-ad placeholders call. It sits on the
// placeholders' root (see AdPlaceholders) and closes the interstitial or the rewarded video of the
// installed network, when that is the local one. Closing a video early grants nothing.
#pragma once

#include "engine/core/Engine.h"

namespace tg {

class AdPlaceholderControls : public Component {
    TG_COMPONENT(AdPlaceholderControls)
public:
    void closeInterstitial();
    void closeRewardedVideo();
};

}  // namespace tg
