// CapsuleCast: exact sweeps of an upright capsule (the character's: a vertical segment of
// `halfHeight` either side of its centre, grown by `radius`) against the shapes a town is made of:
// other upright capsules and boxes turned only about the vertical. Each is a ray of the capsule's
// centre against the shape grown by the capsule (a capsule, or a box rounded by the radius), which
// costs a few dot products where a general convex sweep iterates. A capsule that starts touching
// or inside the shape hits it at distance 0.
#pragma once

#include "engine/core/Transform.h"

namespace tg {

struct CapsuleCast {
    Vec3 from{0.0f};
    Vec3 dir{0.0f, 0.0f, 1.0f};  // unit length
    float maxDistance = 0.0f;
    float halfHeight = 0.0f;  // of the segment between the two half spheres
    float radius = 0.0f;
};

struct CapsuleCastHit {
    float distance = 0.0f;  // how far the centre goes before they touch
    Vec3 point{0.0f};       // where they touch, on the shape
    Vec3 normal{0.0f};      // the shape's outward normal there, unit length
};

// Against an upright capsule.
bool castCapsuleAgainstCapsule(const CapsuleCast& cast, const Vec3& centre, float halfHeight, float radius,
                               CapsuleCastHit& hit);
// Against a box of `halfExtents` about `centre`, turned by `rotation` (about the vertical only).
bool castCapsuleAgainstBox(const CapsuleCast& cast, const Vec3& centre, const Quat& rotation,
                           const Vec3& halfExtents, CapsuleCastHit& hit);

// The first distance in [0, maxDistance] at which a ray enters the capsule from a to b grown by
// `radius`, 0 when it starts inside, or a negative number when it misses. `dir` is unit length.
float rayCapsule(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& a, const Vec3& b, float radius);
// The same for an axis-aligned box.
float rayBox(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& lo, const Vec3& hi);

}  // namespace tg
