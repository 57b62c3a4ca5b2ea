// Perlin noise as a flickering light or a swaying camera uses it: smooth, repeatable, in [0, 1],
// and spread over that range rather than huddled around the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Noise.h"

using tg::perlinNoise;

namespace {

TEST(PerlinNoise, StaysInRangeAndUsesMostOfIt) {
    float lo = 1.0f, hi = 0.0f;
    double sum = 0.0;
    int n = 0;
    for (float y = -40.0f; y < 40.0f; y += 0.173f)
        for (float x = -40.0f; x < 40.0f; x += 0.219f) {
            const float v = perlinNoise(x, y);
            ASSERT_GE(v, 0.0f) << x << "," << y;
            ASSERT_LE(v, 1.0f) << x << "," << y;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
        }
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    EXPECT_NEAR(sum / n, 0.5, 0.05);
}

TEST(PerlinNoise, IsSmoothBetweenNearbyPoints) {
    // A light driven by (seed, time) at 60 frames a second must not jump between frames.
    for (float seed : {0.0f, 1.7f, 3.25f, 5.9f, -12.5f})
        for (float t = 0.0f; t < 30.0f; t += 1.0f / 60.0f) {
            const float a = perlinNoise(seed, t), b = perlinNoise(seed, t + 1.0f / 60.0f);
            ASSERT_LT(std::abs(a - b), 0.05f) << "seed " << seed << " t " << t;
        }
}

TEST(PerlinNoise, LatticePointsAndOddInputs) {
    struct Case {
        float x, y, expected;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 0.5f}, {3, 7, 0.5f}, {-5, 2, 0.5f}, {255, -256, 0.5f}, {1e9f, 1e9f, 0.5f},
        {nan, 1.5f, 0.5f}, {0.5f, inf, 0.5f}, {-inf, -inf, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(perlinNoise(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(PerlinNoise, RepeatsForTheSameInputAndVariesBetweenSeeds) {
    EXPECT_EQ(perlinNoise(2.3f, 4.1f), perlinNoise(2.3f, 4.1f));
    // The lattice repeats every 256 units; negative coordinates follow the same pattern.
    EXPECT_FLOAT_EQ(perlinNoise(2.25f, 4.5f), perlinNoise(2.25f + 256.0f, 4.5f));
    EXPECT_FLOAT_EQ(perlinNoise(-2.25f, 4.5f), perlinNoise(-2.25f + 256.0f, 4.5f));
    // Two lights with different seeds flicker out of step.
    int differ = 0;
    for (float t = 0.1f; t < 10.0f; t += 0.5f)
        if (std::abs(perlinNoise(1.3f, t) - perlinNoise(4.6f, t)) > 0.05f) ++differ;
    EXPECT_GT(differ, 10);
}

}  // namespace
