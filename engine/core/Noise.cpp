// Ken Perlin's improved gradient noise on the plane, scaled so that its full range is [0, 1].
#include "engine/core/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tg {
namespace {

// Ken Perlin's reference permutation of 0..255, repeated so that p[i + 1] never needs a wrap.
constexpr std::array<std::uint8_t, 256> Permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int perm(int i) { return Permutation[static_cast<std::size_t>(i & 255)]; }

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The dot product of the offset (x, y) with one of eight unit gradients picked by the hash.
float gradient(int hash, float x, float y) {
    constexpr float D = 0.70710678f;  // the diagonals' components
    switch (hash & 7) {
        case 0: return x;
        case 1: return -x;
        case 2: return y;
        case 3: return -y;
        case 4: return D * (x + y);
        case 5: return D * (x - y);
        case 6: return D * (-x + y);
        default: return D * (-x - y);
    }
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float perlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // Far from the origin a float has no fraction left; the lattice repeats anyway, so fold the
    // coordinates into one period first (exactly, as 256 is a power of two).
    const float fx = std::floor(x), fy = std::floor(y);
    const int xi = static_cast<int>(std::fmod(fx, 256.0f)), yi = static_cast<int>(std::fmod(fy, 256.0f));
    const float dx = x - fx, dy = y - fy;
    const float u = fade(dx), v = fade(dy);
    const int a = perm(xi) + yi, b = perm(xi + 1) + yi;
    const float n = lerp(lerp(gradient(perm(a), dx, dy), gradient(perm(b), dx - 1.0f, dy), u),
                         lerp(gradient(perm(a + 1), dx, dy - 1.0f), gradient(perm(b + 1), dx - 1.0f, dy - 1.0f), u), v);
    // With unit gradients the value stays within +-sqrt(1/2); stretch that onto [0, 1].
    return std::clamp(0.5f + n * 0.70710678f, 0.0f, 1.0f);
}

}  // namespace tg
