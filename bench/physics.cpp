// Physics: the engine's world against the same work written directly on Bullet (physics_floor.h),
// side by side in one run, and two costs of its own.
//   Yard/Engine, Yard/RawBullet   100 capsule characters walking in a walled yard, one 60 m ray
//                                 each, one fixed step: the ratio of the two is the engine's cost
//   RestingBoxes/Engine           1,000 dynamic boxes at rest on the ground (asleep), one fixed step
//   RestingBoxes/RawBullet        the same in bare Bullet, for scale
//   TriggerPairs/Delivery         200 bodies each inside a trigger: the contacts of one step found
//                                 and delivered (enter/stay/exit to both objects' components)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench/physics_floor.h"
#include "engine/app/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace tg;
using namespace floor_bench;

// Builds a scene for each benchmark, runs untimed steps to settle it, then measures one step per
// iteration, with the scene's state carrying over from one iteration to the next. The two yard
// benchmarks take their sizes, speeds and headings from physics_floor.h and repeat the same
// walking logic, so a change to one side has to be made on the other or their ratio means nothing.
// The trigger benchmark keeps its own clock, because only part of its loop is to be counted.
constexpr double Dt = Clock::DefaultFixedStep;

// Counts what it hears, as a game's trigger component would look at it.
class Counter : public Component {
    TG_COMPONENT(Counter)
public:
    // Enter, stay and exit all add to the one total, which also includes the untimed warm-up
    // frames.
    int heard = 0;
    void onTriggerEnter(GameObject&) override { ++heard; }
    void onTriggerStay(GameObject&) override { ++heard; }
    void onTriggerExit(GameObject&) override { ++heard; }
};
void Counter::describe(Schema<Counter>&) {}

// Takes the full size of the box, where Bullet's own box shape takes half extents: the 42 m ground
// here is a half extent of 21 in RawYard. No Rigidbody is added, and the object is returned so
// that a caller can add more to it.
GameObject& staticBox(Engine& e, const char* name, Vec3 at, Vec3 size) {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().size = size;
    return o;
}

struct EngineYard {
    Engine engine;
    // walkers, dirs and fall run in parallel: index i is the same character in all three.
    std::vector<CharacterController*> walkers;
    std::vector<Vec3> dirs;
    std::vector<float> fall;
    // Shared by all walkers and advanced at every turn, so the order in which they are moved
    // affects their later headings.
    unsigned turns = 0;

    EngineYard() {
        Log::setConsole(false);
        registerEngineComponents();
        engine.add<PhysicsSystem>();
        // One metre thick and centred at -0.5, so the top surface lies at y = 0. It reaches 1 m
        // past the wall centres.
        staticBox(engine, "Ground", {0, -0.5f, 0}, {2 * (YardHalf + 1), 1, 2 * (YardHalf + 1)});
        staticBox(engine, "WallE", {YardHalf, WallHeight / 2, 0}, {0.5f, WallHeight, 2 * YardHalf});
        staticBox(engine, "WallW", {-YardHalf, WallHeight / 2, 0}, {0.5f, WallHeight, 2 * YardHalf});
        staticBox(engine, "WallN", {0, WallHeight / 2, YardHalf}, {2 * YardHalf, WallHeight, 0.5f});
        staticBox(engine, "WallS", {0, WallHeight / 2, -YardHalf}, {2 * YardHalf, WallHeight, 0.5f});
        for (int i = 0; i < Characters; ++i) {
            GameObject& o = engine.createObject("Walker" + std::to_string(i));
            // A grid of ten by ten, 3 m apart: walker 37 is in column 7, row 3, at x = 7.5, z =
            // -4.5. The position is at the feet, so with the centre offset below the capsule's
            // middle is at 0.92, as in RawYard.
            o.transform().setPosition({-13.5f + 3.0f * static_cast<float>(i % 10), Skin,
                                       -13.5f + 3.0f * static_cast<float>(i / 10)});
            auto& c = o.addComponent<CharacterController>();
            c.radius = Radius;
            c.height = Height;
            c.center = {0, Height / 2, 0};
            c.stepOffset = StepOffset;
            c.skinWidth = Skin;
            walkers.push_back(&c);
            float a = pseudoAngle(static_cast<unsigned>(i));
            dirs.emplace_back(std::cos(a), 0, std::sin(a));
            fall.push_back(0.0f);
        }
        engine.frame(Dt);
    }

    int step() {
        int hits = 0;
        const float dt = static_cast<float>(Dt);
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            CharacterController& c = *walkers[i];
            // On the ground a steady 1 m/s downwards keeps pressing the walker onto it; in the air
            // the speed builds up from its last value.
            fall[i] = c.isGrounded() ? -1.0f : fall[i] - 9.81f * dt;
            CollisionFlags f = c.move(dirs[i] * (Speed * dt) + Vec3(0, fall[i] * dt, 0));
            if (f.has(CollisionFlags::Sides)) {
                // Adds 1.57 plus a quarter of an angle below 6.283, so the walker turns by roughly
                // 90 to 180 degrees away from its old heading.
                float a = std::atan2(dirs[i].z, dirs[i].x) + 1.57f + pseudoAngle(static_cast<unsigned>(i) + turns++) / 4;
                dirs[i] = Vec3(std::cos(a), 0, std::sin(a));
            }
            RaycastHit hit;
            // The ray starts 1.4 m above the feet, below the 3 m wall tops, and 60 m is longer
            // than the yard's diagonal of about 56 m.
            const Vec3 from = c.transform().position() + Vec3(0, Height / 2 + 0.5f, 0);
            if (Physics::raycast(from, dirs[i], RayLength, hit)) ++hits;
        }
        engine.frame(Dt);
        return hits;
    }
};

void Yard_Engine(benchmark::State& state) {
    EngineYard yard;
    for (int i = 0; i < 50; ++i) yard.step();
    for (auto _ : state) benchmark::DoNotOptimize(yard.step());
}

void Yard_RawBullet(benchmark::State& state) {
    RawYard yard;
    // The same number of warm-up steps as the engine's yard, so both are timed from the same point
    // of the walk.
    for (int i = 0; i < 50; ++i) yard.step(static_cast<float>(Dt));
    for (auto _ : state) benchmark::DoNotOptimize(yard.step(static_cast<float>(Dt)));
}

constexpr int Boxes = 1000;

void RestingBoxes_Engine(benchmark::State& state) {
    Log::setConsole(false);
    registerEngineComponents();
    Engine engine;
    engine.add<PhysicsSystem>();
    staticBox(engine, "Ground", {0, -0.5f, 0}, {200, 1, 200});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < Boxes; ++i) {
        GameObject& o = engine.createObject("Box");
        // Forty columns by twenty-five rows, 3 m apart: box 999 stands at x = 57, z = 32, still
        // well inside the ground. The spacing keeps the boxes from touching one another.
        o.transform().setPosition({-60 + 3.0f * static_cast<float>(i % 40), 0.5f, -40 + 3.0f * static_cast<float>(i / 40)});
        o.addComponent<BoxCollider>();
        bodies.push_back(&o.addComponent<Rigidbody>());
    }
    for (int i = 0; i < 300; ++i) engine.frame(Dt);
    int asleep = 0;
    // Counted before timing starts. A figure well under 1,000 means the measured steps included
    // boxes that were still awake.
    for (Rigidbody* b : bodies) asleep += b->isSleeping();
    for (auto _ : state) engine.frame(Dt);
    state.counters["asleep"] = asleep;
}

void RestingBoxes_RawBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(100, 0.5f, 100)), boxShape(btVector3(0.5f, 0.5f, 0.5f));
    // Zero mass makes the body static. With no motion state, the body takes its place from the
    // start transform set below.
    btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &groundShape);
    gi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    btRigidBody ground(gi);
    world.addRigidBody(&ground);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    btVector3 inertia;
    // All boxes share one shape and a mass of 1, so the inertia is worked out once.
    boxShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < Boxes; ++i) {
        btRigidBody::btRigidBodyConstructionInfo bi(1, nullptr, &boxShape, inertia);
        bi.m_startWorldTransform.setOrigin(
            btVector3(-60 + 3.0f * static_cast<float>(i % 40), 0.5f, -40 + 3.0f * static_cast<float>(i / 40)));
        boxes.push_back(std::make_unique<btRigidBody>(bi));
        world.addRigidBody(boxes.back().get());
    }
    // Zero substeps makes Bullet advance by exactly the time given, one step per call, without
    // saving up a remainder.
    for (int i = 0; i < 300; ++i) world.stepSimulation(static_cast<btScalar>(Dt), 0, static_cast<btScalar>(Dt));
    for (auto _ : state) world.stepSimulation(static_cast<btScalar>(Dt), 0, static_cast<btScalar>(Dt));
    // The bodies are declared after the world and so are destroyed before it; they must leave it
    // first or its destructor would reach freed objects.
    for (auto& b : boxes) world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
}

void TriggerPairs_Delivery(benchmark::State& state) {
    Log::setConsole(false);
    registerEngineComponents();
    // Counter is this benchmark's own type, so registerEngineComponents does not cover it.
    ComponentRegistry::instance().add<Counter>();
    Engine engine;
    PhysicsWorld& world = engine.add<PhysicsSystem>().world();
    std::vector<Counter*> counters;
    for (int i = 0; i < 200; ++i) {
        // Zones 2 m wide on a 3 m grid leave 1 m gaps, so a visitor of radius 0.3 overlaps only
        // its own zone and 200 pairs are expected.
        const Vec3 at(3.0f * static_cast<float>(i % 20), 0, 3.0f * static_cast<float>(i / 20));
        GameObject& zone = staticBox(engine, "Zone", at, {2, 2, 2});
        zone.getComponent<BoxCollider>()->isTrigger = true;
        counters.push_back(&zone.addComponent<Counter>());
        // A kinematic body never sleeps: every step it stays inside, and says so.
        GameObject& visitor = engine.createObject("Visitor");
        visitor.transform().setPosition(at);
        visitor.addComponent<SphereCollider>().radius = 0.3f;
        visitor.addComponent<Rigidbody>().isKinematic = true;
        visitor.addComponent<Counter>();
    }
    // Gets the enter events over with, so that the timed loop measures bodies that stay inside.
    for (int i = 0; i < 5; ++i) engine.frame(Dt);
    for (auto _ : state) {
        // Runs before the clock starts: the step supplies the contacts, but its cost is not part
        // of the result.
        world.simulate(Dt);
        auto start = std::chrono::steady_clock::now();
        world.collectContacts();
        world.deliverContacts();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    int heard = 0;
    // Adds up the zones' side only; the visitors' counters give delivery its second receiver but
    // are not read. The total grows with the number of iterations.
    for (Counter* c : counters) heard += c->heard;
    state.counters["pairs"] = static_cast<double>(world.contactPairCount());
    state.counters["heard"] = heard;
}

}  // namespace

BENCHMARK(Yard_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Yard_RawBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(RestingBoxes_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(RestingBoxes_RawBullet)->Unit(benchmark::kMillisecond);
// Manual time makes the library report the seconds given to SetIterationTime instead of the whole
// loop body.
BENCHMARK(TriggerPairs_Delivery)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
