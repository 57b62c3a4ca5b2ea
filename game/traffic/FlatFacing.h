// FlatFacing: the rotation that looks along a way on the ground, worked out again only when the
// way has changed in some bit. A car on a straight lane, or a walker between two nodes, faces the
// very same way frame after frame, and working the rotation out each time cost more than the
// rest of its move. The answer is lookRotation(normalize(way)) to the bit, either way.
#pragma once

#include <cstring>

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"

namespace tg::game {

class FlatFacing {
public:
    // `way` must be long enough to normalise (the callers check it).
    const Quat& along(const Vec3& way) {
        if (!known_ || std::memcmp(&way_, &way, sizeof(Vec3)) != 0) {
            way_ = way;
            turn_ = lookRotation(glm::normalize(way));
            known_ = true;
        }
        return turn_;
    }

private:
    bool known_ = false;
    Vec3 way_{0.0f};
    Quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace tg::game
