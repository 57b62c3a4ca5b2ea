// People on the pavements: a walker keeps to the paths and never turns straight back but at a
// dead end, runs from a shot or a blast within hearing and calms down after a while, freezes when
// struck and stops for good once dead; in a real level every shot fired is heard, and an attacker
// goes for its victim with its hand.
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Models.h"
#include "game/characters/Gun.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/RocketColisionChecker.h"
#include "game/traffic/Civilian.h"
#include "game/traffic/CivilianAttacker.h"
#include "game/traffic/StreetLife.h"
#include "game/traffic/WalkPaths.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

// A ring of pavement, 10 m a side, with a spur off one corner that ends.
struct Pavement {
    Engine engine;
    PhysicsSystem& physics = engine.add<PhysicsSystem>();
    WalkPaths& paths = engine.createObject("Town").addComponent<WalkPaths>();
    Pavement() {
        tgtest::registerAll();
        Log::setConsole(false);
        paths.nodes = {{{0, 0, 0}, {1, 3}},  {{10, 0, 0}, {0, 2, 4}}, {{10, 0, 10}, {1, 3}},
                       {{0, 0, 10}, {2, 0}}, {{20, 0, 0}, {1}}};
    }
    ~Pavement() { Log::setConsole(true); }
    Civilian& person(int node, std::uint64_t seed = 3) {
        GameObject& o = engine.createObject("Person");
        o.addComponent<CivilainHealthManager>();
        Civilian& c = o.addComponent<Civilian>();
        c.placeAt(paths, node, seed);
        return c;
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine.frame(1.0 / 60);
    }
};

float offPaths(const WalkPaths& w, const Vec3& p) {
    float best = 1e9f;
    for (const WalkNode& n : w.nodes)
        for (int l : n.links) {
            const Vec3 a = n.position, b = w.nodes[static_cast<std::size_t>(l)].position;
            const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
            best = std::min(best, glm::distance(p, a + (b - a) * t));
        }
    return best;
}

TEST(Civilians, AWalkerKeepsToThePathsAndTurnsBackOnlyAtADeadEnd) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Pavement p;
        Civilian& c = p.person(0, seed);
        std::vector<int> visits;
        for (int f = 0; f < 60 * 90; ++f) {
            p.engine.frame(1.0 / 60);
            ASSERT_LT(offPaths(p.paths, c.transform().position()), 0.01f) << "frame " << f;
            if (visits.empty() || visits.back() != c.heading()) visits.push_back(c.heading());
        }
        ASSERT_GE(visits.size(), 6u) << "walked on, node after node";
        for (std::size_t i = 2; i < visits.size(); ++i)
            if (visits[i] == visits[i - 2]) EXPECT_EQ(visits[i - 1], 4) << "turned back at " << visits[i - 1] << ", which goes on";
        EXPECT_FLOAT_EQ(c.pace(), c.walkSpeed);
    }
}

TEST(Civilians, AShotWithinHearingSendsThemRunningAwayUntilTheyCalmDown) {
    struct Case {
        const char* name;
        Vec3 shot;
        bool runs;
    };
    for (Case k : {Case{"a shot beside them", {3, 0, 3}, true}, Case{"a shot across the road", {5, 0, -20}, true},
                   Case{"a shot out of hearing", {5, 0, -40}, false}}) {
        SCOPED_TRACE(k.name);
        Pavement p;
        Civilian& c = p.person(0);
        p.seconds(1.0);
        const float before = glm::distance(c.transform().position(), k.shot);
        c.alarm(k.shot);
        EXPECT_EQ(c.fleeing(), k.runs);
        if (!k.runs) continue;
        p.seconds(2.0);
        EXPECT_FLOAT_EQ(c.pace(), c.runSpeed);
        // Each node it makes for is the furthest of its ways from the shot, so it gets away.
        EXPECT_GT(glm::distance(c.transform().position(), k.shot), before + 4.0f);
        p.seconds(c.fleeTime - 2.0);
        EXPECT_FALSE(c.fleeing());
        EXPECT_FLOAT_EQ(c.pace(), c.walkSpeed);
    }
}

TEST(Civilians, StruckTheyFreezeAndDeadTheyStopForGood) {
    Pavement p;
    Civilian& c = p.person(0);
    p.seconds(1.0);
    CivilainHealthManager& h = *c.getComponent<CivilainHealthManager>();
    h.health = 15.0f;  // one blow taken
    const Vec3 at = c.transform().position();
    p.seconds(2.0);
    EXPECT_EQ(c.transform().position(), at);
    h.dead = true;
    c.alarm({1, 0, 1});
    EXPECT_FALSE(c.fleeing());
    p.seconds(2.0);
    EXPECT_EQ(c.transform().position(), at);
    EXPECT_EQ(c.dumpText(), "dead pace 0.00");
}

// In a level: every shot fired and every blast is heard by the people near it, not by those far off.
// The animator's "Speed" is the walker's pace, also once the animator plays another controller
// (with "Speed" in another place) or a new animator takes over.
TEST(Civilians, TheirAnimatorsSpeedIsTheirPace) {
    const std::string before = Models::contentDir();
    Models::setContentDir(TOWNGUARD_TEST_FIXTURES);
    AnimatorController::clearCache();
    {
        Pavement p;
        Civilian& c = p.person(0);
        Animator* a = &c.gameObject().addComponent<Animator>();
        a->controller = "Arm";  // "Speed" second
        CivilainHealthManager& h = *c.getComponent<CivilainHealthManager>();
        const struct {
            const char* what;
            std::function<void()> make;
            float speed;
        } steps[] = {
            {"walking", [] {}, c.walkSpeed},
            {"running", [&] { c.alarm(c.transform().position()); }, c.runSpeed},
            {"another controller", [&] { a->controller = "Walker"; }, c.runSpeed},  // "Speed" first
            {"a new animator",
             [&] {
                 p.engine.destroy(*a);
                 p.seconds(0.1);
                 a = &c.gameObject().addComponent<Animator>();
                 a->controller = "Arm";
             },
             c.runSpeed},
            {"struck", [&] { h.health = 15.0f; }, 0.0f},
            {"healed", [&] { h.health = h.maxHealth(); }, c.runSpeed},
            {"dead", [&] { h.dead = true; }, 0.0f},
        };
        for (const auto& s : steps) {
            s.make();
            p.seconds(0.25);
            EXPECT_FLOAT_EQ(a->getFloat("Speed"), s.speed) << s.what;
        }
        // An animator with nothing to play says so once, and so does the next one in its place.
        int told = 0;
        const int listening = Log::addListener([&](const LogRecord& r) {
            told += r.message.find("has no controller, so no parameter \"Speed\"") != std::string::npos;
        });
        for (int i = 1; i <= 2; ++i) {
            p.engine.destroy(*a);
            p.seconds(0.1);
            a = &c.gameObject().addComponent<Animator>();
            p.seconds(0.25);
            EXPECT_EQ(told, i) << "animator " << i;
        }
        Log::removeListener(listening);
    }
    Models::setContentDir(before);
    AnimatorController::clearCache();
}

TEST(Civilians, TheLevelsPeopleHearEveryShotAndBlastNearThem) {
    for (bool blast : {false, true}) {
        SCOPED_TRACE(blast ? "a blast" : "a shot");
        tgtest::MissionScene m("Mission1", {{"Level", 0}});
        m.frames(2);
        StreetLife& streets = m.the<StreetLife>();
        ASSERT_GE(streets.people().size(), 4u);
        GameObject& near = *streets.people()[0];
        const Vec3 at = near.transform().position() + Vec3(4, 1, 0);
        if (blast) {
            GameObject& boom = m.engine.spawn(*m.the<RocketColisionChecker>().bulletCarExplosion, at, Quat(1, 0, 0, 0));
            boom.setActive(true);
        } else {
            GameObject& o = m.engine.createObject("Pistol");
            o.transform().setPosition(at);
            Gun& gun = o.addComponent<Gun>();
            m.frames(1);
            ASSERT_TRUE(gun.fire(at + Vec3(0, 0, 10), false));
        }
        m.frames(2);
        for (const Ref<GameObject>& p : streets.people()) {
            Civilian& c = *p->getComponent<Civilian>();
            EXPECT_EQ(c.fleeing(), glm::distance(p->transform().position(), at) <= c.hearing) << p->name;
        }
        EXPECT_TRUE(near.getComponent<Civilian>()->fleeing());
    }
}

// Each shot is heard where it was fired and nowhere else, whatever happens to the guns between
// shots: put away and drawn again, moved later in the scene, destroyed, or new. Each gun fires
// beside a person of its own who alone can hear it, and a heard shot keeps its hearer running
// for that frame only.
TEST(Civilians, EachShotIsHeardWhereItWasFiredWhateverBecomesOfTheGuns) {
    tgtest::MissionScene m("Mission1", {{"Level", 0}});
    m.frames(2);
    StreetLife& streets = m.the<StreetLife>();
    ASSERT_GE(streets.people().size(), 3u);
    std::vector<Civilian*> people;
    for (int i = 0; i < 3; ++i) {
        Civilian& c = *streets.people()[static_cast<std::size_t>(i)]->getComponent<Civilian>();
        c.hearing = 2.0f;
        c.fleeTime = 1.5f / 60.0f;
        people.push_back(&c);
    }
    for (std::size_t i = 0; i < people.size(); ++i)
        for (std::size_t j = i + 1; j < people.size(); ++j)
            ASSERT_GT(glm::distance(people[i]->transform().position(), people[j]->transform().position()), 10.0f);
    std::vector<Gun*> guns;
    auto newGun = [&] {
        GameObject& o = m.engine.createObject("Gun " + std::to_string(guns.size()));
        Gun& g = o.addComponent<Gun>();
        g.Clip = 100;
        guns.push_back(&g);
    };
    for (int i = 0; i < 3; ++i) newGun();
    GameObject& later = m.engine.createObject("Later");
    m.frames(30);

    struct Step {
        const char* what;
        std::function<void()> before;
        std::vector<std::pair<int, int>> shots;  // gun, the person it fires beside
    };
    const Step steps[] = {
        {"the second gun fires", [] {}, {{1, 1}}},
        {"the first is put away, the third fires", [&] { guns[0]->gameObject().setActive(false); }, {{2, 2}}},
        {"the first is drawn again and fires", [&] { guns[0]->gameObject().setActive(true); }, {{0, 0}}},
        {"the first moves after the others in the scene; it and the second fire",
         [&] { guns[0]->gameObject().setParent(&later); }, {{0, 0}, {1, 1}}},
        {"nobody fires", [] {}, {}},
        {"the second is destroyed, the third fires", [&] { m.engine.destroyNow(guns[1]->gameObject()); }, {{2, 2}}},
        {"a new gun, seen a frame before it fires", [&] { newGun(); m.frames(1); }, {{3, 1}}},
        {"all that are left fire", [] {}, {{0, 0}, {2, 2}, {3, 1}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        std::vector<bool> hears(people.size(), false);
        for (auto [gun, person] : step.shots) {
            const Vec3 at = people[static_cast<std::size_t>(person)]->transform().position() + Vec3(0.5f, 1.0f, 0.0f);
            guns[static_cast<std::size_t>(gun)]->transform().setPosition(at);
            ASSERT_TRUE(guns[static_cast<std::size_t>(gun)]->fire(at + Vec3(0, 0, 10), false));
            hears[static_cast<std::size_t>(person)] = true;
        }
        m.frames(1);
        for (std::size_t p = 0; p < people.size(); ++p) EXPECT_EQ(people[p]->fleeing(), hears[p]) << "person " << p;
        m.frames(30);  // the guns are ready again and nobody runs
        for (Civilian* c : people) EXPECT_FALSE(c->fleeing());
    }
}

// Level 3 of each mission has an attacker: unarmed, and counted for no step, it sets off once the
// level is under way and strikes the person it goes for with its hand until they die.
TEST(Civilians, ALevelsAttackerGoesForItsVictimWithItsHandOnceTheLevelIsUnderWay) {
    for (const char* scene : {"Mission1", "Mission2"}) {
        SCOPED_TRACE(scene);
        tgtest::MissionScene m(scene, {{"Level", 3}, {"M1UnlockedLevel", 3}, {"M2UnlockedLevel", 3}});
        m.frames(2);
        StreetLife& streets = m.the<StreetLife>();
        ASSERT_EQ(streets.attackers().size(), 1u);
        GameObject& attacker = *streets.attackers()[0];
        EXPECT_EQ(attacker.tag, "activeEnemy");
        EXPECT_FALSE(attacker.activeInHierarchy()) << "waits for the level to start";
        CivilianAttacker& a = *attacker.getComponent<CivilianAttacker>();
        ASSERT_NE(a.Hand.get(), nullptr);
        EXPECT_EQ(a.Hand->tag, "Hand");
        int guns = 0;
        std::vector<GameObject*> open{&attacker};
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            if (Gun* g = o->getComponent<Gun>()) {
                ++guns;
                EXPECT_TRUE(g->empty()) << "its guns are empty";
            }
            for (GameObject* c : o->children()) open.push_back(c);
        }
        EXPECT_GE(guns, 1);
        m.the<ObjectiveHandler>().Play();
        m.seconds(1.0);
        EXPECT_TRUE(attacker.activeInHierarchy());
        ASSERT_NE(a.target(), nullptr);
        CivilainHealthManager& victim = *a.target()->getComponent<CivilainHealthManager>();
        for (int i = 0; i < 60 * 30 && !victim.dead; ++i) m.frames(1);
        EXPECT_TRUE(victim.dead);
        EXPECT_EQ(a.strikes(), 4) << "20 health, 5 a blow";
        EXPECT_LE(victim.health, 0.0f);
    }
}

}  // namespace
