// PCG32: small, fast, and the same sequence on every platform for a given seed.
#include "engine/core/Random.h"

namespace tg {
namespace {

struct Pcg {
    std::uint64_t state = 0x853c49e6748fea9bULL;
    std::uint64_t inc = 0xda3e39cb94b95bdbULL;
};

// One generator serves the whole program, so a draw anywhere shifts every later result.
Pcg& rng() {
    static Pcg p;
    return p;
}

}  // namespace

void Random::seed(std::uint64_t s) {
    Pcg& p = rng();
    p.state = 0;
    // The increment has to be odd for the generator to run through its full period, hence the
    // forced low bit.
    p.inc = (s << 1u) | 1u;
    next();
    p.state += s;
    next();
}

std::uint32_t Random::next() {
    Pcg& p = rng();
    std::uint64_t old = p.state;
    p.state = old * 6364136223846793005ULL + p.inc;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Masking with 31 keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float Random::value() { return static_cast<float>(static_cast<double>(next()) / 4294967295.0); }

float Random::range(float min, float max) {
    if (!(max > min)) return min;
    float r = static_cast<float>(min + (static_cast<double>(max) - min) * (static_cast<double>(next()) / 4294967295.0));
    // Rounding the double to float can land just above max.
    return r > max ? max : r;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's method with rejection: uniform over the span, no modulo bias.
    std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span, the number of low words to reject: for span 6 it is 4, so low
        // values 0 to 3 draw again.
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(next()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

}  // namespace tg
