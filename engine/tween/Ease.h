// Ease: the table of easing curves a tween can follow, by name and by number, and evaluate().
//
// Scene files name an ease ("easeOutElastic") or give its number; the numbers are the order below
// and never change, because saved scenes store them. Every curve maps t in [0, 1] to a progress
// with f(0) = 0 and f(1) = 1 (back and elastic overshoot on the way), except Punch, which starts
// and ends at 0: a swing that fades out, used to shake a value around where it started.
#pragma once

#include <optional>
#include <string_view>

#include "engine/data/Schema.h"

namespace tg {

enum class Ease {
    EaseInQuad, EaseOutQuad, EaseInOutQuad,           // 0-2
    EaseInCubic, EaseOutCubic, EaseInOutCubic,        // 3-5
    EaseInQuart, EaseOutQuart, EaseInOutQuart,        // 6-8
    EaseInQuint, EaseOutQuint, EaseInOutQuint,        // 9-11
    EaseInSine, EaseOutSine, EaseInOutSine,           // 12-14
    EaseInExpo, EaseOutExpo, EaseInOutExpo,           // 15-17
    EaseInCirc, EaseOutCirc, EaseInOutCirc,           // 18-20
    Linear,                                           // 21
    Spring,                                           // 22
    EaseInBounce, EaseOutBounce, EaseInOutBounce,     // 23-25
    EaseInBack, EaseOutBack, EaseInOutBack,           // 26-28
    EaseInElastic, EaseOutElastic, EaseInOutElastic,  // 29-31
    Punch,                                            // 32
};

inline constexpr int EaseCount = 33;

// The curve at t; t is clamped to [0, 1] first.
float evaluate(Ease ease, float t);

// "easeInQuad", ..., "linear", "spring", ..., "punch"; "" for a value outside the table.
const char* easeName(Ease ease);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace tg

// Lets Ease be a described field, read by name or by number.
TG_ENUM_NAMES(tg::Ease,
              "easeInQuad", "easeOutQuad", "easeInOutQuad",
              "easeInCubic", "easeOutCubic", "easeInOutCubic",
              "easeInQuart", "easeOutQuart", "easeInOutQuart",
              "easeInQuint", "easeOutQuint", "easeInOutQuint",
              "easeInSine", "easeOutSine", "easeInOutSine",
              "easeInExpo", "easeOutExpo", "easeInOutExpo",
              "easeInCirc", "easeOutCirc", "easeInOutCirc",
              "linear",
              "spring",
              "easeInBounce", "easeOutBounce", "easeInOutBounce",
              "easeInBack", "easeOutBack", "easeInOutBack",
              "easeInElastic", "easeOutElastic", "easeInOutElastic",
              "punch");
static_assert(tg::EnumNames<tg::Ease>::count == tg::EaseCount);
