#include "engine/physics/CapsuleCast.h"

#include <algorithm>
#include <cmath>

namespace tg {

namespace {

Vec3 closestOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// The entry distance of a ray into a sphere, or a negative number; the start is outside.
float raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r) {
    const Vec3 oc = o - c;
    const float b = glm::dot(d, oc);
    const float cc = glm::dot(oc, oc) - r * r;
    const float h = b * b - cc;
    if (h < 0.0f) return -1.0f;
    return -b - std::sqrt(h);
}

// An outward direction from the nearest face, for a point inside a box of half extents `he`.
Vec3 leastPenetration(const Vec3& q, const Vec3& he) {
    Vec3 n(0.0f);
    float best = 1e30f;
    for (int i = 0; i < 3; ++i) {
        const float depth = he[i] - std::fabs(q[i]);
        if (depth < best) {
            best = depth;
            n = Vec3(0.0f);
            n[i] = q[i] < 0.0f ? -1.0f : 1.0f;
        }
    }
    return n;
}

}  // namespace

float rayCapsule(const Vec3& o, const Vec3& d, float maxDistance, const Vec3& a, const Vec3& b, float radius) {
    if (glm::length(o - closestOnSegment(o, a, b)) <= radius) return 0.0f;
    float best = -1.0f;
    auto take = [&](float t) {
        if (t >= 0.0f && t <= maxDistance && (best < 0.0f || t < best)) best = t;
    };
    // The side: the infinite cylinder about the axis, where the hit lies between the ends.
    const Vec3 ba = b - a;
    const Vec3 oa = o - a;
    const float baba = glm::dot(ba, ba);
    const float bard = glm::dot(ba, d);
    const float baoa = glm::dot(ba, oa);
    const float rdoa = glm::dot(d, oa);
    const float oaoa = glm::dot(oa, oa);
    const float qa = baba - bard * bard;
    if (baba > 0.0f && qa > 1e-10f * baba) {
        const float qb = baba * rdoa - baoa * bard;
        const float qc = baba * oaoa - baoa * baoa - radius * radius * baba;
        const float h = qb * qb - qa * qc;
        if (h >= 0.0f) {
            const float t = (-qb - std::sqrt(h)) / qa;
            const float y = baoa + t * bard;
            if (y >= 0.0f && y <= baba) take(t);
        }
    }
    // The two ends.
    take(raySphere(o, d, a, radius));
    take(raySphere(o, d, b, radius));
    return best;
}

float rayBox(const Vec3& o, const Vec3& d, float maxDistance, const Vec3& lo, const Vec3& hi) {
    float t0 = 0.0f, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i];
        float b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return -1.0f;
    }
    return t0;
}

bool castCapsuleAgainstCapsule(const CapsuleCast& cast, const Vec3& centre, float halfHeight, float radius,
                               CapsuleCastHit& hit) {
    // The other capsule grown by this one: its axis longer by this one's segment, its radius by
    // this one's radius; this one's centre is the ray.
    const float reach = halfHeight + cast.halfHeight;
    const Vec3 a = centre - Vec3(0.0f, reach, 0.0f);
    const Vec3 b = centre + Vec3(0.0f, reach, 0.0f);
    const float t = rayCapsule(cast.from, cast.dir, cast.maxDistance, a, b, radius + cast.radius);
    if (t < 0.0f) return false;
    const Vec3 q = cast.from + cast.dir * t;
    Vec3 n = q - closestOnSegment(q, a, b);
    const float len = glm::length(n);
    n = len > 1e-6f ? n / len : -cast.dir;
    const Vec3 onAxis(centre.x, std::clamp(q.y, centre.y - halfHeight, centre.y + halfHeight), centre.z);
    hit.distance = t;
    hit.normal = n;
    hit.point = onAxis + n * radius;
    return true;
}

bool castCapsuleAgainstBox(const CapsuleCast& cast, const Vec3& centre, const Quat& rotation, const Vec3& he,
                           CapsuleCastHit& hit) {
    // In the box's frame (a turn about the vertical keeps the capsule upright), the box grown by
    // the capsule's segment up and down, then rounded by its radius: the union of that box
    // stretched by the radius along each axis and a capsule along each of its edges.
    const Quat inv = glm::inverse(rotation);
    const Vec3 o = inv * (cast.from - centre);
    const Vec3 d = inv * cast.dir;
    const float r = cast.radius;
    const Vec3 g(he.x, he.y + cast.halfHeight, he.z);
    float best = -1.0f;
    // The box grown by the radius all round holds the rounded one: a ray that misses it misses,
    // and one that enters it through a face (not near an edge) enters the rounded box there too.
    const float outer = rayBox(o, d, cast.maxDistance, -g - Vec3(r), g + Vec3(r));
    if (outer < 0.0f) return false;
    {
        const Vec3 q = o + d * outer;
        int outside = 0;
        for (int i = 0; i < 3; ++i) outside += (q[i] < -g[i] || q[i] > g[i]) ? 1 : 0;
        if (outer > 0.0f && outside <= 1) best = outer;
        else if (outer == 0.0f && glm::length(q - glm::clamp(q, -g, g)) <= r) best = 0.0f;
    }
    auto take = [&](float t) {
        if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
    };
    if (best < 0.0f) {
        // Near an edge or a corner: the stretched boxes, then a capsule along each edge.
        for (int axis = 0; axis < 3; ++axis) {
            Vec3 grow(0.0f);
            grow[axis] = r;
            take(rayBox(o, d, cast.maxDistance, -g - grow, g + grow));
        }
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int su = -1; su <= 1; su += 2)
                for (int sv = -1; sv <= 1; sv += 2) {
                    Vec3 a(0.0f);
                    a[u] = g[u] * static_cast<float>(su);
                    a[v] = g[v] * static_cast<float>(sv);
                    Vec3 b = a;
                    a[axis] = -g[axis];
                    b[axis] = g[axis];
                    take(rayCapsule(o, d, cast.maxDistance, a, b, r));
                }
        }
    }
    if (best < 0.0f) return false;
    const Vec3 q = o + d * best;
    const Vec3 c = glm::clamp(q, -g, g);
    Vec3 n = q - c;
    const float len = glm::length(n);
    n = len > 1e-6f ? n / len : leastPenetration(q, g);
    const Vec3 onBox(c.x, std::clamp(q.y, -he.y, he.y), c.z);
    hit.distance = best;
    hit.normal = rotation * n;
    hit.point = centre + rotation * onBox;
    return true;
}

}  // namespace tg
