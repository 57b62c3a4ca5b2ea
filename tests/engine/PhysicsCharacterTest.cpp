// The character controller as a player feels it: walls slide, steps climb up to the step
// offset, slopes hold up to the limit, jumps land, fast runs never pass through walls, crates get
// shoved, and crouching makes the capsule shorter.
#include <cmath>

#include "engine/core/Time.h"
#include "tests/engine/PhysicsFixture.h"

using namespace tg;
using tgtest::takeJournal;

namespace {

constexpr float Dt = static_cast<float>(Clock::DefaultFixedStep);

struct PhysicsCharacterTest : tgtest::PhysicsFixture {
    CharacterController* hero = nullptr;
    float fallSpeed = 0;
    std::uint32_t seen = 0;  // every flag any move returned

    void SetUp() override {
        load("PhysicsCourse.json");
        hero = object("Hero").getComponent<CharacterController>();
    }
    Vec3 feet() { return position("Hero"); }
    // One frame of a simple motor: walking at `speed`, with gravity, as game code drives it.
    void walk(Vec3 speed, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            fallSpeed = hero->isGrounded() ? -1.0f : fallSpeed - 9.81f * Dt;
            seen |= hero->move(Vec3(speed.x, 0, speed.z) * Dt + Vec3(0, fallSpeed * Dt, 0));
            engine.frame(Dt);
        }
    }
    void settle() { walk({0, 0, 0}, 30); }
    // A slab whose top face is tilted `degrees` about Z, passing through the origin, 40 m wide.
    GameObject& ramp(float degrees) {
        GameObject& r = engine.createObject("Ramp");
        r.transform().setRotation(angleAxis(degrees, {0, 0, 1}));
        r.transform().setPosition(r.transform().rotation() * Vec3(0, -0.5f, 0));
        r.addComponent<BoxCollider>().size = {40, 1, 8};
        return r;
    }
};

TEST_F(PhysicsCharacterTest, StandsOnTheGroundAtItsSkinWidth) {
    settle();
    EXPECT_TRUE(hero->isGrounded());
    EXPECT_TRUE(hero->collisionFlags().has(CollisionFlags::Below));
    EXPECT_NEAR(feet().y, hero->skinWidth, 0.01f);
}

TEST_F(PhysicsCharacterTest, WalkingIntoAWallAtAnAngleSlidesAlongIt) {
    settle();
    seen = 0;
    walk({4, 0, 4}, 100);  // two seconds towards the wall's face at z = 4.95
    EXPECT_TRUE(seen & CollisionFlags::Sides);
    EXPECT_NEAR(feet().z, 4.95f - hero->radius - hero->skinWidth, 0.03f);
    EXPECT_GT(feet().x, 7.0f) << "it stuck to the wall instead of sliding";
    EXPECT_NEAR(feet().y, hero->skinWidth, 0.02f);
}

TEST_F(PhysicsCharacterTest, ClimbsAStepUpToItsStepOffsetAndNoHigher) {
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.28f, true}, {0.35f, false}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("a step of " + std::to_string(c.height) + " m");
        object("Hero").transform().setPosition({0, 0.1f, 0});
        settle();
        GameObject& step = box("Step", {3, c.height / 2, 0}, {2, c.height, 4});
        walk({2, 0, 0}, 100);
        if (c.climbs) {
            EXPECT_NEAR(feet().y, c.height + hero->skinWidth, 0.03f);
            EXPECT_GT(feet().x, 3.0f);
            EXPECT_TRUE(hero->isGrounded());
        } else {
            EXPECT_NEAR(feet().y, hero->skinWidth, 0.03f);
            EXPECT_NEAR(feet().x, 2.0f - hero->radius - hero->skinWidth, 0.05f);
        }
        engine.destroyNow(step);
    }
}

TEST_F(PhysicsCharacterTest, StandsOnASlopeUnderItsLimitAndSlidesOffOneAbove) {
    struct Case {
        float degrees;
        bool stands;
    } cases[] = {{20, true}, {40, true}, {50, false}, {65, false}};
    engine.destroyNow(object("Ground"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
        GameObject& r = ramp(c.degrees);
        object("Hero").transform().setPosition({0, 3, 0});
        fallSpeed = 0;
        walk({0, 0, 0}, 40);  // dropped onto it
        const Vec3 landed = feet();
        walk({0, 0, 0}, 60);
        if (c.stands) {
            EXPECT_TRUE(hero->isGrounded());
            EXPECT_NEAR(glm::length(feet() - landed), 0.0f, 0.02f);
        } else {
            EXPECT_FALSE(hero->isGrounded());
            // Down the slope: towards -x for a face tilted up towards +x.
            EXPECT_LT(feet().x, landed.x - 1.0f);
            EXPECT_LT(feet().y, landed.y - 1.0f);
        }
        engine.destroyNow(r);
    }
}

TEST_F(PhysicsCharacterTest, WalksUpAGentleSlopeButNotASteepOne) {
    engine.destroyNow(object("Ground"));
    for (float degrees : {25.0f, 60.0f}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        GameObject& r = ramp(degrees);
        object("Hero").transform().setPosition({0, 3, 0});
        fallSpeed = 0;
        walk({0, 0, 0}, 40);
        const Vec3 start = feet();
        walk({3, 0, 0}, 50);  // uphill for a second
        if (degrees < 45) {
            EXPECT_GT(feet().x, start.x + 2.5f);
            EXPECT_TRUE(hero->isGrounded());
        } else {
            EXPECT_LT(feet().y, start.y + 0.05f) << "it climbed a slope above its limit";
        }
        engine.destroyNow(r);
    }
}

TEST_F(PhysicsCharacterTest, LandsAsGroundedAfterAJump) {
    settle();
    fallSpeed = 5;  // a jump
    seen = hero->move(Vec3(0, fallSpeed * Dt, 0));
    engine.frame(Dt);
    EXPECT_FALSE(hero->isGrounded());
    int airborne = 0;
    float top = 0;
    while (!hero->isGrounded() && airborne < 200) {
        walk({0, 0, 0});
        top = std::max(top, feet().y);
        ++airborne;
    }
    // Up 5 m/s: about a second in the air and 1.27 m high.
    EXPECT_NEAR(airborne * Dt, 2 * 5 / 9.81f, 0.1f);
    EXPECT_NEAR(top, 5 * 5 / (2 * 9.81f), 0.1f);
    EXPECT_TRUE(hero->isGrounded());
    EXPECT_NEAR(feet().y, hero->skinWidth, 0.02f);
    walk({0, 0, 0});
    EXPECT_NEAR(hero->velocity().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsCharacterTest, HitsItsHeadOnACeiling) {
    settle();
    box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4, the head at 2.0
    CollisionFlags f = hero->move({0, 1, 0});
    EXPECT_TRUE(f.has(CollisionFlags::Above));
    EXPECT_NEAR(feet().y + 2.0f, 2.4f - hero->skinWidth, 0.02f);
}

TEST_F(PhysicsCharacterTest, NeverTunnelsThroughAThinWallAtTwentyMetresASecond) {
    settle();
    walk({0, 0, 20}, 50);
    EXPECT_LT(feet().z, 4.95f - hero->radius + 0.01f);
    // Nor in one leap of ten metres.
    object("Hero").transform().setPosition({2, hero->skinWidth, 0});
    hero->move({0, 0, 10});
    EXPECT_LT(feet().z, 4.95f - hero->radius + 0.01f);
}

TEST_F(PhysicsCharacterTest, PushesADynamicCrateItWalksInto) {
    settle();
    GameObject& crate = box("Crate", {0, 0.5f, 2}, {1, 1, 1}, 1.0f);
    steps(5);
    walk({0, 0, 3}, 75);  // a second and a half at 3 m/s; the wall is far off
    engine.destroyNow(object("Wall"));
    EXPECT_GT(crate.transform().position().z, 3.5f);
    EXPECT_GT(crate.transform().position().z, feet().z + hero->radius + 0.4f) << "it walked into the crate";
}

TEST_F(PhysicsCharacterTest, TellsItsHitCallbackWhatItRanInto) {
    settle();
    std::vector<std::string> hits;
    hero->setHitCallback([&](const ControllerColliderHit& h) {
        if (h.gameObject->name == "Wall") hits.push_back(h.gameObject->name);
        EXPECT_EQ(h.collider, h.gameObject->getComponent<Collider>());
    });
    walk({0, 0, 5}, 60);
    ASSERT_FALSE(hits.empty());
    const float wallFace = 4.95f;
    EXPECT_NEAR(feet().z, wallFace - hero->radius - hero->skinWidth, 0.03f);
}

TEST_F(PhysicsCharacterTest, CrouchingMakesTheCapsuleShorterForEverythingElse) {
    settle();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.gameObject, &object("Hero"));
    EXPECT_NEAR(hit.point.y, feet().y + 2.0f, 0.01f);

    // A beam across the way, its underside at 1.5 m.
    box("Beam", {0, 2, 3}, {10, 1, 1});
    walk({0, 0, 2}, 50);
    EXPECT_LT(feet().z, 2.5f - hero->radius) << "it walked under a beam lower than its head";

    hero->height = 1.2f;
    hero->center = {0, 0.6f, 0};
    walk({0, 0, 0});  // the next move takes it
    ASSERT_TRUE(Physics::raycast({0, 5, feet().z}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, feet().y + 1.2f, 0.01f);
    walk({0, 0, 2}, 75);
    EXPECT_GT(feet().z, 4.0f) << "crouched, it still could not pass under";
}

TEST_F(PhysicsCharacterTest, ACharacterSetsOffTriggers) {
    settle();
    GameObject& pickup = box("Pickup", {0, 1, 2}, {1, 2, 1});
    pickup.getComponent<BoxCollider>()->isTrigger = true;
    pickup.addComponent<tgtest::ContactLog>();
    object("Hero").addComponent<tgtest::ContactLog>();
    takeJournal();
    walk({0, 0, 2}, 100);  // through it and out, short of the wall
    auto j = takeJournal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "Pickup.TriggerEnter Hero"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Hero.TriggerEnter Pickup"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Pickup.TriggerExit Hero"), 1);
}

// Walks its character at a steady speed, turning as it goes, after the frame's fixed steps as a
// game's motor does.
class SteadyWalker : public Component {
    TG_COMPONENT(SteadyWalker)
public:
    float speed = 4.0f, turn = 30.0f;  // metres and degrees a second
    float walked = 0.0f;
    void onLateUpdate() override {
        const float dt = Time::deltaTime();
        Transform& t = transform();
        t.setRotation(t.rotation() * angleAxis(turn * dt, {0, 1, 0}));
        getComponent<CharacterController>()->move(Vec3(speed * dt, -0.01f, 0.0f));
        walked += speed * dt;
    }
};
void SteadyWalker::describe(Schema<SteadyWalker>&) {}

// A character that also carries a body held still in every axis (as the soldier and the enemies
// do) walks as far in a window run, where bodies are drawn between fixed steps, as in a headless
// one. Frames shorter and longer than a step, as a window's are.
TEST_F(PhysicsCharacterTest, AFrozenBodyOnAWalkingCharacterDoesNotHoldItBackBetweenSteps) {
    GameObject& hero = object("Hero");
    Rigidbody& body = hero.addComponent<Rigidbody>();
    body.mass = 80.0f;
    body.useGravity = false;
    body.constraints = {true, true, true, true, true, true};
    settle();
    physics.setInterpolation(true);
    SteadyWalker& walker = hero.addComponent<SteadyWalker>();
    // Walking straight, and turning as a soldier does who follows the mouse.
    for (float turn : {0.0f, 30.0f, -90.0f}) {
        const float startX = feet().x;
        walker.walked = 0.0f;
        walker.turn = turn;
        for (int i = 0; i < 90; ++i) engine.frame(Dt * (i % 3 == 0 ? 1.6f : 0.7f));
        EXPECT_NEAR(feet().x - startX, walker.walked, 0.1f)
            << "turning " << turn << " degrees a second: the drawn pose pulled the character back";
    }
}

}  // namespace
