// The easing curves. The power, sine, exponential, circular, bounce, back and elastic families are
// the usual closed forms (Robert Penner's set); spring and punch are ours, written out below.
#include "engine/tween/Ease.h"

#include <cmath>

namespace tg {
namespace {

constexpr float Pi = 3.14159265358979323846f;
constexpr float BackOvershoot = 1.70158f;            // about a tenth of overshoot for back in/out
constexpr float BackOvershootInOut = 1.70158f * 1.525f;
constexpr float ElasticPeriod = 2.0f * Pi / 3.0f;
constexpr float ElasticPeriodInOut = 2.0f * Pi / 4.5f;

// The in-out form of any in-curve: the in-curve over the first half, its mirror over the second.
template <class In>
float inOut(In in, float t) {
    return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}
template <class In>
float out(In in, float t) {
    return 1.0f - in(1.0f - t);
}

float power(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

float sineIn(float t) { return 1.0f - std::cos(t * Pi / 2.0f); }
float expoIn(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
float circIn(float t) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t)); }
float backIn(float t) { return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t; }

float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float bounceIn(float t) { return 1.0f - bounceOut(1.0f - t); }

float elasticIn(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * ElasticPeriod);
}
float elasticOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * ElasticPeriod) + 1.0f;
}
float elasticInOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float s = std::sin((20.0f * t - 11.125f) * ElasticPeriodInOut);
    return t < 0.5f ? -std::exp2(20.0f * t - 10.0f) * s / 2.0f : std::exp2(-20.0f * t + 10.0f) * s / 2.0f + 1.0f;
}

float backInOut(float t) {
    constexpr float c = BackOvershootInOut;
    if (t < 0.5f) return (2.0f * t) * (2.0f * t) * ((c + 1.0f) * 2.0f * t - c) / 2.0f;
    float u = 2.0f * t - 2.0f;
    return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
}

// Overshoots to about 1.2, dips just under 1 and settles: a damped swing about the end value.
float spring(float t) { return 1.0f - power(1.0f - t, 3) * std::cos(2.5f * Pi * t); }

// Three swings out and back whose size fades to nothing: 0 at both ends.
float punch(float t) { return t >= 1.0f ? 0.0f : (1.0f - t) * std::sin(6.0f * Pi * t); }

}  // namespace

float evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) t = 0.0f;  // also catches NaN
    if (t > 1.0f) t = 1.0f;
    auto pw = [](int n) { return [n](float x) { return power(x, n); }; };
    switch (ease) {
        case Ease::EaseInQuad: return power(t, 2);
        case Ease::EaseOutQuad: return out(pw(2), t);
        case Ease::EaseInOutQuad: return inOut(pw(2), t);
        case Ease::EaseInCubic: return power(t, 3);
        case Ease::EaseOutCubic: return out(pw(3), t);
        case Ease::EaseInOutCubic: return inOut(pw(3), t);
        case Ease::EaseInQuart: return power(t, 4);
        case Ease::EaseOutQuart: return out(pw(4), t);
        case Ease::EaseInOutQuart: return inOut(pw(4), t);
        case Ease::EaseInQuint: return power(t, 5);
        case Ease::EaseOutQuint: return out(pw(5), t);
        case Ease::EaseInOutQuint: return inOut(pw(5), t);
        case Ease::EaseInSine: return sineIn(t);
        case Ease::EaseOutSine: return std::sin(t * Pi / 2.0f);
        case Ease::EaseInOutSine: return (1.0f - std::cos(Pi * t)) / 2.0f;
        case Ease::EaseInExpo: return expoIn(t);
        case Ease::EaseOutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case Ease::EaseInOutExpo: return t >= 1.0f ? 1.0f : inOut(expoIn, t);
        case Ease::EaseInCirc: return circIn(t);
        case Ease::EaseOutCirc: return out(circIn, t);
        case Ease::EaseInOutCirc: return inOut(circIn, t);
        case Ease::Linear: return t;
        case Ease::Spring: return spring(t);
        case Ease::EaseInBounce: return bounceIn(t);
        case Ease::EaseOutBounce: return bounceOut(t);
        case Ease::EaseInOutBounce: return inOut(bounceIn, t);
        case Ease::EaseInBack: return backIn(t);
        case Ease::EaseOutBack: return out(backIn, t);
        case Ease::EaseInOutBack: return backInOut(t);
        case Ease::EaseInElastic: return elasticIn(t);
        case Ease::EaseOutElastic: return elasticOut(t);
        case Ease::EaseInOutElastic: return elasticInOut(t);
        case Ease::Punch: return punch(t);
    }
    return t;  // a value outside the table moves linearly rather than not at all
}

const char* easeName(Ease ease) {
    auto i = static_cast<std::size_t>(ease);
    return i < EnumNames<Ease>::count ? EnumNames<Ease>::names[i] : "";
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (std::size_t i = 0; i < EnumNames<Ease>::count; ++i)
        if (name == EnumNames<Ease>::names[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace tg
