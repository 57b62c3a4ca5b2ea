// Until the physics world is in the build, rays meet nothing and characters carry no capsule.
#include "game/characters/Sensing.h"

namespace tg::game {

std::size_t senseAll(const Vec3&, const Vec3&, float, std::span<SenseHit>, std::uint32_t) { return 0; }

bool senseNearest(const Vec3&, const Vec3&, float, SenseHit&, std::uint32_t, const GameObject*) { return false; }

bool senseSphere(const Vec3&, float, const Vec3&, float, SenseHit&, std::uint32_t, const GameObject*) {
    return false;
}

float capsuleHeight(const GameObject&) { return -1.0f; }

}  // namespace tg::game
