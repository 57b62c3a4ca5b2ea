// The character's exact capsule casts: against a box (its faces, edges and corners, turned about
// the vertical), against another capsule, missing, and starting against or inside; each checked
// by hand where the answer is plain, and over a fan of directions against Bullet's own convex
// cast of the same shapes, which they replace in the character's sweeps.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/CapsuleCast.h"

using namespace tg;

namespace {

// The character's capsule: 1.8 m end to end, 0.35 m round.
CapsuleCast capsule(const Vec3& from, const Vec3& dir, float distance) {
    CapsuleCast c;
    c.from = from;
    c.dir = glm::normalize(dir);
    c.maxDistance = distance;
    c.radius = 0.35f;
    c.halfHeight = 0.9f - 0.35f;
    return c;
}

TEST(CapsuleCast, AgainstABoxItStopsAtFacesEdgesAndCornersAndMissesWhatIsBeside) {
    const Vec3 he(1.0f, 0.5f, 2.0f);  // a box 2 x 1 x 4 about (0, 0.5, 0): its top at 1
    const Vec3 centre(0.0f, 0.5f, 0.0f);
    struct Case {
        const char* name;
        Vec3 from, dir;
        float distance;
        bool hits;
        float expect;  // how far the centre goes
        Vec3 normal;
    } cases[] = {
        {"into a side face", {-3, 0.9f, 0}, {1, 0, 0}, 5, true, 3.0f - 1.0f - 0.35f, {-1, 0, 0}},
        {"down onto the top", {0, 3, 0}, {0, -1, 0}, 5, true, 3.0f - 1.0f - 0.9f, {0, 1, 0}},
        {"short of the face", {-3, 0.9f, 0}, {1, 0, 0}, 1.0f, false, 0, {}},
        {"beside it", {-3, 0.9f, 3.0f}, {1, 0, 0}, 6, false, 0, {}},
        {"above it", {-3, 2.0f, 0}, {1, 0, 0}, 6, false, 0, {}},
        // Past the corner's x and z by 0.2 each: the rounded corner, sqrt(0.35^2 - 0.2^2) short.
        {"round a vertical edge", {-3, 0.9f, 2.2f}, {1, 0, 0}, 6, true,
         3.0f - 1.0f - std::sqrt(0.35f * 0.35f - 0.2f * 0.2f), {-std::sqrt(1.0f - (0.2f / 0.35f) * (0.2f / 0.35f)), 0, 0.2f / 0.35f}},
        {"moving away from it", {-1.2f, 0.9f, 0}, {-1, 0, 0}, 3, true, 0.0f, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapsuleCastHit hit;
        const bool found = castCapsuleAgainstBox(capsule(c.from, c.dir, c.distance), centre, Quat(1, 0, 0, 0), he, hit);
        ASSERT_EQ(found, c.hits);
        if (!found) continue;
        EXPECT_NEAR(hit.distance, c.expect, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3f);
    }
    // Starting against the side face (0.15 m into it), moving away: a hit at 0 whose normal the
    // sweep moves away from, which the character's sweep lets pass.
    CapsuleCastHit hit;
    ASSERT_TRUE(castCapsuleAgainstBox(capsule({-1.2f, 0.9f, 0}, {-1, 0, 0}, 3), centre, Quat(1, 0, 0, 0), he, hit));
    EXPECT_GE(glm::dot(hit.normal, Vec3(-1, 0, 0)), 0.0f);
}

TEST(CapsuleCast, AgainstATurnedBoxTheFaceTurnsWithIt) {
    // A wall 4 m long across z, turned 90 degrees: now along x, its face 0.2 m from the middle.
    const Quat turned = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    CapsuleCastHit hit;
    ASSERT_TRUE(castCapsuleAgainstBox(capsule({1.5f, 0.9f, -3}, {0, 0, 1}, 5), Vec3(0, 1.5f, 0), turned,
                                      Vec3(0.2f, 1.5f, 2.0f), hit));
    EXPECT_NEAR(hit.distance, 3.0f - 0.2f - 0.35f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -0.2f, 1e-4f);
}

TEST(CapsuleCast, AgainstAnotherCapsuleSideOnAndFromAbove) {
    CapsuleCastHit hit;
    // Side on: the two radii apart.
    ASSERT_TRUE(castCapsuleAgainstCapsule(capsule({-3, 0.9f, 0}, {1, 0, 0}, 5), {0, 0.9f, 0}, 0.55f, 0.35f, hit));
    EXPECT_NEAR(hit.distance, 3.0f - 0.7f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.x, -0.35f, 1e-4f);
    // Dropped on it from above: the ends meet.
    ASSERT_TRUE(castCapsuleAgainstCapsule(capsule({0, 4, 0}, {0, -1, 0}, 5), {0, 0.9f, 0}, 0.55f, 0.35f, hit));
    EXPECT_NEAR(hit.distance, 4.0f - 0.9f - 2 * 0.55f - 0.7f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Passing 0.8 m to one side: no touch.
    EXPECT_FALSE(castCapsuleAgainstCapsule(capsule({-3, 0.9f, 0.8f}, {1, 0, 0}, 6), {0, 0.9f, 0}, 0.55f, 0.35f, hit));
}

// Bullet's continuous convex cast of the same shapes: the fraction of the way, or -1.
float bulletCast(const CapsuleCast& c, const btConvexShape& other, const btTransform& at) {
    btCapsuleShape mover(c.radius, 2 * c.halfHeight);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision cast(&mover, &other, &simplex, &epa);
    btConvexCast::CastResult result;
    btTransform from(btQuaternion::getIdentity(), btVector3(c.from.x, c.from.y, c.from.z));
    const Vec3 end = c.from + c.dir * c.maxDistance;
    btTransform to(btQuaternion::getIdentity(), btVector3(end.x, end.y, end.z));
    if (!cast.calcTimeOfImpact(from, to, at, at, result)) return -1.0f;
    return result.m_fraction * c.maxDistance;
}

// How far apart the capsule at `centre` and the box are, from a dense row of points on its axis.
float separation(const CapsuleCast& c, const Vec3& centre, const Vec3& boxAt, const Quat& yaw, const Vec3& he) {
    const Quat inv = glm::inverse(yaw);
    float best = 1e9f;
    for (int i = 0; i <= 2000; ++i) {
        const Vec3 q = centre + Vec3(0.0f, -c.halfHeight + 2 * c.halfHeight * static_cast<float>(i) / 2000.0f, 0.0f);
        const Vec3 l = inv * (q - boxAt);
        best = std::min(best, glm::length(l - glm::clamp(l, -he, he)));
    }
    return best - c.radius;
}

TEST(CapsuleCast, AFanOfSweepsAgreesWithBulletsConvexCast) {
    const Vec3 he(1.2f, 0.4f, 0.7f);
    const Vec3 boxAt(0.3f, 0.4f, -0.2f);
    const Quat yaw = glm::angleAxis(glm::radians(27.0f), Vec3(0, 1, 0));
    btBoxShape box(btVector3(he.x, he.y, he.z));
    box.setMargin(0.0f);
    const btTransform boxPose(btQuaternion(btVector3(0, 1, 0), glm::radians(27.0f)), btVector3(boxAt.x, boxAt.y, boxAt.z));
    btCapsuleShape post(0.3f, 2.0f);
    const btTransform postPose(btQuaternion::getIdentity(), btVector3(-0.5f, 1.3f, 0.4f));
    int hits = 0;
    for (int i = 0; i < 72; ++i) {
        const float a = glm::radians(5.0f * static_cast<float>(i));
        for (float height : {0.2f, 0.9f, 1.6f}) {
            for (float lift : {0.0f, -0.3f, 0.25f}) {
                // From 4 m out, aimed at the middle, a little up or down.
                const Vec3 from = Vec3(std::cos(a) * 4.0f, height + 0.9f, std::sin(a) * 4.0f);
                const Vec3 dir = glm::normalize(Vec3(-std::cos(a), lift, -std::sin(a)));
                const CapsuleCast c = capsule(from, dir, 6.0f);
                SCOPED_TRACE(testing::Message() << "angle " << 5 * i << " height " << height << " lift " << lift);
                CapsuleCastHit hit;
                const float ours = castCapsuleAgainstBox(c, boxAt, yaw, he, hit) ? hit.distance : -1.0f;
                const float theirs = bulletCast(c, box, boxPose);
                ASSERT_EQ(ours >= 0.0f, theirs >= 0.0f) << ours << " vs " << theirs;
                // Bullet's cast advances conservatively and stops a little short (further on a
                // glancing path); ours stops where the two touch.
                if (ours >= 0.0f) {
                    ++hits;
                    EXPECT_GE(ours, theirs - 1e-4f);
                    EXPECT_NEAR(separation(c, c.from + c.dir * ours, boxAt, yaw, he), 0.0f, 1e-3f);
                }
                const float oursPost = castCapsuleAgainstCapsule(c, {-0.5f, 1.3f, 0.4f}, 1.0f, 0.3f, hit) ? hit.distance : -1.0f;
                const float theirsPost = bulletCast(c, post, postPose);
                ASSERT_EQ(oursPost >= 0.0f, theirsPost >= 0.0f) << oursPost << " vs " << theirsPost;
                if (oursPost >= 0.0f) {
                    EXPECT_GE(oursPost, theirsPost - 1e-4f);
                    EXPECT_LT(oursPost, theirsPost + 2e-2f);
                }
            }
        }
    }
    EXPECT_GT(hits, 250) << "most of the fan meets the box";
}

}  // namespace
