// Rockets as a player sees them on a range (tests/fixtures/scenes/RocketRange.json): one fired at
// a wall goes off there once, hurting what has health within its blast less the further it
// stands and nothing beyond, throwing loose bodies about; one that strikes a traffic car leaves a
// wreck; one that meets nothing goes off at the end of its flight; the launcher fires the
// template its kind names, never into the one who holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/Gun.h"
#include "game/characters/Rocket.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

struct RocketRange {
    MissionScene m{std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/RocketRange.json"};
    RocketRange() { m.frames(2); }

    Rocket& fire(const Vec3& from, const Vec3& direction) {
        std::string why;
        GameObject* proto = m.scenes->templates().get("Rocket", why);
        if (!proto) throw std::runtime_error(why);
        GameObject& r = m.engine.spawn(*proto, from, lookRotation(direction));
        Rocket* rocket = r.getComponent<Rocket>();
        rocket->launch(direction, 0.0f, 0.0f, {});
        r.setActive(true);
        return *rocket;
    }
    int count(const std::string& name) {
        int n = 0;
        m.engine.forEachObject([&](GameObject& o) { n += o.name == name && o.activeInHierarchy(); }, false);
        return n;
    }
    GameObject* first(const std::string& name) {
        GameObject* found = nullptr;
        m.engine.forEachObject([&](GameObject& o) {
            if (!found && o.name == name && o.activeInHierarchy()) found = &o;
        }, false);
        return found;
    }
    float health(const std::string& name) { return m.object(name).getComponent<CharacterHealth>()->Health; }
};

TEST(Rocket, FiredAtAWallItGoesOffThereOnceAndIsGone) {
    RocketRange r;
    Ref<GameObject> rocket = r.fire({0, 1, 0}, {0, 0, 1}).gameObject().ref();
    // 35 m/s: the wall's face 19.8 m away is reached in a little over half a second.
    r.m.seconds(0.5);
    ASSERT_TRUE(rocket) << "still flying before it gets there";
    EXPECT_EQ(r.count("CarExplosion"), 0);
    EXPECT_NEAR(rocket->transform().position().z, 35.0f * 0.5f, 0.7f);
    r.m.seconds(0.2);
    EXPECT_FALSE(rocket) << "gone once it went off";
    ASSERT_EQ(r.count("CarExplosion"), 1);
    const Vec3 blast = r.first("CarExplosion")->transform().position();
    EXPECT_NEAR(blast.z, 19.8f, 0.05f) << "on the wall's face, not in it or past it";
    EXPECT_NEAR(blast.y, 1.0f, 1e-3f);
    r.m.seconds(1.0);
    EXPECT_LE(r.count("CarExplosion"), 1) << "one blast, never a second";
}

TEST(Rocket, TheBlastHurtsWhatHasHealthWithinItsRadiusLessTheFurtherItStands) {
    RocketRange r;
    const Vec3 crateBefore = r.m.object("Crate").transform().position();
    r.fire({0, 1, 0}, {0, 0, 1});
    r.m.seconds(1.0);
    ASSERT_EQ(r.count("CarExplosion"), 1);
    // The blast is at (0, 1, 19.8); each target's middle is 0.9 m above its feet.
    struct Case {
        const char* target;
        float distance;  // from the blast to its middle
    } cases[] = {{"Close", std::hypot(1.0f, 0.1f, 0.8f)}, {"Mid", std::hypot(3.0f, 0.1f, 0.8f)}};
    float lastLoss = 1e9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const float loss = 1000.0f - r.health(c.target);
        EXPECT_NEAR(loss, 150.0f * (1.0f - c.distance / 5.0f), 0.5f);
        EXPECT_LT(loss, lastLoss) << "further is less";
        lastLoss = loss;
    }
    // Its capsule reaches into the blast, but its middle stands beyond the radius.
    EXPECT_EQ(r.health("Edge"), 1000.0f);
    EXPECT_EQ(r.health("Far"), 1000.0f);
    EXPECT_EQ(r.health("Shooter"), 100.0f);
    // The loose crate 2.3 m from it is thrown away from the wall and up.
    const Vec3 crate = r.m.object("Crate").transform().position();
    EXPECT_LT(crate.x, crateBefore.x - 0.1f);
    EXPECT_GT(r.m.object("Crate").getComponent<Rigidbody>()->velocity.y + (crate.y - crateBefore.y), 0.0f);
}

TEST(Rocket, ARocketThatStrikesATrafficCarWrecksIt) {
    // A plain body tagged "TrafficCar", and the town's own traffic car.
    for (const auto& [name, x] : {std::pair<const char*, float>{"Taxi", -20.0f}, {"Cab", -30.0f}}) {
        SCOPED_TRACE(name);
        RocketRange r;
        GameObject& car = r.m.object(name);
        ASSERT_TRUE(car.compareTag("TrafficCar"));
        r.fire({x, 1, 0}, {0, 0, 1});
        // The car's back is 8 m down the lane: struck in under a quarter of a second.
        for (int i = 0; i < 30 && car.activeSelf(); ++i) r.m.frames(1);
        EXPECT_FALSE(car.activeSelf()) << "the car is switched off";
        EXPECT_EQ(r.count("CarWreck"), 1) << "and a wreck stands in its place";
        GameObject* wreck = r.first("CarWreck");
        ASSERT_NE(wreck, nullptr);
        EXPECT_LT(glm::distance(wreck->transform().position(), car.transform().position()), 0.01f);
        EXPECT_NE(wreck->getComponent<Rigidbody>(), nullptr) << "its parts fly off";
        r.m.frames(1);
        EXPECT_EQ(r.count("CarExplosion"), 1) << "the car's explosion is the rocket's";
        r.m.seconds(3.5);
        EXPECT_EQ(r.count("CarWreck"), 0);
    }
}

TEST(Rocket, OneThatMeetsNothingGoesOffAtTheEndOfItsFlight) {
    RocketRange r;
    Rocket& rocket = r.fire({0, 1, 0}, {0, 0.5f, -1});  // up and away from the range
    const float life = rocket.Lifetime;
    const float speed = rocket.Speed;
    r.m.seconds(life - 0.1);
    EXPECT_EQ(r.count("CarExplosion"), 0);
    r.m.seconds(0.2);
    ASSERT_EQ(r.count("CarExplosion"), 1);
    const Vec3 at = r.first("CarExplosion")->transform().position();
    EXPECT_NEAR(glm::distance(at, Vec3(0, 1, 0)), speed * life, speed / 30.0f);
}

TEST(Rocket, TheLauncherFiresItsKindsRocketPastTheOneWhoHoldsIt) {
    RocketRange r;
    Gun& launcher = *r.m.object("Shooter/Launcher").getComponent<Gun>();
    ASSERT_TRUE(launcher.Projectile) << "the kind's template, found by its name";
    EXPECT_EQ(launcher.ClipSize, 1);
    // The muzzle sits inside the shooter's own capsule; he is not what the rocket strikes.
    ASSERT_TRUE(launcher.fire({0.1f, 1.0f, 19.8f}, false));
    EXPECT_FALSE(launcher.fire({0.1f, 1.0f, 19.8f}, false)) << "one round in the clip";
    r.m.frames(1);
    GameObject* flying = r.first("Rocket");
    ASSERT_NE(flying, nullptr);
    EXPECT_NEAR(flying->getComponent<Rocket>()->Damage, launcher.Damage, 1e-4f);
    r.m.seconds(1.0);
    EXPECT_EQ(r.health("Shooter"), 100.0f);
    ASSERT_EQ(r.count("CarExplosion"), 1);
    EXPECT_NEAR(r.first("CarExplosion")->transform().position().z, 19.8f, 0.05f);
    // The launcher's damage (guns.json), not the template's, was dealt.
    const float d = std::hypot(0.9f, 0.1f, 0.8f);
    EXPECT_NEAR(1000.0f - r.health("Close"), launcher.Damage * (1.0f - d / 5.0f), 3.0f);
}

TEST(Rocket, AnEnemyGivenTheLauncherByAnOverrideFiresRocketsAtTheSoldier) {
    MissionScene m(std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/RocketDuel.json");
    m.frames(1);
    Gun& gun = *m.object("Thug/Body/Hand/Pistol").getComponent<Gun>();
    CharacterHealth& soldier = *m.object("Player").getComponent<CharacterHealth>();
    // 9 m away in front of him: noticed at once, aimed at, fired upon.
    int rockets = 0;
    for (int i = 0; i < 180 && soldier.Health >= 100.0f; ++i) {
        m.frames(1);
        m.engine.forEachObject([&](GameObject& o) { rockets += o.name == "Rocket" && o.activeInHierarchy(); }, false);
    }
    // The gun takes its kind's figures when it is first drawn.
    EXPECT_TRUE(gun.Projectile);
    EXPECT_EQ(gun.ClipSize, 1);
    EXPECT_GT(rockets, 0) << "a rocket flew";
    EXPECT_LT(soldier.Health, 100.0f - 0.5f * gun.Damage) << "and struck him, or near him";
    EXPECT_EQ(m.object("Thug").getComponent<CharacterHealth>()->Health, 100.0f) << "not its shooter";
}

}  // namespace
