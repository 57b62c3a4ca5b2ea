// AdPlaceholders: the house-ad placeholders of the local ad network, drawn with the engine's own
// interface. While the installed network (AdNetwork::current()) is a LocalAdNetwork, it mirrors
// what that network shows into objects under a canvas of their own ("AdPlaceholders"), kept
// across scene changes and ordered over every scene's canvases:
//
//   Banner          a 640x70 strip at the bottom centre, "Townguard · house ad · placement N";
//                   it catches the pointer only over itself
//   Interstitial    full screen, "Townguard" and "House ad · placement N", with a Close button
//   RewardedVideo   full screen, "Rewarded video · placement N", the whole seconds left (rounded
//                   up) and a Close button that ends it early; it ends by itself at 0
//
// Each goes over those listed before it. The two full-screen panels catch the pointer everywhere,
// so nothing beneath them can be pressed. Nothing is granted for watching or closing.
//
// It takes its turn with the tweens (the Tweens phase): after the frame's updates, delayed
// calls and routines have asked for ads, and before the buttons take their looks and the frame is
// drawn. The objects are made the first time something shows and are then switched on and off
// with the network's state; their texts change only when the placement or the countdown does.
#pragma once

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace tg {

class Text;

class AdPlaceholders : public EngineSystem {
public:
    // The placeholders' canvas order: over any canvas a scene sets up.
    static constexpr int CanvasOrder = 10000;

    explicit AdPlaceholders(Engine& engine);
    ~AdPlaceholders() override;
    AdPlaceholders(const AdPlaceholders&) = delete;
    AdPlaceholders& operator=(const AdPlaceholders&) = delete;

    PhaseSet phases() const override { return Phase::Tweens; }
    void run(Phase phase) override;

    // The placeholders' root object; nullptr until something has first been shown.
    GameObject* root() const { return root_.get(); }

private:
    struct Shown {
        std::optional<int> banner;
        std::optional<int> interstitial;
        std::optional<int> video;
        int secondsLeft = 0;
    };

    bool intact() const;
    void build();

    Engine& engine_;
    Ref<GameObject> root_;
    Ref<GameObject> banner_;
    Ref<GameObject> interstitial_;
    Ref<GameObject> video_;
    Ref<Text> bannerText_;
    Ref<Text> interstitialText_;
    Ref<Text> videoText_;
    Ref<Text> countdown_;
    Shown shown_;
};

}  // namespace tg
