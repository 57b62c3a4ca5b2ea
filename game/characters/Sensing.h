// What the fighters ask of the physics world: rays (nearest hit, or every hit along the way) and
// the height of a character's capsule. Kept in one place so that the characters' code reads the
// same whichever world answers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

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
// physics step, not the game's logic). It is counted in ticks of the processor's time-stamp
// counter where there is one: a fight times some three hundred queries a frame, and a read of the
// counter costs a few nanoseconds where the steady clock's costs over twenty, most of them landing
// outside the queries. Whoever reads the sum turns ticks into seconds with `secondsPerTick`,
// measured over the same stretch against the steady clock.
struct PhysicsQueryTime {
    static inline bool measuring = false;
    static inline std::int64_t ticks = 0;
    static std::int64_t now() {
#if defined(__x86_64__) || defined(__i386__)
        return static_cast<std::int64_t>(__rdtsc());
#else
        return std::chrono::steady_clock::now().time_since_epoch().count();
#endif
    }
    // Seconds per tick over a stretch timed both ways: from the steady clock's and the counter's
    // readings at its two ends.
    static double secondsPerTick(std::chrono::steady_clock::duration took, std::int64_t ticksTaken) {
        return ticksTaken > 0 ? std::chrono::duration<double>(took).count() / static_cast<double>(ticksTaken) : 0.0;
    }
};
class PhysicsQueryScope {
public:
    PhysicsQueryScope() {
        if (PhysicsQueryTime::measuring) start_ = PhysicsQueryTime::now();
    }
    ~PhysicsQueryScope() {
        if (PhysicsQueryTime::measuring && start_ != 0) PhysicsQueryTime::ticks += PhysicsQueryTime::now() - start_;
    }
    PhysicsQueryScope(const PhysicsQueryScope&) = delete;
    PhysicsQueryScope& operator=(const PhysicsQueryScope&) = delete;

private:
    std::int64_t start_ = 0;
};

// The height of the object's capsule (its capsule collider, else its character controller), or a
// negative number when it has neither.
float capsuleHeight(const GameObject& object);

}  // namespace tg::game
