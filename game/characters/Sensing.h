// What the fighters ask of the physics world: rays (nearest hit, or every hit along the way) and
// the height of a character's capsule. Kept in one place so that the characters' code reads the
// same whichever world answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/GameObject.h"

namespace tg::game {

constexpr std::uint32_t EveryLayer = 0xffffffffu;

struct SenseHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    GameObject* object = nullptr;  // valid for the frame of the query only
    bool trigger = false;
};

// Every hit along the ray up to `maxDistance`, at most out.size(), in no particular order.
std::size_t senseAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<SenseHit> out,
                     std::uint32_t mask = EveryLayer);
// The nearest solid hit that is not on `ignore` (nor below it), if any.
bool senseNearest(const Vec3& origin, const Vec3& direction, float maxDistance, SenseHit& hit,
                  std::uint32_t mask = EveryLayer, const GameObject* ignore = nullptr);
// A sphere swept along the ray: the nearest solid hit, if any.
bool senseSphere(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, SenseHit& hit,
                 std::uint32_t mask = EveryLayer, const GameObject* ignore = nullptr);
// Time spent in the physics world's queries and character moves on the game's behalf (the
// fighters' and the traffic's), summed while `measuring` is on (the benchmarks count it with the
// physics step, not the game's logic).
struct PhysicsQueryTime {
    static inline bool measuring = false;
    static inline double seconds = 0.0;
};
class PhysicsQueryScope {
public:
    PhysicsQueryScope();
    ~PhysicsQueryScope();
    PhysicsQueryScope(const PhysicsQueryScope&) = delete;
    PhysicsQueryScope& operator=(const PhysicsQueryScope&) = delete;

private:
    std::int64_t start_ = 0;
};

// The height of the object's capsule (its capsule collider, else its character controller), or a
// negative number when it has neither.
float capsuleHeight(const GameObject& object);

}  // namespace tg::game
