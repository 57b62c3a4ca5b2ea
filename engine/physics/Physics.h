// Physics: the queries game code asks of the running engine's physics world, and a few settings.
// With no world running every query finds nothing.
//
//   RaycastHit hit;
//   if (Physics::raycast(eye, forward, 60.0f, hit, layerBit(0) | layerBit(8))) ... hit.gameObject ...
//
// Directions need not be unit length. Triggers are left out unless asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/physics/PhysicsTypes.h"

namespace tg {

class PhysicsWorld;

class Physics {
public:
    static PhysicsWorld* world();

    // The nearest hit along the ray within maxDistance.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        std::uint32_t mask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // Every hit along the ray, nearest first, written into `buffer`; when there are more hits
    // than it holds, the nearest ones are kept and the rest dropped. Returns how many it wrote.
    static int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::span<RaycastHit> buffer,
                          std::uint32_t mask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // The first thing a sphere of `radius` meets moving along the ray; what it starts inside of
    // is not reported.
    static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, std::uint32_t mask = AllLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    // The colliders overlapping the shape, each once, up to the size of `out`; returns the count.
    static int overlapSphere(const Vec3& center, float radius, std::span<Collider*> out,
                             std::uint32_t mask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    static int overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                          std::span<Collider*> out, std::uint32_t mask = AllLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    static bool getIgnoreLayerCollision(int a, int b);
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
};

// "x y z" of the object's position with three decimals when physics moves it (a Rigidbody or a
// CharacterController on it), else empty: what the scenario `dump` records as "dump body".
std::string bodyDumpText(const GameObject& object);

}  // namespace tg
