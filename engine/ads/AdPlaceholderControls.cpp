// The Close buttons' operations of the house-ad placeholders.
#include "engine/ads/AdPlaceholderControls.h"

#include "engine/ads/LocalAdNetwork.h"

namespace tg {

void AdPlaceholderControls::describe(Schema<AdPlaceholderControls>& s) {
    s.operation("closeInterstitial", &AdPlaceholderControls::closeInterstitial);
    s.operation("closeRewardedVideo", &AdPlaceholderControls::closeRewardedVideo);
}

// Another network may have been installed since the button was drawn; then there is nothing of
// ours to close.
void AdPlaceholderControls::closeInterstitial() {
    if (auto* local = dynamic_cast<LocalAdNetwork*>(&AdNetwork::current())) local->closeInterstitial();
}

void AdPlaceholderControls::closeRewardedVideo() {
    if (auto* local = dynamic_cast<LocalAdNetwork*>(&AdNetwork::current())) local->closeRewardedVideo();
}

}  // namespace tg
