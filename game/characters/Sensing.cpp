// The fighters' rays and capsules, answered by the running engine's physics world.
#include "game/characters/Sensing.h"

#include <array>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace tg::game {

namespace {

// Counts the object itself and everything below it. A null second argument matches nothing, so a
// search without an ignored object accepts whatever it hits.
bool under(const GameObject* o, const GameObject* of) {
    if (!of) return false;
    for (; o; o = o->parent())
        if (o == of) return true;
    return false;
}

SenseHit toSense(const RaycastHit& h) {
    SenseHit s;
    s.point = h.point;
    s.normal = h.normal;
    s.distance = h.distance;
    s.object = h.gameObject;
    s.trigger = h.collider && h.collider->isTrigger;
    return s;
}

}  // namespace

// Triggers are asked for here, and the trigger flag lets the caller tell them from solid hits.
// Both buffers cap the count: room for 100 gets at most 64 hits, room for 8 at most 8.
std::size_t senseAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<SenseHit> out,
                     std::uint32_t mask) {
    PhysicsQueryScope timed;
    std::array<RaycastHit, 64> hits;
    const std::size_t room = std::min(out.size(), hits.size());
    const int n = Physics::raycastAll(origin, direction, maxDistance, std::span<RaycastHit>(hits.data(), room), mask,
                                      QueryTriggers::Collide);
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = toSense(hits[static_cast<std::size_t>(i)]);
    return static_cast<std::size_t>(n);
}

// The longer query runs only when the single cast met the ignored object. When the result is
// false, hit is left as it was.
bool senseNearest(const Vec3& origin, const Vec3& direction, float maxDistance, SenseHit& hit, std::uint32_t mask,
                  const GameObject* ignore) {
    PhysicsQueryScope timed;
    RaycastHit h;
    if (!Physics::raycast(origin, direction, maxDistance, h, mask)) return false;
    if (!under(h.gameObject, ignore)) {
        hit = toSense(h);
        return true;
    }
    // The nearest was the ignored object itself: nearest first, the first one not on it.
    std::array<RaycastHit, 16> hits;
    const int n = Physics::raycastAll(origin, direction, maxDistance, hits, mask);
    for (int i = 0; i < n; ++i)
        if (!under(hits[static_cast<std::size_t>(i)].gameObject, ignore)) {
            hit = toSense(hits[static_cast<std::size_t>(i)]);
            return true;
        }
    return false;
}

bool senseSphere(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, SenseHit& hit,
                 std::uint32_t mask, const GameObject* ignore) {
    PhysicsQueryScope timed;
    // A sweep reports only its first contact, so the ignored object's layer is left out of it.
    if (ignore) mask &= ~layerBit(ignore->layer);
    RaycastHit h;
    if (!Physics::sphereCast(origin, radius, direction, maxDistance, h, mask)) return false;
    // Clearing the layer hides everything on it, not just the ignored object. A child of that
    // object on another layer can still be met, and the answer is then false without looking
    // further.
    if (under(h.gameObject, ignore)) return false;
    hit = toSense(h);
    return true;
}

// The collider's height wins when an object has both. Test the sign before using the result as a
// length, as the rocket's bodyCentre does.
float capsuleHeight(const GameObject& object) {
    if (const auto* c = object.getComponent<CapsuleCollider>()) return c->height;
    if (const auto* c = object.getComponent<CharacterController>()) return c->height;
    return -1.0f;
}

}  // namespace tg::game
