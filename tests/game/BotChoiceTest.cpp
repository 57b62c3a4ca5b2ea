// The bot weighs the nearest few of what it could shoot in the very order a full sort by distance
// gives them, or is told the order is not plain and sorts everything, as it used to: equal
// distances (among the nearest few or just past them) and distances that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "game/bot/NearestFirst.h"

using tg::game::nearestFirst;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(BotChoice, TheNearestFewComeInTheOrderOfAFullSortOrNotAtAll) {
    const struct {
        const char* what;
        std::vector<float> distances;
        bool plain;
    } cases[] = {
        {"nothing to shoot", {}, true},
        {"one", {4.0f}, true},
        {"fewer than the few", {5.0f, 3.0f, 9.0f}, true},
        {"many, all apart",
         {31, 7, 12, 3, 44, 18, 2, 27, 9, 15, 40, 1, 22, 36, 5, 11, 29, 8, 19, 50, 13, 6, 33, 24},
         true},
        {"equal ones past the few only",
         {9, 30, 1, 30, 2, 8, 30, 3, 7, 30, 4, 6, 30, 5, 30, 30, 30, 30, 30, 30}, true},
        {"two of the few equal", {9, 1, 2, 3, 2, 5, 6, 7, 8, 10, 11}, false},
        {"the last of the few and the next equal", {1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10}, false},
        {"fewer than the few, two equal", {3.0f, 1.0f, 3.0f}, false},
        {"nought and minus nought", {-0.0f, 4.0f, 0.0f}, false},
        {"not a number among the few", {1, 2, NaN, 3}, false},
        {"not a number far past them", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, NaN}, false},
        {"many equal everywhere", std::vector<float>(40, 2.5f), false},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> out{99};
        const bool plain = nearestFirst(c.distances, 8, [](float d) { return d; }, out);
        EXPECT_EQ(plain, c.plain) << c.what;
        if (!plain) {
            EXPECT_TRUE(out.empty()) << c.what;
            continue;
        }
        // What a full sort of the list puts first.
        std::vector<std::size_t> sorted(c.distances.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
        std::sort(sorted.begin(), sorted.end(),
                  [&](std::size_t a, std::size_t b) { return c.distances[a] < c.distances[b]; });
        sorted.resize(std::min<std::size_t>(8, sorted.size()));
        EXPECT_EQ(out, sorted) << c.what;
    }
}

}  // namespace
