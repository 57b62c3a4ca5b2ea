// Traffic on the town's lanes: a car keeps its lane and takes the junction's curve onto the next,
// stops for what stands ahead of it and moves off once the way is clear, gets out of a ring of
// cars waiting on each other, and is wrecked by what carries a RocketColisionChecker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/mission/RocketColisionChecker.h"
#include "game/traffic/FlatFacing.h"
#include "game/traffic/LaneNetwork.h"
#include "game/traffic/StreetLife.h"
#include "game/traffic/TrafficCar.h"
#include "engine/core/Log.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

struct Streets {
    Engine engine;
    PhysicsSystem& physics = engine.add<PhysicsSystem>();
    GameObject& town = engine.createObject("Town");
    LaneNetwork& net = town.addComponent<LaneNetwork>();

    Streets() {
        tgtest::registerAll();
        Log::setConsole(false);
        Random::seed(7);
        GameObject& floor = engine.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = Vec3(200, 1, 200);
    }
    void lane(Vec3 a, Vec3 b, std::vector<int> next = {}) { net.lanes.push_back({a, b, std::move(next)}); }
    // A car like the template's: a kinematic body with a box round it.
    TrafficCar& car(const std::string& name, int onLane, float along) {
        GameObject& o = engine.createObject(name);
        o.tag = "TrafficCar";
        Rigidbody& rb = o.addComponent<Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        BoxCollider& box = o.addComponent<BoxCollider>();
        box.center = Vec3(0, 0.75f, 0);
        box.size = Vec3(1.7f, 1.5f, 3.8f);
        TrafficCar& c = o.addComponent<TrafficCar>();
        c.length = 3.8f;
        c.width = 1.7f;
        c.placeOnLane(net, onLane, along);
        return c;
    }
    ~Streets() { Log::setConsole(true); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
};

float offLine(const Lane& l, const Vec3& p) {
    const Vec3 d = l.direction();
    const Vec3 foot = l.start + d * glm::dot(p - l.start, d);
    return glm::distance(Vec3(foot.x, 0, foot.z), Vec3(p.x, 0, p.z));
}

// A junction at the origin: a lane coming up from the south on the right of its street, and the
// four ways on from its end.
// A car or a walker turns to the way it goes as if the rotation were worked out afresh every
// frame, to the bit: the same way again, a new one, one it had before, a way that differs from
// the last in its last bit or only in the sign of nought.
TEST(Traffic, TheWayAnyoneFacesIsWorkedOutAfreshWheneverTheWayChanges) {
    const Vec3 ways[] = {{0, 0, 1},  {0, 0, 1},   {3, 0, 4},  {0, 0, 1},   {-0.0f, 0, 1}, {0, 0, 1},
                         {1, 0, 1},  {std::nextafter(1.0f, 2.0f), 0, 1}, {1, 0, 1}, {-2, 0, -0.5f}};
    FlatFacing facing;
    for (const Vec3& w : ways) {
        const Quat want = lookRotation(glm::normalize(w));
        const Quat got = facing.along(w);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof(Quat)), 0) << w.x << " " << w.z;
    }
}

TEST(Traffic, ACarKeepsItsLaneAndTakesTheJunctionsCurveOntoTheNext) {
    struct Way {
        const char* name;
        int next;
    };
    for (Way way : {Way{"straight on", 1}, Way{"right", 2}, Way{"left", 3}, Way{"back", 4}}) {
        SCOPED_TRACE(way.name);
        Streets s;
        s.lane({1.5f, 0, -40}, {1.5f, 0, -5}, {way.next});
        s.lane({1.5f, 0, 5}, {1.5f, 0, 40});
        s.lane({5, 0, -1.5f}, {40, 0, -1.5f});
        s.lane({-5, 0, 1.5f}, {-40, 0, 1.5f});
        s.lane({-1.5f, 0, -5}, {-1.5f, 0, -40});
        TrafficCar& c = s.car("Car", 0, 20.0f);
        bool sawJunction = false;
        for (int f = 0; f < 6 * 60; ++f) {
            s.frames(1);
            const Vec3 p = c.transform().position();
            ASSERT_FLOAT_EQ(p.y, 0.0f);
            if (c.inJunction()) {
                sawJunction = true;
                EXPECT_LE(std::fabs(p.x), 6.0f) << "frame " << f;
                EXPECT_LE(std::fabs(p.z), 6.0f) << "frame " << f;
            } else {
                const Lane& l = s.net.lanes[static_cast<std::size_t>(c.lane())];
                ASSERT_LT(offLine(l, p), 0.01f) << "frame " << f << " lane " << c.lane();
                // Facing the way the lane runs.
                ASSERT_GT(glm::dot(c.transform().forward(), l.direction()), 0.999f) << "frame " << f;
            }
        }
        EXPECT_TRUE(sawJunction);
        EXPECT_EQ(c.lane(), way.next);
        EXPECT_FALSE(c.inJunction());
    }
}

TEST(Traffic, ALaneThatLeadsNowhereHoldsTheCarAtItsEnd) {
    Streets s;
    s.lane({0, 0, 0}, {0, 0, 20});
    TrafficCar& c = s.car("Car", 0, 0.0f);
    s.seconds(6);
    EXPECT_NEAR(c.transform().position().z, 20.0f, 1e-3f);
    EXPECT_EQ(c.currentSpeed(), 0.0f);
}

// What stands on the lane 40 m ahead of a car: it stops short of what would be hurt or dented and
// moves off once that has gone; it drives past what has no body (street furniture).
TEST(Traffic, ACarStopsShortOfWhatStandsAheadAndMovesOffOnceItHasGone) {
    enum Kind { Character, StoppedCar, LooseBody, Furniture };
    struct Case {
        const char* name;
        Kind kind;
        bool stops;
    };
    for (Case k : {Case{"a character", Character, true}, Case{"a car stopped ahead", StoppedCar, true},
                   Case{"a loose body", LooseBody, true}, Case{"a post beside the lane", Furniture, false}}) {
        SCOPED_TRACE(k.name);
        Streets s;
        s.lane({0, 0, -60}, {0, 0, 200});
        TrafficCar& c = s.car("Car", 0, 10.0f);  // at z = -50
        GameObject* thing = nullptr;
        float back = 0.0f;  // from the thing's middle to its back
        if (k.kind == Character) {
            thing = &s.engine.createObject("Walker");
            CharacterController& cc = thing->addComponent<CharacterController>();
            cc.center = Vec3(0, 0.9f, 0);
            cc.height = 1.8f;
            cc.radius = 0.35f;
            back = 0.35f;
        } else if (k.kind == StoppedCar) {
            TrafficCar& other = s.car("Stalled", 0, 60.0f);  // at z = 0
            other.speed = 0.0f;
            thing = &other.gameObject();
            back = 1.9f;
        } else {
            thing = &s.engine.createObject(k.kind == LooseBody ? "Crate" : "Post");
            thing->transform().setPosition({k.kind == LooseBody ? 0.0f : 1.3f, 0.5f, 0});
            thing->addComponent<BoxCollider>().size = Vec3(0.6f, 1.0f, 0.6f);
            if (k.kind == LooseBody) thing->addComponent<Rigidbody>().mass = 20.0f;
            back = 0.3f;
        }
        s.seconds(8);
        const float front = c.transform().position().z + c.length * 0.5f;
        const float rear = thing->transform().position().z - back;
        if (!k.stops) {
            EXPECT_GT(front, 5.0f) << "drove on past it";
            continue;
        }
        EXPECT_EQ(c.currentSpeed(), 0.0f);
        EXPECT_LT(front, rear) << "stopped short of it";
        EXPECT_GT(front, rear - c.lookAhead - 0.5f) << "and not far short";
        EXPECT_EQ(c.blockedBy(), thing);
        const float stoppedAt = c.transform().position().z;
        s.seconds(3);
        EXPECT_FLOAT_EQ(c.transform().position().z, stoppedAt) << "it waits";
        thing->setActive(false);
        s.seconds(3);
        EXPECT_GT(c.transform().position().z, stoppedAt + 5.0f) << "and moves off once it has gone";
        EXPECT_EQ(c.blockedBy(), nullptr);
    }
}

TEST(Traffic, CarsWaitingOnEachOtherInARingEdgeOnButNeverPastAPerson) {
    // Two cars nose to nose on one line: each waits for the other.
    {
        Streets s;
        s.lane({0, 0, -60}, {0, 0, 60});
        s.lane({0, 0, 60}, {0, 0, -60});
        TrafficCar& a = s.car("A", 0, 56.0f);  // at z = -4, going north
        TrafficCar& b = s.car("B", 1, 56.0f);  // at z = +4, going south
        s.seconds(2);
        EXPECT_EQ(a.currentSpeed(), 0.0f);
        EXPECT_EQ(b.currentSpeed(), 0.0f);
        s.seconds(8);
        EXPECT_GT(a.transform().position().z, 10.0f);
        EXPECT_LT(b.transform().position().z, -10.0f);
    }
    // A queue behind a car that waits for a person waits as long as the person stands there.
    {
        Streets s;
        s.lane({0, 0, -60}, {0, 0, 200});
        TrafficCar& behind = s.car("Behind", 0, 10.0f);
        TrafficCar& front = s.car("Front", 0, 30.0f);
        GameObject& walker = s.engine.createObject("Walker");
        walker.transform().setPosition({0, 0, 0});
        CharacterController& cc = walker.addComponent<CharacterController>();
        cc.center = Vec3(0, 0.9f, 0);
        cc.height = 1.8f;
        s.seconds(15);
        EXPECT_EQ(front.currentSpeed(), 0.0f);
        EXPECT_EQ(behind.currentSpeed(), 0.0f);
        EXPECT_LT(behind.transform().position().z + 1.9f, front.transform().position().z - 1.9f) << "no car drove through another";
        EXPECT_EQ(behind.blockedBy(), &front.gameObject());
    }
}

// A plain body carrying a RocketColisionChecker thrown at a car of a real level's traffic: the car
// goes, a wreck and an explosion come in its place; the rest of the traffic drives on.
TEST(Traffic, ABodyCarryingTheImpactCheckerWrecksTheTrafficCarItStrikes) {
    tgtest::MissionScene m("Mission1", {{"Level", 3}});
    m.frames(2);
    StreetLife& streets = m.the<StreetLife>();
    ASSERT_GE(streets.cars().size(), 2u);
    GameObject& car = *streets.cars()[0];
    GameObject& other = *streets.cars()[1];
    EXPECT_EQ(car.tag, "TrafficCar");
    RocketColisionChecker& handler = m.the<RocketColisionChecker>();

    GameObject& ball = m.engine.createObject("Ball");
    const Vec3 side = car.transform().right();
    ball.transform().setPosition(car.transform().position() + side * 4.0f + Vec3(0, 0.8f, 0));
    Rigidbody& rb = ball.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.velocity = -side * 25.0f;
    ball.addComponent<SphereCollider>().radius = 0.3f;
    RocketColisionChecker& checker = ball.addComponent<RocketColisionChecker>();
    checker.bulletCarExplosion = handler.bulletCarExplosion;
    checker.dummyCar = handler.dummyCar;
    const Vec3 where = car.transform().position();
    m.seconds(0.5);

    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(other.activeSelf());
    int wrecks = 0, booms = 0;
    m.engine.forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.name == "CarWreck" && glm::distance(o.transform().position(), where) < 8.0f) ++wrecks;
        if (o.name == "CarExplosion") ++booms;
    }, false);
    EXPECT_EQ(wrecks, 1);
    EXPECT_EQ(booms, 1);
}

}  // namespace
