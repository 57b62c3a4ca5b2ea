// Cached world placement: a moved ancestor moves every descendant, and each transform's version
// changes exactly when its world placement does, so systems can sync only what moved.
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace tg;

namespace {

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

struct TransformCacheTest : tgtest::EngineFixture {
    // A chain of `depth` objects under a root, each one unit along its parent's X and turned 90
    // degrees about Y: the leaf's world position walks a square.
    std::vector<GameObject*> chain(int depth) {
        std::vector<GameObject*> c{&engine.createObject("root")};
        for (int i = 1; i <= depth; ++i) {
            GameObject& o = engine.createObject("n" + std::to_string(i), c.back());
            o.transform().setLocalPosition(Vec3(1, 0, 0));
            o.transform().setLocalEulerAngles(Vec3(0, 90, 0));
            c.push_back(&o);
        }
        return c;
    }
};

TEST_F(TransformCacheTest, AMovedAncestorMovesADeepDescendant) {
    std::vector<GameObject*> c = chain(8);
    Transform& leaf = c.back()->transform();
    const Vec3 before = leaf.position();  // read once, so the cache is warm
    EXPECT_TRUE(near(before, Vec3(0, 0, 0))) << "eight unit steps turning a quarter each time close the square twice";

    c[0]->transform().setPosition(Vec3(5, 0, 0));
    EXPECT_TRUE(near(leaf.position(), before + Vec3(5, 0, 0)));

    c[0]->transform().setEulerAngles(Vec3(0, 90, 0));
    c[0]->transform().setPosition(Vec3(0, 0, 0));
    // Turning the root turns the whole chain: the leaf's forward was turned 8 quarters (none) plus one.
    EXPECT_TRUE(near(leaf.forward(), Vec3(1, 0, 0)));

    c[4]->transform().setLocalScale(Vec3(2));
    // The fifth link doubles everything under it: the last four steps are two units long.
    Vec3 p(0), step(1, 0, 0);
    Quat turn = angleAxis(90, Vec3(0, 1, 0));
    Quat r = turn;  // the root's own turn
    for (int i = 1; i <= 8; ++i) {
        float len = i > 4 ? 2.0f : 1.0f;
        p += r * (step * len);
        r = r * turn;
    }
    EXPECT_TRUE(near(leaf.position(), p));
    EXPECT_TRUE(near(leaf.lossyScale(), Vec3(2)));

    // Moving a link under a new parent moves its subtree with it (world placement kept or not).
    GameObject& elsewhere = engine.createObject("elsewhere");
    elsewhere.transform().setPosition(Vec3(0, 100, 0));
    c[6]->setParent(&elsewhere, false);
    EXPECT_NEAR(leaf.position().y, 100.0f, 1e-4f);
    const Vec3 kept = leaf.position();
    c[6]->setParent(c[5], true);
    EXPECT_TRUE(near(leaf.position(), kept));
}

TEST_F(TransformCacheTest, VersionsChangeOnlyWhenTheWorldPlacementDoes) {
    std::vector<GameObject*> c = chain(3);
    GameObject& sibling = engine.createObject("sibling", c[1]);
    auto versions = [&] {
        std::vector<std::uint32_t> v;
        for (GameObject* o : c) v.push_back(o->transform().version());
        v.push_back(sibling.transform().version());
        return v;
    };
    const std::vector<std::uint32_t> start = versions();
    for (std::uint32_t v : start) EXPECT_NE(v, 0u);

    // Reading, and writing what is already there, are not moves.
    for (GameObject* o : c) {
        Transform& t = o->transform();
        (void)t.position();
        (void)t.rotation();
        (void)t.localToWorld();
        t.setLocalPosition(t.localPosition());
        t.setLocalRotation(t.localRotation());
        t.setLocalScale(t.localScale());
    }
    EXPECT_EQ(versions(), start);

    struct Case {
        const char* what;
        std::function<void()> move;
        std::vector<bool> changed;  // root, n1, n2, n3, sibling
    } cases[] = {
        {"the leaf moves", [&] { c[3]->transform().translate(Vec3(0, 1, 0)); }, {false, false, false, true, false}},
        {"the sibling turns", [&] { sibling.transform().rotate(Vec3(0, 10, 0)); }, {false, false, false, false, true}},
        {"a middle link scales", [&] { c[2]->transform().setLocalScale(Vec3(3)); }, {false, false, true, true, false}},
        {"the root moves", [&] { c[0]->transform().setPosition(Vec3(0, 0, 7)); }, {true, true, true, true, true}},
        {"a link changes parent", [&] { c[2]->setParent(nullptr, false); }, {false, false, true, true, false}},
        {"the root moves again", [&] { c[0]->transform().translate(Vec3(1, 0, 0)); },
         {true, true, false, false, true}},  // n2 is no longer under the root
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<std::uint32_t> before = versions();
        k.move();
        const std::vector<std::uint32_t> after = versions();
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] != before[i], k.changed[i]) << "transform " << i;
        EXPECT_EQ(versions(), after) << "a second read sees no new move";
    }
}

TEST_F(TransformCacheTest, ASpawnedCopyAndItsChildrenStandWhereTheOriginalDoes) {
    std::vector<GameObject*> c = chain(2);
    c[0]->transform().setPosition(Vec3(3, 0, 0));
    GameObject& copy = engine.spawn(*c[0], Vec3(0, 0, 10), Quat(1, 0, 0, 0));
    GameObject* leaf = copy.findChild("n1/n2");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(near(leaf->transform().position(), c[2]->transform().position() - Vec3(3, 0, 0) + Vec3(0, 0, 10)));
}

}  // namespace
