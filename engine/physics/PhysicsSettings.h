// PhysicsSettings: gravity and which layers collide, read from content/physics.json:
//
//   { "gravity": [0, -9.81, 0],
//     "layers": ["Default", "TransparentFX", ...],            (optional names, for messages)
//     "collisions": ["1111...", ...],                         32 rows of 32 '1' or '0'
//     "debugViewKey": "Alpha0" }
//
// Row i, column j says whether layer i meets layer j; the matrix must be symmetric. The
// matrix decides which bodies collide, trigger and block a character; queries use their own mask.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"

namespace tg {

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, LayerCount> collides{};  // bit j of row i: layers i and j meet
    std::string debugViewKey = "Alpha0";

    PhysicsSettings() { collides.fill(AllLayers); }
    bool layersCollide(int a, int b) const {
        if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return true;
        return (collides[static_cast<std::size_t>(a)] >> b) & 1u;
    }
    void setLayersCollide(int a, int b, bool on);

    // The settings of that file; on a fault the defaults, with every fault (named by the file
    // and the place) in `errors`.
    static PhysicsSettings read(const std::string& path, std::vector<std::string>& errors);
};

}  // namespace tg
