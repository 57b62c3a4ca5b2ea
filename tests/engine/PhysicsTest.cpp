// Physics as a scene designer sees it: bodies falling and resting, kinematic bodies pushing,
// triggers and collisions reported, layers and masks, queries, and repeatable steps.
#include <algorithm>
#include <cmath>

#include "engine/data/SceneFile.h"
#include "engine/physics/MeshSource.h"
#include "engine/render/Models.h"
#include "support/GameRun.h"
#include "tests/engine/PhysicsFixture.h"

using namespace tg;
using tgtest::journal;
using tgtest::takeJournal;

namespace {

struct PhysicsTest : tgtest::PhysicsFixture {};

int count(const std::vector<std::string>& j, const std::string& line) {
    return static_cast<int>(std::count(j.begin(), j.end(), line));
}
std::ptrdiff_t indexOf(const std::vector<std::string>& j, const std::string& line) {
    auto it = std::find(j.begin(), j.end(), line);
    return it == j.end() ? -1 : it - j.begin();
}

TEST_F(PhysicsTest, AFallingBoxComesToRestOnTheGroundAndSleeps) {
    load("PhysicsDrop.json");
    steps(150);
    EXPECT_NEAR(position("Crate").y, 0.5f, 0.02f);
    EXPECT_NEAR(position("Crate").x, 0.0f, 0.01f);
    auto* body = object("Crate").getComponent<Rigidbody>();
    EXPECT_LT(glm::length(body->velocity), 0.05f);
    steps(100);
    EXPECT_TRUE(body->isSleeping());
}

// What rests where: the object's height once it settles on ground whose top is at y = 0.
TEST_F(PhysicsTest, BodiesOfEachShapeRestAtTheirOwnHeight) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> shape;
        float restY;
    } cases[] = {
        {"unit box", [](GameObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
        {"flat box", [](GameObject& o) { o.addComponent<BoxCollider>().size = {2, 0.5f, 2}; }, 0.25f},
        {"scaled box", [](GameObject& o) { o.transform().setLocalScale({1, 3, 1}); o.addComponent<BoxCollider>(); }, 1.5f},
        {"box centred above the origin", [](GameObject& o) { o.addComponent<BoxCollider>().center = {0, 0.5f, 0}; }, 0.0f},
        {"ball", [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.3f; }, 0.3f},
        {"two boxes side by side", [](GameObject& o) {
             auto& a = o.addComponent<BoxCollider>();
             a.center = {-1, 0, 0};
             auto& b = o.addComponent<BoxCollider>();
             b.center = {1, 0, 0};
         }, 0.5f},
        {"box on a child object", [](GameObject& o) {
             GameObject& child = o.engine()->createObject("Shell", &o);
             child.transform().setLocalPosition({0, 1, 0});
             child.addComponent<BoxCollider>();
         }, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.add<PhysicsSystem>();
        GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {20, 1, 20};
        GameObject& o = e.createObject("Thing");
        o.transform().setPosition({0, 3, 0});
        c.shape(o);
        o.addComponent<Rigidbody>();
        for (int i = 0; i < 200; ++i) e.frame(Clock::DefaultFixedStep);
        EXPECT_NEAR(o.transform().position().y, c.restY, 0.03f);
        EXPECT_NEAR(glm::length(o.transform().up() - Vec3(0, 1, 0)), 0.0f, 0.02f) << "it toppled";
    }
}

TEST_F(PhysicsTest, AKinematicBodyMovedByItsTransformPushesADynamicOne) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& crate = box("Crate", {2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    GameObject& ram = box("Ram", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    ram.getComponent<Rigidbody>()->isKinematic = true;
    steps(10);
    const float crateStart = crate.transform().position().x;
    for (int i = 0; i < 100; ++i) {
        ram.transform().setPosition(ram.transform().position() + Vec3(0.04f, 0, 0));  // 2 m/s
        steps(1);
    }
    // The ram went 4 m and stays where code put it; the crate was shoved ahead of it.
    EXPECT_NEAR(ram.transform().position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(ram.transform().position().y, 0.5f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, crateStart + 2.0f);
    EXPECT_GT(crate.transform().position().x, ram.transform().position().x + 0.9f) << "the ram went through it";
}

TEST_F(PhysicsTest, ABodyPassingThroughATriggerEntersStaysAndExitsOnBothSides) {
    load("PhysicsGate.json");
    journal().clear();
    steps(150);  // 5 m/s from x = -5 through a 2 m gate and out
    auto j = takeJournal();
    for (const std::string side : {"Gate", "Runner"}) {
        const std::string other = side == "Gate" ? "Runner" : "Gate";
        SCOPED_TRACE(side);
        EXPECT_EQ(count(j, side + ".TriggerEnter " + other), 1);
        EXPECT_EQ(count(j, side + ".TriggerExit " + other), 1);
        // Inside for (2 + 0.5) m at 5 m/s: about 25 steps, one stay each but the first.
        const int stays = count(j, side + ".TriggerStay " + other);
        EXPECT_GE(stays, 22);
        EXPECT_LE(stays, 26);
        auto enter = indexOf(j, side + ".TriggerEnter " + other);
        auto exit = indexOf(j, side + ".TriggerExit " + other);
        auto firstStay = indexOf(j, side + ".TriggerStay " + other);
        EXPECT_LT(enter, firstStay);
        EXPECT_LT(firstStay, exit);
    }
    // Triggers stop nothing.
    EXPECT_NEAR(object("Runner").getComponent<Rigidbody>()->velocity.x, 5.0f, 1e-4f);
}

// The inside object leaves the world in one of several ways: the trigger hears an exit at the
// next step, and the one that left hears nothing more.
TEST_F(PhysicsTest, AnObjectThatLeavesTheWorldInsideATriggerGivesItAnExit) {
    struct Case {
        const char* name;
        std::function<void(Engine&, GameObject&)> leave;
    } cases[] = {
        {"destroyed", [](Engine& e, GameObject& o) { e.destroy(o); }},
        {"destroyed at once", [](Engine& e, GameObject& o) { e.destroyNow(o); }},
        {"deactivated", [](Engine&, GameObject& o) { o.setActive(false); }},
        {"its collider switched off", [](Engine&, GameObject& o) { o.getComponent<SphereCollider>()->setEnabled(false); }},
        {"its collider removed", [](Engine& e, GameObject& o) { e.destroy(*o.getComponent<SphereCollider>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        auto& ps = e.add<PhysicsSystem>();
        GameObject& gate = e.createObject("Gate");
        gate.addComponent<BoxCollider>().size = {2, 2, 2};
        gate.getComponent<BoxCollider>()->isTrigger = true;
        gate.addComponent<tgtest::ContactLog>();
        GameObject& inside = e.createObject("Inside");
        inside.addComponent<SphereCollider>().radius = 0.25f;
        inside.addComponent<Rigidbody>().useGravity = false;
        inside.addComponent<tgtest::ContactLog>();
        for (int i = 0; i < 3; ++i) e.frame(Clock::DefaultFixedStep);
        ASSERT_EQ(count(takeJournal(), "Gate.TriggerEnter Inside"), 1);
        c.leave(e, inside);
        for (int i = 0; i < 3; ++i) e.frame(Clock::DefaultFixedStep);
        // Until it goes it may still be inside; then one exit, the last word, to the gate only.
        auto j = takeJournal();
        ASSERT_FALSE(j.empty());
        EXPECT_EQ(j.back(), "Gate.TriggerExit Inside");
        EXPECT_EQ(count(j, "Gate.TriggerExit Inside"), 1);
        EXPECT_EQ(count(j, "Inside.TriggerExit Gate"), 0);
        EXPECT_EQ(ps.world().contactPairCount(), 0u);
    }
}

TEST_F(PhysicsTest, ACollisionReportsItsNormalAndImpactSpeedToBothSides) {
    load("PhysicsDrop.json");
    journal().clear();
    // Falling 2.5 m (from y = 3 to resting at 0.5) the crate meets the ground at about 7 m/s.
    steps(60);
    auto j = takeJournal();
    ASSERT_EQ(count(j, "Crate.CollisionEnter Ground"), 1);
    ASSERT_EQ(count(j, "Ground.CollisionEnter Crate"), 1);
    EXPECT_GT(count(j, "Crate.CollisionStay Ground"), 0);
    const float expected = std::sqrt(2 * 9.81f * 2.5f);
    const Collision& onCrate = object("Crate").getComponent<tgtest::ContactLog>()->lastEnter;
    const Collision& onGround = object("Ground").getComponent<tgtest::ContactLog>()->lastEnter;
    EXPECT_NEAR(onCrate.relativeSpeed(), expected, 0.25f);
    EXPECT_NEAR(onGround.relativeSpeed(), expected, 0.25f);
    // The ground comes up at the crate; the crate comes down on the ground.
    EXPECT_GT(onCrate.relativeVelocity.y, 0.0f);
    EXPECT_LT(onGround.relativeVelocity.y, 0.0f);
    EXPECT_NEAR(onCrate.normal.y, 1.0f, 0.01f);
    EXPECT_NEAR(onGround.normal.y, -1.0f, 0.01f);
    ASSERT_FALSE(onCrate.contacts.empty());
    // On the ground's face, give or take the last step's fall into it (0.14 m).
    for (const ContactPoint& p : onCrate.contacts) EXPECT_NEAR(p.point.y, 0.0f, 0.1f);
    EXPECT_EQ(onCrate.collider, object("Ground").getComponent<BoxCollider>());
    EXPECT_EQ(onCrate.thisCollider, object("Crate").getComponent<BoxCollider>());
    EXPECT_EQ(onGround.rigidbody, object("Crate").getComponent<Rigidbody>());

    // Lifted away, both hear the end of it.
    object("Crate").transform().setPosition({0, 5, 0});
    steps(1);
    j = takeJournal();
    EXPECT_EQ(count(j, "Crate.CollisionExit Ground"), 1);
    EXPECT_EQ(count(j, "Ground.CollisionExit Crate"), 1);
}

TEST_F(PhysicsTest, TheLayerMatrixAndQueryMasksHideWhatTheyShould) {
    world().setLayersCollide(8, 9, false);
    load("PhysicsLayers.json");
    journal().clear();
    steps(100);
    // Layer 9 falls through ground and sensor of layer 8; layer 0 lands.
    EXPECT_LT(position("Ghost").y, -5.0f);
    EXPECT_NEAR(position("Solid").y, 0.5f, 0.02f);
    EXPECT_TRUE(takeJournal().empty()) << "the ghost met the layer-8 sensor";
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));

    RaycastHit hit;
    const Vec3 above(2, 10, 0), down(0, -1, 0);
    ASSERT_TRUE(Physics::raycast(above, down, 20, hit));
    EXPECT_EQ(hit.gameObject, &object("Solid"));
    EXPECT_NEAR(hit.distance, 9.0f, 0.01f);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // Masked out, the solid box lets the ray through to the ground.
    ASSERT_TRUE(Physics::raycast(above, down, 20, hit, ~layerBit(0)));
    EXPECT_EQ(hit.gameObject, &object("Ground"));
    EXPECT_FALSE(Physics::raycast(above, down, 20, hit, layerBit(5)));
    // Too short a ray reaches nothing.
    EXPECT_FALSE(Physics::raycast(above, down, 8.9f, hit));

    // Triggers are seen only when asked for.
    const Vec3 overSensor(-2, 10, 0);
    ASSERT_TRUE(Physics::raycast(overSensor, down, 20, hit));
    EXPECT_EQ(hit.gameObject, &object("Ground"));
    ASSERT_TRUE(Physics::raycast(overSensor, down, 20, hit, AllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.gameObject, &object("Sensor"));
    EXPECT_TRUE(hit.collider->isTrigger);
}

TEST_F(PhysicsTest, ARayBufferOfSixtyFourKeepsTheNearestHitsInOrder) {
    // A hundred thin plates across the ray, at x = 1, 2, ... 100, listed out of order.
    for (int i = 100; i >= 1; --i) box("Plate" + std::to_string(i), {static_cast<float>(i), 0, 0}, {0.1f, 2, 2});
    RaycastHit buffer[64];
    int n = Physics::raycastAll({0, 0, 0}, {1, 0, 0}, 500, buffer);
    ASSERT_EQ(n, 64);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(buffer[i].gameObject->name, "Plate" + std::to_string(i + 1));
        EXPECT_NEAR(buffer[i].distance, static_cast<float>(i + 1) - 0.05f, 1e-3f);
        EXPECT_NEAR(buffer[i].normal.x, -1.0f, 1e-3f);
    }
    // A shorter ray finds fewer than the buffer holds; an empty buffer gets nothing.
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {1, 0, 0}, 10.5f, buffer), 10);
    EXPECT_EQ(Physics::raycastAll({0, 0, 0}, {1, 0, 0}, 500, std::span<RaycastHit>()), 0);
}

TEST_F(PhysicsTest, SphereCastsAndOverlapsFindWhatIsThere) {
    GameObject& wall = box("Wall", {0, 1, 10}, {10, 2, 1});
    GameObject& crate = box("Crate", {3, 0.5f, 0}, {1, 1, 1}, 1.0f);
    GameObject& zone = box("Zone", {-3, 0.5f, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    crate.getComponent<Rigidbody>()->useGravity = false;

    RaycastHit hit;
    ASSERT_TRUE(Physics::sphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 50, hit));
    EXPECT_EQ(hit.gameObject, &wall);
    EXPECT_NEAR(hit.distance, 9.5f - 0.5f, 0.02f);  // the wall's face at 9.5, less the radius
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 0.01f);
    // A ray beside the crate misses it; a fat enough sphere along the same line does not.
    EXPECT_FALSE(Physics::raycast({3.8f, 0.5f, -5}, {0, 0, 1}, 8, hit));
    ASSERT_TRUE(Physics::sphereCast({3.8f, 0.5f, -5}, 0.5f, {0, 0, 1}, 8, hit));
    EXPECT_EQ(hit.gameObject, &crate);
    EXPECT_EQ(hit.rigidbody, crate.getComponent<Rigidbody>());

    Collider* found[8];
    int n = Physics::overlapSphere({2.5f, 0.5f, 0}, 1.0f, found);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(found[0], crate.getComponent<BoxCollider>());
    EXPECT_EQ(Physics::overlapSphere({-3, 0.5f, 0}, 0.5f, found), 0);
    EXPECT_EQ(Physics::overlapSphere({-3, 0.5f, 0}, 0.5f, found, AllLayers, QueryTriggers::Collide), 1);
    // A box reaching from the zone to the crate finds both once each; a buffer of one takes one.
    n = Physics::overlapBox({0, 0.5f, 0}, {3.2f, 0.5f, 0.5f}, Quat(1, 0, 0, 0), found, AllLayers, QueryTriggers::Collide);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Physics::overlapBox({0, 0.5f, 0}, {3.2f, 0.5f, 0.5f}, Quat(1, 0, 0, 0), std::span(found, 1), AllLayers,
                                  QueryTriggers::Collide),
              1);
    // Turned a quarter about Y the same box reaches neither.
    EXPECT_EQ(Physics::overlapBox({0, 0.5f, 0}, {3.2f, 0.5f, 0.5f}, angleAxis(90, {0, 1, 0}), found, AllLayers,
                                  QueryTriggers::Collide),
              0);
}

TEST_F(PhysicsTest, ARigidbodyAddedAtRunTimeMakesTheObjectsCollidersFall) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& part = box("WreckPart", {0, 4, 0}, {1, 1, 1});
    steps(20);
    EXPECT_FLOAT_EQ(part.transform().position().y, 4.0f);  // static until it has a body
    auto& rb = part.addComponent<Rigidbody>();
    rb.mass = 5;
    rb.addImpulse({10, 0, 0});  // 2 m/s sideways
    steps(120);
    EXPECT_NEAR(part.transform().position().y, 0.5f, 0.02f);
    EXPECT_GT(part.transform().position().x, 1.0f);
    // And taken away again, it stays where it came to rest.
    const Vec3 rest = part.transform().position();
    engine.destroy(rb);
    steps(50);
    EXPECT_EQ(part.transform().position(), rest);
    RaycastHit hit;
    EXPECT_TRUE(Physics::raycast(rest + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.gameObject, &part);
}

TEST_F(PhysicsTest, BodySettingsAreHonoured) {
    box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    // Gravity off: a pushed body keeps going; drag slows it; frozen axes hold.
    GameObject& floater = box("Floater", {0, 5, 0}, {1, 1, 1}, 1.0f);
    auto& f = *floater.getComponent<Rigidbody>();
    f.useGravity = false;
    f.velocity = {1, 0, 0};
    GameObject& dragged = box("Dragged", {0, 5, 10}, {1, 1, 1}, 1.0f);
    auto& d = *dragged.getComponent<Rigidbody>();
    d.useGravity = false;
    d.drag = 1.0f;
    d.velocity = {1, 0, 0};
    GameObject& rail = box("Rail", {0, 5, 20}, {1, 1, 1}, 1.0f);
    auto& r = *rail.getComponent<Rigidbody>();
    r.constraints.freezePositionY = true;
    r.constraints.freezeRotationZ = true;
    r.addForce({0, 0, 50}, ForceMode::Force);  // one step of it: 1 N s on 1 kg
    r.addTorque({0, 0, 5}, ForceMode::VelocityChange);
    steps(50);  // a second
    EXPECT_NEAR(floater.transform().position().x, 1.0f, 0.01f);
    EXPECT_NEAR(floater.transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(d.velocity.x, std::exp(-1.0f), 0.02f);
    EXPECT_NEAR(rail.transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(r.velocity.z, 1.0f, 0.01f);
    EXPECT_NEAR(glm::length(r.angularVelocity), 0.0f, 1e-4f);
    // A kinematic body ignores impulses, forces and gravity.
    GameObject& held = box("Held", {5, 5, 0}, {1, 1, 1}, 1.0f);
    held.getComponent<Rigidbody>()->isKinematic = true;
    held.getComponent<Rigidbody>()->addImpulse({100, 0, 0});
    steps(20);
    EXPECT_EQ(held.transform().position(), Vec3(5, 5, 0));
    // Let go, it falls.
    held.getComponent<Rigidbody>()->isKinematic = false;
    steps(100);
    EXPECT_NEAR(held.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, AStaticMeshFromSceneDataOrABuiltInShapeHoldsBodiesUp) {
    load("PhysicsMeshFloor.json");
    steps(120);
    EXPECT_NEAR(position("Crate").y, 0.5f, 0.03f);
    EXPECT_NEAR(position("Ball").y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, AMeshNamingVerticesItLacksIsRefusedByTheSceneCheck) {
    auto faults = SceneFile::check(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/PhysicsMeshFaulty.json",
                                   std::string(TOWNGUARD_TEST_FIXTURES) + "/templates");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("Floor"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("MeshCollider.triangles[2]: vertex 7 is out of range"), std::string::npos) << faults[0];
    // Made in code with the same fault, it leaves the bad triangle out and says so.
    GameObject& o = engine.createObject("Floor");
    auto& m = o.addComponent<MeshCollider>();
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    m.triangles = {0, 1, 7};
    m.refresh();
    EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(PhysicsTest, TheBuiltInMeshesHaveTheRenderersSizes) {
    struct Case {
        const char* name;
        Vec3 lo, hi;
    } cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = builtinMesh(c.name);
        ASSERT_TRUE(mesh);
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& v : mesh->vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        EXPECT_NEAR(glm::length(lo - c.lo), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hi - c.hi), 0.0f, 1e-4f);
        EXPECT_EQ(mesh->indices.size() % 3, 0u);
        for (auto i : mesh->indices) EXPECT_LT(i, mesh->vertices.size());
    }
}

TEST_F(PhysicsTest, AMeshColliderTakesAModelsMeshByItsName) {
    const std::string before = Models::contentDir();
    Models::setContentDir(tgtest::contentDir());
    const Model* model = Models::get("buildings/shop").model.get();
    ASSERT_TRUE(model);
    GameObject& shop = engine.createObject("Shop");
    shop.transform().setPosition({10, 0, 0});
    shop.addComponent<MeshCollider>().mesh = "buildings/shop";
    // A ray from high above the middle of the shop lands on it, within its model's height.
    const Vec3 middle = model->bounds.center() + Vec3(10, 0, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(middle.x, 100, middle.z), {0, -1, 0}, 200, hit));
    EXPECT_EQ(hit.gameObject, &shop);
    EXPECT_GE(hit.point.y, model->bounds.min.y - 0.01f);
    EXPECT_LE(hit.point.y, model->bounds.max.y + 0.01f);
    EXPECT_GT(hit.point.y, model->bounds.min.y + 0.5f) << "the ray went through to the floor";

    // A name that names no model: said so, and the object gets no collider rather than a fault.
    LogCapture log;
    GameObject& ghost = engine.createObject("Ghost");
    ghost.addComponent<MeshCollider>().mesh = "props/no-such-thing";
    EXPECT_FALSE(Physics::raycast({0, 100, 0}, {0, -1, 0}, 200, hit));
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "the MeshCollider on Ghost: no model \"props/no-such-thing\""));
    Models::setContentDir(before);
}

// The same scene stepped twice from the start lands every body on the same bits.
TEST_F(PhysicsTest, TwoRunsOfTheSameSceneGiveBitIdenticalPositions) {
    auto run = [] {
        Engine e;
        e.add<PhysicsSystem>();
        GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {30, 1, 30};
        std::vector<GameObject*> bodies;
        for (int i = 0; i < 30; ++i) {
            GameObject& o = e.createObject("Body" + std::to_string(i));
            o.transform().setPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 5)});
            o.transform().setEulerAngles({static_cast<float>(i * 7), static_cast<float>(i * 13), 0});
            if (i % 2) o.addComponent<BoxCollider>(); else o.addComponent<SphereCollider>();
            o.addComponent<Rigidbody>();
            bodies.push_back(&o);
        }
        for (int i = 0; i < 1000; ++i) e.frame(Clock::DefaultFixedStep);
        std::vector<float> out;
        for (GameObject* o : bodies) {
            Vec3 p = o->transform().position();
            Quat q = o->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // And something did happen: the pile fell.
    EXPECT_LT(a[1], 1.0f);
}

TEST_F(PhysicsTest, InterpolationDrawsBodiesBetweenStepsAndStepsCarryOnFromTheRealPose) {
    physics.setInterpolation(true);
    GameObject& ball = box("Ball", {0, 0, 0}, {1, 1, 1}, 1.0f);
    auto& rb = *ball.getComponent<Rigidbody>();
    rb.useGravity = false;
    rb.velocity = {1, 0, 0};
    // Frames of a quarter step: the drawn position moves a little every frame, never backwards,
    // and after whole seconds it is where stepping alone puts it, give or take a step.
    float last = -1;
    for (int i = 0; i < 200; ++i) {
        engine.frame(Clock::DefaultFixedStep / 4);
        float x = ball.transform().position().x;
        EXPECT_GE(x, last - 1e-6f);
        last = x;
    }
    EXPECT_NEAR(last, 1.0f, 0.021f);
    EXPECT_NEAR(rb.velocity.x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, ScenarioDumpPrintsBodyPositionsWithThreeDecimals) {
    tgtest::GameRun run;
    const std::string scene = std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/PhysicsDrop.json";
    tgtest::RunResult r = run.play(scene, "at 3.0 dump\nat 3.1 quit\n");
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_GE(r.frameOf("info dump body Crate 0.000 0.500 0.000"), 0) << r.all();
    EXPECT_EQ(r.frameStarting("info dump body Ground"), -1);
}

}  // namespace
