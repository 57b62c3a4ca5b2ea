// The house-ad placeholders: their objects, and mirroring the local network's state into them.
#include "engine/ads/AdPlaceholders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ads/AdPlaceholderControls.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace tg {
namespace {

// A plain house-ad look: a cream strip and card buttons on a dark page.
constexpr Color Cream{0.96f, 0.93f, 0.84f, 1.0f};
constexpr Color Ink{0.12f, 0.14f, 0.18f, 1.0f};
constexpr Color Page{0.11f, 0.15f, 0.22f, 1.0f};
constexpr Color Screen{0.04f, 0.04f, 0.05f, 1.0f};
constexpr Color Pale{0.85f, 0.88f, 0.92f, 1.0f};

const Vec2 Centre{0.5f, 0.5f};

UiRect& place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 position) {
    UiRect& r = o.addComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.size = size;
    r.anchoredPosition = position;
    return r;
}

// Covers its parent; its image catches the pointer everywhere over it.
GameObject& fullScreenPanel(Engine& e, const char* name, GameObject& root, Color color) {
    GameObject& panel = e.createObject(name, &root);
    place(panel, {0, 0}, {1, 1}, Centre, {0, 0}, {0, 0});
    Image& backdrop = panel.addComponent<Image>();
    backdrop.color = color;
    backdrop.raycastTarget = true;
    return panel;
}

Text& label(Engine& e, const char* name, GameObject& parent, Vec2 size, Vec2 position, float fontSize, Color color) {
    GameObject& o = e.createObject(name, &parent);
    place(o, Centre, Centre, Centre, size, position);
    Text& t = o.addComponent<Text>();
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = TextAlignment::Center;
    return t;
}

// A "Close" card in the panel's upper right corner, calling `operation` of the root's controls.
void closeButton(Engine& e, GameObject& panel, GameObject& root, const char* operation) {
    GameObject& close = e.createObject("Close", &panel);
    place(close, {1, 1}, {1, 1}, {1, 1}, {180, 64}, {-30, -30});
    close.addComponent<Image>().color = Cream;
    Button& button = close.addComponent<Button>();
    ButtonBinding binding;
    binding.target = root.ref();
    binding.component = AdPlaceholderControls::TypeName;
    binding.operation = operation;
    button.onClick.push_back(binding);
    Text& text = label(e, "Label", close, {180, 64}, {0, 0}, 30, Ink);
    text.text = "Close";
}

// What a countdown label shows: the whole seconds left, rounded up, and never 0 while it plays.
// The small allowance keeps a sum of frame steps that lands a hair above a whole second from
// showing the next one up.
int wholeSecondsLeft(double remaining) { return std::max(1, static_cast<int>(std::ceil(remaining - 1e-6))); }

void mirror(GameObject& panel, Text& text, std::optional<int> want, std::optional<int> shown, const char* words) {
    if (want && want != shown) text.text = words + std::to_string(*want);
    panel.setActive(want.has_value());
}

}  // namespace

AdPlaceholders::AdPlaceholders(Engine& engine) : engine_(engine) {}

AdPlaceholders::~AdPlaceholders() {
    // An engine that runs on without us must not keep showing what we last mirrored.
    if (GameObject* r = root_.get()) engine_.destroyNow(*r);
}

bool AdPlaceholders::intact() const {
    return root_ && banner_ && interstitial_ && video_ && bannerText_ && interstitialText_ && videoText_ &&
           countdown_;
}

void AdPlaceholders::build() {
    Engine& e = engine_;
    // What a scene destroyed of an earlier tree goes with the rest; the new tree starts blank.
    if (GameObject* old = root_.get()) e.destroyNow(*old);
    shown_ = {};

    GameObject& root = e.createObject("AdPlaceholders");
    e.keepAcrossScenes(root);
    root.addComponent<Canvas>().sortOrder = CanvasOrder;
    root.addComponent<AdPlaceholderControls>();

    GameObject& banner = e.createObject("Banner", &root);
    place(banner, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {640, 70}, {0, 0});
    Image& strip = banner.addComponent<Image>();
    strip.color = Cream;
    strip.raycastTarget = true;
    Text& bannerText = label(e, "Label", banner, {620, 70}, {0, 0}, 26, Ink);

    GameObject& interstitial = fullScreenPanel(e, "Interstitial", root, Page);
    label(e, "Title", interstitial, {900, 110}, {0, 60}, 80, Color::white()).text = "Townguard";
    Text& interstitialText = label(e, "Placement", interstitial, {900, 60}, {0, -30}, 34, Pale);
    closeButton(e, interstitial, root, "closeInterstitial");

    GameObject& video = fullScreenPanel(e, "RewardedVideo", root, Screen);
    Text& videoText = label(e, "Placement", video, {900, 60}, {0, 0}, 40, Color::white());
    GameObject& countdown = e.createObject("Countdown", &video);
    place(countdown, {0, 1}, {0, 1}, {0, 1}, {120, 80}, {30, -30});
    Text& countdownText = countdown.addComponent<Text>();
    countdownText.fontSize = 48;
    countdownText.color = Color::white();
    countdownText.alignment = TextAlignment::Center;
    closeButton(e, video, root, "closeRewardedVideo");

    root_ = root.ref();
    banner_ = banner.ref();
    interstitial_ = interstitial.ref();
    video_ = video.ref();
    bannerText_ = bannerText;
    interstitialText_ = interstitialText;
    videoText_ = videoText;
    countdown_ = countdownText;
}

void AdPlaceholders::run(Phase) {
    Shown want;
    if (auto* network = dynamic_cast<LocalAdNetwork*>(&AdNetwork::current())) {
        want.banner = network->banner();
        want.interstitial = network->interstitial();
        want.video = network->rewardedVideo();
        if (want.video) want.secondsLeft = wholeSecondsLeft(network->rewardedVideoRemaining());
    }
    const bool showing = want.banner || want.interstitial || want.video;
    if (!intact()) {
        if (!showing) return;
        build();
    }

    mirror(*banner_, *bannerText_, want.banner, shown_.banner, "Townguard · house ad · placement ");
    mirror(*interstitial_, *interstitialText_, want.interstitial, shown_.interstitial, "House ad · placement ");
    mirror(*video_, *videoText_, want.video, shown_.video, "Rewarded video · placement ");
    if (want.video && (!shown_.video || want.secondsLeft != shown_.secondsLeft))
        countdown_->text = std::to_string(want.secondsLeft);
    root_->setActive(showing);
    shown_ = want;
}

}  // namespace tg
