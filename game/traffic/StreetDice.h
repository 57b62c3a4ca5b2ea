// StreetDice: the random draws of the town's traffic and people, kept apart from the game's own
// stream (Random) so that putting cars and people on the streets does not change how a fight
// goes. SplitMix64, seeded by whoever owns it; the same seed gives the same streets.
#pragma once

#include <cstdint>

namespace tg::game {

class StreetDice {
public:
    explicit StreetDice(std::uint64_t seed = 1) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From lo to hi, hi excluded; lo when hi <= lo.
    int below(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo)); }
    float range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    std::uint64_t s_;
};

}  // namespace tg::game
