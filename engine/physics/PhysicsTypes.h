// The plain records physics hands to game code: layer masks, query hits, contacts and the
// character controller's collision flags.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Transform.h"

namespace tg {

class Collider;
class GameObject;
class Rigidbody;

// A physics layer is a GameObject's `layer` (0-31); a mask holds one bit per layer.
constexpr std::uint32_t AllLayers = 0xffffffffu;
constexpr int LayerCount = 32;
constexpr std::uint32_t layerBit(int layer) { return (layer >= 0 && layer < LayerCount) ? 1u << layer : 0u; }

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// One hit of a query. The pointers are good for the frame the query ran in.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // the surface's normal at the point, facing the query
    float distance = 0.0f;  // along the ray (or the sweep) from its origin
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
};

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};       // points from the other collider towards this one
    float separation = 0.0f;  // negative while the two overlap
};

// What a collision callback receives. `normal` and every point's normal point from the other
// collider towards the receiving one (the way the receiver is pushed). `relativeVelocity` is the
// other's velocity minus the receiver's at the contact, taken before the step that resolved it,
// so the speed of an impact is its length.
struct Collision {
    GameObject* gameObject = nullptr;  // the other object
    Collider* collider = nullptr;      // the other object's collider that touched
    Rigidbody* rigidbody = nullptr;    // the other's body, if it has one
    Collider* thisCollider = nullptr;  // the receiver's collider that touched
    Vec3 normal{0.0f};
    Vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;
    float relativeSpeed() const { return glm::length(relativeVelocity); }
};

// Where a character controller's last move touched something: `flags & CollisionFlags::Below`.
struct CollisionFlags {
    enum Bits : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
    std::uint32_t bits = None;
    constexpr CollisionFlags() = default;
    constexpr CollisionFlags(std::uint32_t b) : bits(b) {}
    constexpr bool has(Bits b) const { return (bits & b) != 0; }
    constexpr operator std::uint32_t() const { return bits; }
};

}  // namespace tg
