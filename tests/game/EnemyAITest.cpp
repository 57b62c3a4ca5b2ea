// Enemy soldiers' brains in a small skirmish: noticing the soldier by proximity or by sight in
// their field of view, the 20-unit sight limit, hits alerting friends each within its own distance,
// the reaction delay, the aim that lags and fires only once it has caught up, the fighting
// distance and its hysteresis, the weapon slot held, and the patrol legs while unaware.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/PlayerController.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

constexpr double Dt = 1.0 / 60.0;

struct Enemy {
    std::string name;
    Vec3 at{0.0f};
    float yaw = 0.0f;  // 0 faces +z
    std::string ai;    // extra AIController fields, JSON
};

std::string vec(const Vec3& v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

// A soldier (with the player's controls, no guns) and the enemies given, on open ground.
struct Skirmish {
    Engine engine;
    InputSystem& input = engine.add<InputSystem>(engine, tgtest::contentBindings());
    TemplateLibrary templates{engine, ""};

    Skirmish(const Vec3& soldierAt, const std::vector<Enemy>& enemies) {
        tgtest::registerAll();
        Log::setConsole(false);
        std::string objects = R"({"name": "Soldier", "tag": "Player", "transform": {"position": )" + vec(soldierAt) +
                              R"(}, "components": [{"type": "CharacterMotor"}, {"type": "CharacterHealth"},
                                 {"type": "PlayerController"}]})";
        for (const Enemy& e : enemies) {
            objects += R"(, {"name": ")" + e.name + R"(", "tag": "Enemy", "transform": {"position": )" + vec(e.at) +
                       R"(, "rotation": [0, )" + std::to_string(e.yaw) + R"(, 0]}, "components": [
                  {"type": "CharacterMotor", "Weapons": [null, {"ref": ")" + e.name +
                       R"(/Gun", "component": "Gun"}], "TurnSpeed": 0},
                  {"type": "CharacterHealth"},
                  {"type": "AIController", "weapon": 1, "Look": true, "Fire": true)" +
                       (e.ai.empty() ? "" : ", " + e.ai) + R"(}],
                "children": [{"name": "Gun", "transform": {"position": [0, 1.3, 0.4]},
                  "components": [{"type": "Gun", "FireRate": 1000, "ClipSize": 100000, "Damage": 0}]}]})";
        }
        ParseResult parsed = parseJson("{\"objects\": [" + objects + "]}");
        if (!parsed.value) throw std::runtime_error(parsed.error);
        std::vector<std::string> errors;
        engine.requestSceneChange("Skirmish", -1, "skirmish.json", [&](Engine& e, Scene&) {
            return SceneFile::build(e, templates, *parsed.value, "skirmish.json", errors);
        });
        if (!engine.applyPendingSceneChange()) throw std::runtime_error(errors.empty() ? "refused" : errors[0]);
    }
    ~Skirmish() { Log::setConsole(true); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(Dt);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / Dt))); }
    AIController& ai(const std::string& name) { return *engine.find(name)->getComponent<AIController>(); }
    CharacterMotor& motor(const std::string& name) { return *engine.find(name)->getComponent<CharacterMotor>(); }
    GameObject& soldier() { return *engine.find("Soldier"); }
    int shots(const std::string& name) { return motor(name).Weapons.at(1)->shotsFired(); }
    void press(KeyCode k) {
        input.queueKey(k, true);
        frames(1);
        input.queueKey(k, false);
        frames(1);
    }
};

TEST(EnemyAI, NoticingTheSoldierCloseByOrInSight) {
    struct Case {
        const char* what;
        Vec3 soldier;
        bool crouching;
        bool noticed;
    };
    // The enemy stands at the origin facing +z, with its 160-degree cone and notice distance 6.
    const Case cases[] = {
        {"standing 5 behind", {0, 0, -5}, false, true},
        {"crouching 5 behind", {0, 0, -5}, true, false},
        {"crouching 5 ahead", {0, 0, 5}, true, true},
        {"crouching 5 to the side, inside the cone", {5, 0, 0.9f}, true, true},
        {"crouching 5 to the side, outside the cone", {5, 0, -0.9f}, true, false},
        {"standing 19 ahead", {0, 0, 19}, false, true},
        {"standing 21 ahead", {0, 0, 21}, false, false},
        {"standing 7 behind", {0, 0, -7}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The soldier takes his stance far off, then steps into place.
        Skirmish s({0, 0, 500}, {{"Guard", {0, 0, 0}, 0.0f, ""}});
        if (c.crouching) s.press(KeyCode::C);
        s.frames(1);
        s.soldier().transform().setPosition(c.soldier);
        ASSERT_EQ(s.motor("Soldier").isCrouching(), c.crouching);
        s.seconds(2.0);
        EXPECT_EQ(s.ai("Guard").isAware(), c.noticed);
    }
}

TEST(EnemyAI, AwarenessWaitsOutTheReactionTimeAndIsNeverLost) {
    Skirmish s({0, 0, 5}, {{"Guard", {0, 0, 0}, 0.0f, R"("ReactionTime": 0.5)"}});
    s.frames(1);  // the guard sees him
    AIController& ai = s.ai("Guard");
    EXPECT_TRUE(ai.isGettingAware());
    EXPECT_FALSE(ai.isAware());
    const int firstShots = s.shots("Guard");
    // Seen on a later frame of the delay, so it already fights while the delay runs out.
    s.frames(1);
    EXPECT_TRUE(ai.isAware());
    s.seconds(1.0);
    EXPECT_FALSE(ai.isGettingAware());
    EXPECT_GT(s.shots("Guard"), firstShots);
    // Far away and out of view, it still knows.
    s.soldier().transform().setPosition(Vec3(0, 0, -60));
    s.seconds(1.0);
    EXPECT_TRUE(ai.isAware());
}

TEST(EnemyAI, ASoldierBeyondSightIsFoundOnlyByAHitOrAHitFriendCloseEnough) {
    // The soldier is 21 ahead of everyone. Alpha is hit; Bravo stands 10 from Alpha (12 is its
    // distance), Charlie 10 from Alpha with a distance of 8, Delta 13 from Alpha.
    Skirmish s({0, 0, 21},
               {{"Alpha", {0, 0, 0}, 0.0f, ""},
                {"Bravo", {10, 0, 0}, 0.0f, ""},
                {"Charlie", {-10, 0, 0}, 0.0f, R"("FriendHurtDistance": 8)"},
                {"Delta", {0, 0, -13}, 0.0f, ""}});
    s.seconds(2.0);
    for (const char* n : {"Alpha", "Bravo", "Charlie", "Delta"}) EXPECT_FALSE(s.ai(n).isAware()) << n;
    s.engine.sendMessage(*s.engine.find("Alpha"), "OnHit", std::any(0));
    EXPECT_TRUE(s.ai("Alpha").isAware());
    EXPECT_TRUE(s.ai("Bravo").isAware());
    EXPECT_FALSE(s.ai("Charlie").isAware());
    EXPECT_FALSE(s.ai("Delta").isAware());
    // A second hit on an aware enemy alerts no one new.
    s.engine.find("Charlie")->transform().setPosition(Vec3(-5, 0, 0));
    s.engine.sendMessage(*s.engine.find("Alpha"), "OnHit", std::any(0));
    EXPECT_FALSE(s.ai("Charlie").isAware());
}

TEST(EnemyAI, FiresOnlyWhileTheSmoothedAimIsWithinHalfAUnitOfTheLastSample) {
    Skirmish s({0, 0, 8}, {{"Guard", {0, 0, 0}, 0.0f, R"("ReactionTime": 0.3, "MinStandDistance": 1, "MaxStandDistance": 100)"}});
    AIController& ai = s.ai("Guard");
    int checked = 0, firedFrames = 0, heldFrames = 0;
    for (int f = 0; f < 240; ++f) {
        // The soldier jumps sideways every second: the aim has to catch up each time.
        if (f % 60 == 30)
            s.soldier().transform().setPosition(Vec3((f / 60) % 2 ? -4.0f : 4.0f, 0, 8));
        const int before = s.shots("Guard");
        s.frames(1);
        if (!ai.isAware()) continue;
        const bool fired = s.shots("Guard") > before;
        const bool caughtUp = glm::distance(ai.sampledTarget(), ai.aimPoint()) < 0.5f;
        EXPECT_EQ(fired, caughtUp) << "frame " << f;
        ++checked;
        (fired ? firedFrames : heldFrames)++;
    }
    EXPECT_GT(checked, 200);
    EXPECT_GT(firedFrames, 0);
    EXPECT_GT(heldFrames, 0) << "the aim never lagged behind a sample";
}

TEST(EnemyAI, NineUnitsAwayAtTheDefaultsRaisesTheLowerEdgeToThirteenAndRetreatsAtFullSpeed) {
    Skirmish s({0, 0, 9}, {{"Guard", {0, 0, 0}, 0.0f, ""}});
    AIController& ai = s.ai("Guard");
    s.frames(2);  // detected; the reaction delay starts
    for (int i = 0; i < 60 && !ai.isAware(); ++i) s.frames(1);
    ASSERT_TRUE(ai.isAware());
    EXPECT_FLOAT_EQ(ai.minDistance(), 13.0f);
    EXPECT_TRUE(ai.hysteresisRaised());
    CharacterMotor& m = s.motor("Guard");
    const Vec3 mv = m.movement();
    EXPECT_NEAR(glm::length(mv), 1.0f, 1e-4f) << "full speed";
    EXPECT_LT(mv.z, -0.99f) << "straight away from the soldier";
    // It backs off until it is out past the lower edge's band; the edge then comes back in.
    const float start = s.engine.find("Guard")->transform().position().z;
    s.seconds(1.0);
    EXPECT_LT(s.engine.find("Guard")->transform().position().z, start - 1.0f);
}

TEST(EnemyAI, TheFightingDistanceBands) {
    // With the hysteresis kept out of the way (a lower edge far below zero), each distance gets
    // its movement.
    struct Case {
        float dist;
        float magnitude;
        float towards;  // +1 towards the soldier, -1 away, 0 no new input
    };
    const Case cases[] = {{30, 1.0f, 1}, {12, 0.5f, 1}, {8, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dist);
        Skirmish s({0, 0, c.dist}, {{"Guard", {0, 0, 0}, 0.0f, R"("MinStandDistance": -6, "SightDistance": 40)"}});
        s.engine.sendMessage(*s.engine.find("Guard"), "OnHit", std::any(0));
        s.seconds(0.5);
        const Vec3 mv = s.motor("Guard").movement();
        EXPECT_NEAR(glm::length(mv), c.magnitude, 1e-4f);
        if (c.towards != 0) EXPECT_NEAR(mv.z * c.towards, c.magnitude, 1e-3f);
    }
}

TEST(EnemyAI, HoldsItsWeaponWhileAwareAndHolstersWhilePatrolling) {
    Skirmish s({0, 0, 60}, {{"Guard", {0, 0, 0}, 0.0f, R"("weapon": 1)"}});
    CharacterMotor& m = s.motor("Guard");
    m.inputWeapon(1);
    s.frames(2);
    EXPECT_EQ(m.weaponSlot(), 0) << "holstered while unaware";
    s.engine.sendMessage(*s.engine.find("Guard"), "OnHit", std::any(0));
    s.frames(2);
    EXPECT_EQ(m.weaponSlot(), 1);
    EXPECT_TRUE(s.engine.find("Guard/Gun")->activeInHierarchy());
}

TEST(EnemyAI, PatrolLegsAlternateAlongTheXAxisLookingAtTheOtherPoint) {
    Skirmish s({0, 0, 80}, {});
    // Built by hand: a guard with two patrol points of its own and legs of one second.
    std::vector<std::string> errors;
    ParseResult parsed = parseJson(R"({"objects": [
      {"name": "Soldier", "tag": "Player", "transform": {"position": [0, 0, 80]},
       "components": [{"type": "CharacterMotor"}, {"type": "PlayerController"}]},
      {"name": "Guard", "tag": "Enemy", "transform": {"position": [0, 0, 0]},
       "components": [{"type": "CharacterMotor", "TurnSpeed": 0}, {"type": "AIController", "pathdictance": 1,
         "targetobj": {"ref": "Guard/Points/West"}, "back": {"ref": "Guard/Points/East"}}],
       "children": [{"name": "Points", "children": [
         {"name": "West", "transform": {"position": [-5, 1, 0]}},
         {"name": "East", "transform": {"position": [5, 1, 0]}}]}]}]})");
    ASSERT_TRUE(parsed.value);
    s.engine.requestSceneChange("Patrol", -1, "patrol.json", [&](Engine& e, Scene&) {
        return SceneFile::build(e, s.templates, *parsed.value, "patrol.json", errors);
    });
    ASSERT_TRUE(s.engine.applyPendingSceneChange()) << (errors.empty() ? "" : errors[0]);
    AIController& ai = s.ai("Guard");
    CharacterMotor& m = s.motor("Guard");
    GameObject& guard = *s.engine.find("Guard");
    s.frames(3);
    EXPECT_TRUE(ai.walkLeg());
    EXPECT_NEAR(m.movement().x, 0.5f, 1e-4f);
    EXPECT_NEAR(m.lookTarget().x, 5.0f, 1e-3f);  // looking at the east point as it walks east
    const float x0 = guard.transform().position().x;
    s.seconds(1.0);
    EXPECT_TRUE(ai.returnLeg());
    EXPECT_NEAR(m.movement().x, -0.5f, 1e-4f);
    EXPECT_NEAR(m.lookTarget().x, -5.0f, 1e-3f);
    // The points stayed where they were put while the guard walked.
    EXPECT_GT(guard.transform().position().x, x0 + 1.0f);
    s.seconds(1.0);
    EXPECT_TRUE(ai.walkLeg());
    EXPECT_NEAR(m.lookTarget().x, 5.0f, 1e-3f);
    // Once aware, the chain of legs is broken.
    s.engine.sendMessage(guard, "OnHit", std::any(0));
    s.seconds(2.5);
    EXPECT_NE(m.movement().x, 0.5f);
    EXPECT_EQ(ai.walkLeg() + ai.returnLeg(), 1);
}

TEST(EnemyAI, NothingIsDoneOnceEitherSideIsDead) {
    Skirmish s({0, 0, 3}, {{"Guard", {0, 0, 0}, 0.0f, ""}});
    s.seconds(1.0);
    ASSERT_TRUE(s.ai("Guard").isAware());
    s.engine.sendMessage(s.soldier(), "OnDead");
    const int shots = s.shots("Guard");
    s.seconds(1.0);
    EXPECT_EQ(s.shots("Guard"), shots);
}

// An aware enemy fights the soldier in play: none while he is switched off, again once he is
// back, aiming wherever he now stands.
TEST(EnemyAI, FightsTheSoldierOnlyWhileHeIsInPlayAndAimsWhereHeStands) {
    Skirmish s({0, 0, 8}, {{"Guard", {0, 0, 0}, 0.0f, ""}});
    s.seconds(1.0);
    ASSERT_TRUE(s.ai("Guard").isAware());
    GameObject& soldier = s.soldier();  // found by name only while active
    const struct {
        const char* what;
        bool inPlay;
        Vec3 at;
        bool fires;
    } steps[] = {
        {"in play", true, {0, 0, 8}, true},
        {"switched off", false, {0, 0, 8}, false},
        {"back on where he was", true, {0, 0, 8}, true},
        {"back on four metres to the side", true, {4, 0, 8}, true},
        {"off again", false, {4, 0, 8}, false},
        {"on again on the other side", true, {-4, 0, 8}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        soldier.setActive(step.inPlay);
        soldier.transform().setPosition(step.at);
        s.frames(1);
        const int before = s.shots("Guard");
        s.seconds(1.0);
        EXPECT_EQ(s.shots("Guard") > before, step.fires);
        if (step.inPlay) {
            // The aim follows within the half unit it fires at.
            const Vec3 aim = s.ai("Guard").aimPoint();
            EXPECT_LE(glm::distance(Vec2(aim.x, aim.z), Vec2(step.at.x, step.at.z)), 0.5f);
        }
    }
}

// Another soldier taking over (the first one gone from play) is the one fought, by his own
// motor: none while he is down, as soon as he is up.
TEST(EnemyAI, FightsTheSoldierWhoTookOverByHisOwnMotor) {
    Skirmish s({0, 0, 8}, {{"Guard", {0, 0, 0}, 0.0f, ""}});
    s.seconds(1.0);
    ASSERT_TRUE(s.ai("Guard").isAware());
    s.soldier().setActive(false);
    GameObject& next = s.engine.createObject("NextSoldier");
    next.transform().setPosition({3, 0, 8});
    CharacterMotor& motor = next.addComponent<CharacterMotor>();
    next.addComponent<CharacterHealth>();
    next.addComponent<PlayerController>();
    motor.IsAlive = false;
    s.frames(1);
    int before = s.shots("Guard");
    s.seconds(1.0);
    EXPECT_EQ(s.shots("Guard"), before) << "he is down";
    motor.IsAlive = true;
    s.frames(1);
    before = s.shots("Guard");
    s.seconds(1.0);
    EXPECT_GT(s.shots("Guard"), before) << "he is up";
    const Vec3 aim = s.ai("Guard").aimPoint();
    EXPECT_LE(glm::distance(Vec2(aim.x, aim.z), Vec2(3.0f, 8.0f)), 0.5f);
}

}  // namespace
