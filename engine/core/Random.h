// Random: the one seeded source of every random draw, so a run repeats for a given seed.
// Floats are drawn from [min, max] (both ends included), whole numbers from [min, max) (the upper
// end excluded); a range with max <= min gives min.
#pragma once

#include <cstdint>

namespace tg {

class Random {
public:
    static void seed(std::uint64_t seed);
    static float range(float min, float max);
    static int range(int min, int max);
    static float value();  // [0, 1]
    static std::uint32_t next();
};

}  // namespace tg
