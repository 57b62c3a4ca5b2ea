// The ease table: every curve against its defining formula, the fixed ends, and the names and
// numbers a scene file may use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/tween/Ease.h"

using namespace tg;

namespace {

// Compares the engine's easing curves with reference formulas worked in doubles, and checks how
// eases are named and read from a Value. One table drives the curve test and the name checks. Its
// rows stand in enum order, so a row's index is also the number of its ease. An ease that is added
// or moved needs the same change in the table, or the size and index checks fail.
constexpr double Pi = std::numbers::pi;

double bounceOut(double t) {
    // n is d squared, so the first arc, n * t * t, reaches exactly 1 at t = 1 / d.
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    // Each later arc is the same parabola, shifted and raised so that the pieces meet at 1. At t =
    // 1 / d this one gives 0.5 * 0.5 + 0.75 = 1, and the last gives 0.125 * 0.125 + 0.984375 = 1
    // at t = 1.
    if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
    if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
    return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

// C1 sets how far the back curves overshoot, and C3 = C1 + 1 makes them still end at 1, since C3 -
// C1 = 1. C4 and C5 set the period of the elastic swings: 0.3 of the run for C4 with 10 * t, and
// 0.225 for C5 with 20 * t.
const double C1 = 1.70158, C2 = C1 * 1.525, C3 = C1 + 1, C4 = 2 * Pi / 3, C5 = 2 * Pi / 4.5;

struct Curve {
    Ease ease;
    const char* name;
    std::function<double(double)> f;
};

// Written out in full, one line each, as the curves are usually published.
const Curve Curves[] = {
    {Ease::EaseInQuad, "easeInQuad", [](double t) { return t * t; }},
    {Ease::EaseOutQuad, "easeOutQuad", [](double t) { return 1 - (1 - t) * (1 - t); }},
    {Ease::EaseInOutQuad, "easeInOutQuad", [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
    {Ease::EaseInCubic, "easeInCubic", [](double t) { return t * t * t; }},
    {Ease::EaseOutCubic, "easeOutCubic", [](double t) { return 1 - std::pow(1 - t, 3); }},
    {Ease::EaseInOutCubic, "easeInOutCubic", [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
    {Ease::EaseInQuart, "easeInQuart", [](double t) { return std::pow(t, 4); }},
    {Ease::EaseOutQuart, "easeOutQuart", [](double t) { return 1 - std::pow(1 - t, 4); }},
    {Ease::EaseInOutQuart, "easeInOutQuart", [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
    {Ease::EaseInQuint, "easeInQuint", [](double t) { return std::pow(t, 5); }},
    {Ease::EaseOutQuint, "easeOutQuint", [](double t) { return 1 - std::pow(1 - t, 5); }},
    {Ease::EaseInOutQuint, "easeInOutQuint", [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
    {Ease::EaseInSine, "easeInSine", [](double t) { return 1 - std::cos(t * Pi / 2); }},
    {Ease::EaseOutSine, "easeOutSine", [](double t) { return std::sin(t * Pi / 2); }},
    {Ease::EaseInOutSine, "easeInOutSine", [](double t) { return -(std::cos(Pi * t) - 1) / 2; }},
    {Ease::EaseInExpo, "easeInExpo", [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
    {Ease::EaseOutExpo, "easeOutExpo", [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {Ease::EaseInOutExpo, "easeInOutExpo",
     [](double t) {
         // The powers of two come close to the ends without reaching them: at t = 0 the formula
         // alone would give about 0.0005. Both ends are therefore given outright.
         return t == 0 ? 0 : t == 1 ? 1 : t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
     }},
    {Ease::EaseInCirc, "easeInCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {Ease::EaseOutCirc, "easeOutCirc", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {Ease::EaseInOutCirc, "easeInOutCirc",
     [](double t) {
         // Two quarter circles at half size, meeting at 0.5 where both square roots are 0.
         return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
     }},
    {Ease::Linear, "linear", [](double t) { return t; }},
    {Ease::Spring, "spring", [](double t) { return 1 - std::pow(1 - t, 3) * std::cos(2.5 * Pi * t); }},
    {Ease::EaseInBounce, "easeInBounce", [](double t) { return 1 - bounceOut(1 - t); }},
    {Ease::EaseOutBounce, "easeOutBounce", [](double t) { return bounceOut(t); }},
    {Ease::EaseInOutBounce, "easeInOutBounce",
     [](double t) { return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2; }},
    {Ease::EaseInBack, "easeInBack", [](double t) { return C3 * t * t * t - C1 * t * t; }},
    {Ease::EaseOutBack, "easeOutBack", [](double t) { return 1 + C3 * std::pow(t - 1, 3) + C1 * std::pow(t - 1, 2); }},
    {Ease::EaseInOutBack, "easeInOutBack",
     [](double t) {
         // Both halves give 0.5 at the middle: the first is ((C2 + 1) - C2) / 2 and the second is
         // (-1 + 2) / 2.
         return t < 0.5 ? std::pow(2 * t, 2) * ((C2 + 1) * 2 * t - C2) / 2
                        : (std::pow(2 * t - 2, 2) * ((C2 + 1) * (t * 2 - 2) + C2) + 2) / 2;
     }},
    {Ease::EaseInElastic, "easeInElastic",
     [](double t) { return t == 0 ? 0 : t == 1 ? 1 : -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * C4); }},
    {Ease::EaseOutElastic, "easeOutElastic",
     [](double t) { return t == 0 ? 0 : t == 1 ? 1 : std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * C4) + 1; }},
    {Ease::EaseInOutElastic, "easeInOutElastic",
     [](double t) {
         if (t == 0 || t == 1) return t;
         double s = std::sin((20 * t - 11.125) * C5);
         // Both halves share the sine s. At t = 0.5 it is sin(-Pi / 2) = -1, so the first half
         // gives 0.5 and the second -0.5 + 1 = 0.5, and the curve has no jump.
         return t < 0.5 ? -(std::pow(2, 20 * t - 10) * s) / 2 : (std::pow(2, -20 * t + 10) * s) / 2 + 1;
     }},
    {Ease::Punch, "punch", [](double t) { return (1 - t) * std::sin(6 * Pi * t); }},
};

TEST(TweenEaseTest, EveryCurveFollowsItsFormulaInTableOrder) {
    // Stops the test if an ease has no row or a row too many, as the index check below relies on
    // the two matching.
    ASSERT_EQ(std::size(Curves), static_cast<std::size_t>(EaseCount));
    // These include 0.5, where the in-out curves change formula. The ends are left out because
    // they are checked separately below.
    const double points[] = {0.05, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.95};
    for (std::size_t i = 0; i < std::size(Curves); ++i) {
        const Curve& c = Curves[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<std::size_t>(c.ease), i);  // scene files store the number
        for (double t : points) EXPECT_NEAR(evaluate(c.ease, static_cast<float>(t)), c.f(t), 2e-5) << "t = " << t;
        // Fixed ends; outside [0, 1] the curve holds its end.
        float end = c.ease == Ease::Punch ? 0.0f : 1.0f;
        EXPECT_NEAR(evaluate(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(evaluate(c.ease, 1.0f), end, 1e-6f);
        EXPECT_NEAR(evaluate(c.ease, -0.5f), 0.0f, 1e-6f);
        EXPECT_NEAR(evaluate(c.ease, 1.5f), end, 1e-6f);
    }
}

TEST(TweenEaseTest, NamesAndNumbersReadAsAField) {
    for (const Curve& c : Curves) {
        EXPECT_STREQ(easeName(c.ease), c.name);
        EXPECT_EQ(easeFromName(c.name), c.ease);
    }
    EXPECT_EQ(easeFromName("EaseInQuad"), std::nullopt);  // names are exact
    // The count is one past the last valid number, so this is an ease that does not exist.
    EXPECT_STREQ(easeName(static_cast<Ease>(EaseCount)), "");

    struct Case {
        Value value;
        // Empty when the value must be refused. The table's 33 rows make 0 to 32 valid, so 33 and
        // -1 lie just outside. 2.5 is not rounded, and true is not taken as 1.
        std::optional<Ease> read;
    };
    const Case cases[] = {
        {Value("easeOutElastic"), Ease::EaseOutElastic},
        {Value(0), Ease::EaseInQuad},
        {Value(22), Ease::Spring},
        {Value(32), Ease::Punch},
        {Value(33), std::nullopt},
        {Value(-1), std::nullopt},
        {Value(2.5), std::nullopt},
        {Value("easeSideways"), std::nullopt},
        {Value(true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toJson());
        ReadContext ctx;
        // No accepted row expects Linear, so a read that reports success without writing its
        // result is caught.
        Ease out = Ease::Linear;
        bool ok = readValue(out, c.value, ctx);
        EXPECT_EQ(ok, c.read.has_value());
        if (c.read) {
            EXPECT_EQ(out, *c.read);
        }
        // The result and the error list must agree: a refusal leaves at least one error, a success
        // none.
        EXPECT_EQ(ctx.errors.empty(), ok);
    }
}

}  // namespace
