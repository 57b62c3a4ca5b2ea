// Placement: local against world through a turned, scaled parent; Euler angles; directions;
// turning about a point; looking along a direction; changing parents.
#include <gtest/gtest.h>

#include <cstring>

#include "support/EngineFixture.h"

using namespace tg;

namespace {

// Compares placements computed by the engine with vectors worked out by hand, allowing for float
// rounding. Vectors are compared by the distance between them and quaternions by their dot
// product. Two of the tests hang objects under the same turned and doubled parent, so that a wrong
// order of scaling, turning and shifting shows in the numbers. The expected values take +Z as
// forward, +X as right and +Y as up.
constexpr float Tol = 1e-4f;

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tol = Tol) {
    // The tolerance limits the length of the whole difference, not each component. Angles are
    // compared as plain numbers without wrapping, so 359.99999 would not count as near 0.
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The same rotation (q and -q are one rotation).
::testing::AssertionResult sameRotation(const Quat& a, const Quat& b) {
    // For unit quaternions the dot is the cosine of half the angle between them, so this limit
    // accepts rotations up to about half a degree apart.
    if (std::abs(glm::dot(a, b)) >= 1.0f - 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ, dot " << glm::dot(a, b);
}

struct TransformTest : tgtest::EngineFixture {
    // A parent at (10, 0, 0), turned 90 degrees about Y, scaled 2.
    GameObject& turnedParent() {
        GameObject& p = engine.createObject("parent");
        // The object has no parent yet, so its world and local placement are the same.
        p.transform().setPosition(Vec3(10, 0, 0));
        p.transform().setEulerAngles(Vec3(0, 90, 0));
        p.transform().setLocalScale(Vec3(2));
        return p;
    }
};

TEST_F(TransformTest, WorldAndLocalThroughATurnedScaledParent) {
    GameObject& parent = turnedParent();
    Transform& child = engine.createObject("child", &parent).transform();
    child.setLocalPosition(Vec3(1, 0, 0));
    child.setLocalEulerAngles(Vec3(0, 90, 0));
    // Yaw 90 turns +X to -Z: one local unit right of the parent is two world units towards -Z.
    EXPECT_TRUE(near(child.position(), Vec3(10, 0, -2)));
    // The parent's yaw of 90 and the child's own 90 add up to 180.
    EXPECT_TRUE(near(child.eulerAngles(), Vec3(0, 180, 0)));
    EXPECT_TRUE(near(child.lossyScale(), Vec3(2)));

    child.setPosition(Vec3(10, 4, 0));
    // The child is now 4 units above the parent. A turn about Y leaves that offset alone, and the
    // parent's scale of 2 halves it to 2 local units.
    EXPECT_TRUE(near(child.localPosition(), Vec3(0, 2, 0)));
    // The quaternion's first number is w, so this is no rotation in the world. The local rotation
    // must then undo the parent's yaw: -90, read back as 270.
    child.setRotation(Quat(1, 0, 0, 0));
    EXPECT_TRUE(near(child.localEulerAngles(), Vec3(0, 270, 0)));
    EXPECT_TRUE(near(child.forward(), Vec3(0, 0, 1)));
    // The world rotation is none but the inherited scale is still 2, so one local unit along Z
    // lands two units from (10, 4, 0).
    EXPECT_TRUE(near(child.transformPoint(Vec3(0, 0, 1)), Vec3(10, 4, 2)));
    EXPECT_TRUE(near(child.inverseTransformPoint(Vec3(10, 4, 2)), Vec3(0, 0, 1)));
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    struct Case {
        Vec3 in;
        Vec3 out;  // as read back, each in [0, 360)
        bool exact;  // false where another triple names the same rotation (gimbal lock)
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, true},
        {{30, 45, 60}, {30, 45, 60}, true},
        {{-30, -45, -60}, {330, 315, 300}, true},
        {{10, 370, 725}, {10, 10, 5}, true},
        {{80, 200, 100}, {80, 200, 100}, true},
        {{89.5f, 20, 10}, {89.5f, 20, 10}, false},
        {{90, 30, 0}, {90, 30, 0}, true},
        {{90, 30, 20}, {90, 10, 0}, true},  // looking straight down: the roll folds into the yaw
        {{-90, 30, 20}, {270, 50, 0}, true},
        {{0, 0, 180}, {0, 0, 180}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        Quat q = eulerToQuat(c.in);
        Vec3 back = quatToEuler(q);
        // Checked for every row, including the one near gimbal lock where the three angles
        // themselves may come back different.
        EXPECT_TRUE(sameRotation(eulerToQuat(back), q));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        if (c.exact) {
            // With pitch at 90 only the difference of yaw and roll counts, so (90, 30, 20) reads
            // back with yaw 30 - 20 = 10. At -90 it is their sum, 30 + 20 = 50.
            EXPECT_TRUE(near(back, c.out, 1e-2f));
        }
    }
}

// The yaw alone, which the fighters read every frame, is the yaw of the three angles to the bit:
// upright, tipped past the gimbal-lock bound either way, unnormalised, negated, around 0 and 360.
TEST_F(TransformTest, YawAloneIsTheYawOfTheThreeAngles) {
    const Quat cases[] = {
        Quat(1, 0, 0, 0),
        Quat(-1, 0, 0, 0),
        eulerToQuat({0, 359.99f, 0}),
        eulerToQuat({0, 0.001f, 0}),
        eulerToQuat({0, -0.001f, 0}),
        eulerToQuat({0, 180, 0}),
        eulerToQuat({30, 45, 60}),
        eulerToQuat({-30, 200, -60}),
        eulerToQuat({89.5f, 20, 10}),
        eulerToQuat({89.99f, 20, 10}),  // past the bound: the roll folds into the yaw
        eulerToQuat({-89.99f, 300, 10}),
        eulerToQuat({90, 30, 20}),
        -eulerToQuat({12, 250, 3}),
        eulerToQuat({5, 123, 7}) * 3.5f,  // not of unit length
        angleAxis(1e-7f, Vec3(0, 1, 0)),
        angleAxis(-179.9999f, Vec3(0, 1, 0)),
    };
    for (const Quat& q : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")");
        const float full = quatToEuler(q).y;
        const float alone = quatToYaw(q);
        EXPECT_EQ(std::memcmp(&full, &alone, sizeof full), 0) << full << " against " << alone;
        Transform& t = engine.createObject("o").transform();
        t.setRotation(q);
        const float read = t.yaw(), readAll = t.eulerAngles().y;
        EXPECT_EQ(std::memcmp(&read, &readAll, sizeof read), 0) << readAll << " against " << read;
    }
}

// A turn about the vertical made without normalising the axis is the general one to the bit.
TEST_F(TransformTest, AYawRotationIsTheTurnAboutUpToTheBit) {
    for (float degrees : {0.0f, -0.0f, 1e-7f, 33.3f, -90.0f, 179.9999f, 180.0f, 359.99f, 725.5f, -1234.5f}) {
        const Quat general = angleAxis(degrees, Vec3(0, 1, 0)), yaw = yawRotation(degrees);
        EXPECT_EQ(std::memcmp(&general, &yaw, sizeof yaw), 0) << degrees;
    }
}

TEST_F(TransformTest, DirectionsFollowTheRotation) {
    struct Case {
        Vec3 euler, forward, right, up;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-90, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // looking up
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {{0, 180, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
        Transform& t = engine.createObject("o").transform();
        t.setEulerAngles(c.euler);
        EXPECT_TRUE(near(t.forward(), c.forward));
        EXPECT_TRUE(near(t.right(), c.right));
        EXPECT_TRUE(near(t.up(), c.up));
    }
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    Transform& t = engine.createObject("o").transform();
    t.setPosition(Vec3(3, 1, 0));
    // Seen from the pivot the object is at (1, 1, 0). Yaw 90 takes that to (0, 1, -1), and adding
    // the pivot back gives (2, 1, -1).
    t.rotateAround(Vec3(2, 0, 0), Vec3(0, 1, 0), 90);
    EXPECT_TRUE(near(t.position(), Vec3(2, 1, -1)));
    EXPECT_TRUE(near(t.forward(), Vec3(1, 0, 0)));
    // 90 and 270 make a full turn, so both the position and the facing must return to where they
    // began.
    t.rotateAround(Vec3(2, 0, 0), Vec3(0, 1, 0), 270);
    EXPECT_TRUE(near(t.position(), Vec3(3, 1, 0)));
    EXPECT_TRUE(near(t.forward(), Vec3(0, 0, 1)));
}

TEST_F(TransformTest, LookRotationTurnsForwardAlongTheDirection) {
    struct Case {
        Vec3 forward, up, expectedUp;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, 0, -5}, {0, 1, 0}, {0, 1, 0}},
        {{1, 1, 0}, {0, 1, 0}, {-0.7071f, 0.7071f, 0}},
        {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}},  // rolled: up along +X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.forward.x << ", " << c.forward.y << ", " << c.forward.z << ")");
        Quat q = lookRotation(c.forward, c.up);
        // The rows hold directions of other lengths too, such as (0, 0, -5), so the expected
        // vector is brought to length 1 first.
        EXPECT_TRUE(near(q * Vec3(0, 0, 1), glm::normalize(c.forward)));
        // The real up is the wanted one made square to forward. For forward (1, 1, 0), taking its
        // share out of (0, 1, 0) leaves (-0.5, 0.5, 0), which has length 1 as (-0.7071, 0.7071,
        // 0).
        EXPECT_TRUE(near(q * Vec3(0, 1, 0), c.expectedUp));
    }
    // Straight along the up direction there is no best up, but forward still holds.
    EXPECT_TRUE(near(lookRotation(Vec3(0, 1, 0)) * Vec3(0, 0, 1), Vec3(0, 1, 0)));

    Transform& t = engine.createObject("o").transform();
    t.setPosition(Vec3(1, 0, 1));
    // This takes a point, not a direction: from (1, 0, 1) to (1, 0, 5) is straight along +Z.
    t.lookAt(Vec3(1, 0, 5));
    EXPECT_TRUE(near(t.forward(), Vec3(0, 0, 1)));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementOrTheLocalOne) {
    for (bool worldStays : {true, false}) {
        SCOPED_TRACE(worldStays);
        GameObject& parent = turnedParent();
        GameObject& o = engine.createObject("o");
        o.transform().setPosition(Vec3(4, 5, 6));
        o.transform().setEulerAngles(Vec3(0, 30, 0));
        o.setParent(&parent, worldStays);
        EXPECT_EQ(o.parent(), &parent);
        if (worldStays) {
            EXPECT_TRUE(near(o.transform().position(), Vec3(4, 5, 6)));
            EXPECT_TRUE(near(o.transform().eulerAngles(), Vec3(0, 30, 0), 1e-3f));
            EXPECT_TRUE(near(o.transform().lossyScale(), Vec3(1)));
            // To keep a world scale of 1 under a parent scaled 2, the local scale has to become
            // 0.5.
            EXPECT_TRUE(near(o.transform().localScale(), Vec3(0.5f)));
        } else {
            EXPECT_TRUE(near(o.transform().localPosition(), Vec3(4, 5, 6)));
            // The local numbers stay and are read through the new parent: (4, 5, 6) doubles to (8,
            // 10, 12), yaw 90 turns that to (12, 10, -8), and the parent's position adds 10 to X.
            EXPECT_TRUE(near(o.transform().position(), Vec3(10 + 2 * 6, 10, -2 * 4)));
        }
        o.setParent(nullptr, true);
        EXPECT_TRUE(near(o.transform().position(), worldStays ? Vec3(4, 5, 6) : Vec3(22, 10, -8)));
        // An object without a parent has to be listed among the scene's roots again.
        EXPECT_EQ(std::find(engine.scene().roots().begin(), engine.scene().roots().end(), &o) !=
                      engine.scene().roots().end(),
                  true);
    }
}

}  // namespace
