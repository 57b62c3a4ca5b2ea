// The thirty levels as built into the mission scenes: each statement speaks of what its steps ask,
// every objective type and every piece a level can hold occurs in each mission, and the fight gets
// harder from level to level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>

#include "engine/render/RenderComponents.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/Pickups.h"
#include "game/mission/RocketColisionChecker.h"
#include "game/mission/TimeController.h"
#include "game/mission/ZoomBargManager.h"
#include "game/traffic/StreetLife.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

constexpr int SurvivalLevel = 7;

// What a step asks of the player, read from the objects the scene gives it.
enum class Ask { Kills, Securing, Rescuing, Destroying, HoldingOut };

Ask askOf(const Objective& step) {
    if (step.type == ObjectiveTypes::Kill) {
        const bool placed = std::any_of(step.AsociatedObjects.begin(), step.AsociatedObjects.end(),
                                        [](const AssociatedObject& a) { return static_cast<bool>(a.AObject); });
        return placed ? Ask::Kills : Ask::HoldingOut;
    }
    for (const AssociatedObject& a : step.AsociatedObjects)
        if (a.AObject && a.AObject->compareTag("MissionObj")) return Ask::Destroying;
    return step.type == ObjectiveTypes::Rescue ? Ask::Rescuing : Ask::Securing;
}

// The words a statement uses for each ask: one of them must stand in it.
const std::vector<std::string>& wordsFor(Ask a) {
    static const std::map<Ask, std::vector<std::string>> words = {
        {Ask::Kills, {"clear", "take down", "take them down", "take out", "stop", "neutralise", "hunt", "break",
                      "finish"}},
        {Ask::Securing, {"secure"}},
        {Ask::Rescuing, {"rescue"}},
        {Ask::Destroying, {"destroy", "blow up"}},
        {Ask::HoldingOut, {"hold out"}}};
    return words.at(a);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The placed enemies of a level's steps (their objects, held or switched off until their step).
std::vector<GameObject*> enemiesOf(const Level& level) {
    std::vector<GameObject*> out;
    for (const Objective& step : level.All)
        for (const AssociatedObject& a : step.AsociatedObjects)
            if (a.AObject && a.AObject->getComponent<AIController>()) out.push_back(a.AObject.get());
    return out;
}

// The guards of a level: enemies under its root whose deaths do not count, but who fight all the same.
int guardsOf(Engine& engine, const Level& level) {
    int n = 0;
    for (AIController* ai : engine.findObjectsOfType<AIController>(true)) {
        if (!ai->gameObject().compareTag("activeEnemy")) continue;
        for (GameObject* o = ai->gameObject().parent(); o; o = o->parent())
            if (o == level.Levelobject.get()) {
                ++n;
                break;
            }
    }
    return n;
}

class BuiltLevels : public ::testing::TestWithParam<const char*> {};

TEST_P(BuiltLevels, EachStatementSpeaksOfWhatItsStepsAsk) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    ASSERT_EQ(oh.AllObjectives.size(), 15u);
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L) {
        const Level& level = oh.AllObjectives[L];
        const std::string statement = lower(level.MissionStatement);
        for (std::size_t S = 0; S < level.All.size(); ++S) {
            const Ask ask = askOf(level.All[S]);
            const auto& words = wordsFor(ask);
            const bool spoken = std::any_of(words.begin(), words.end(),
                                            [&](const std::string& w) { return statement.find(w) != std::string::npos; });
            EXPECT_TRUE(spoken) << "level " << L << " step " << S << " asks for \"" << words.front()
                                << "\" but the statement says: " << level.MissionStatement;
            EXPECT_EQ(ask == Ask::HoldingOut, L == SurvivalLevel) << "level " << L << " step " << S;
        }
    }
}

// What a statement must warn of beyond its steps: an attacker on the pavements fails the level
// some seconds into play unless the soldier stops him, and a barricade goes only by the gas tank
// beside it; a player told neither finds out from a failed panel or not at all.
TEST_P(BuiltLevels, EachStatementWarnsOfTheAttackersAndTheGasTanksOfItsLevel) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    const StreetLife& streets = m.the<StreetLife>();
    const RocketColisionChecker& impacts = *m.object("ImpactHandler").getComponent<RocketColisionChecker>();
    int attackerLevels = 0, tankLevels = 0;
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L) {
        const Level& level = oh.AllObjectives[L];
        const std::string statement = lower(level.MissionStatement);
        const bool attackers = L < streets.attackersPerLevel.size() && streets.attackersPerLevel[L] > 0;
        bool tank = false;
        for (const Ref<GameObject>& e : impacts.Explosives)
            for (const GameObject* o = e.get(); o && !tank; o = o->parent()) tank = o == level.Levelobject.get();
        attackerLevels += attackers;
        tankLevels += tank;
        const bool warnsOfAttacker = statement.find("passer-by") != std::string::npos ||
                                     statement.find("civilian") != std::string::npos;
        if (attackers)
            EXPECT_TRUE(warnsOfAttacker) << "level " << L << " has an attacker, but the statement says: "
                                         << level.MissionStatement;
        EXPECT_EQ(statement.find("gas tank") != std::string::npos, tank)
            << "level " << L << (tank ? " has" : " has no") << " gas tank; the statement says: " << level.MissionStatement;
    }
    EXPECT_GT(attackerLevels, 0);
    EXPECT_GT(tankLevels, 0);
}

TEST_P(BuiltLevels, EveryObjectiveTypeAndEveryPieceOfALevelOccurs) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    const RocketColisionChecker& impacts = *m.object("ImpactHandler").getComponent<RocketColisionChecker>();
    std::set<Ask> asks;
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L)
        for (const Objective& step : oh.AllObjectives[L].All) {
            const Ask a = askOf(step);
            asks.insert(a);
            if (a != Ask::Destroying) continue;
            // The impact handler knows the level's mission object, and it can be shot down.
            ASSERT_LT(L, impacts.Mission_OBJ.size());
            EXPECT_EQ(impacts.Mission_OBJ[L].get(), step.AsociatedObjects.front().AObject.get()) << "level " << L;
            EXPECT_NE(step.AsociatedObjects.front().AObject->getComponent<CharacterHealth>(), nullptr);
        }
    EXPECT_EQ(asks.size(), 5u) << "kills, securing, rescuing, destroying and holding out";

    // The survival level's one step counts every enemy its zones release, and its zones are on
    // from the start.
    const Level& survival = oh.AllObjectives[SurvivalLevel];
    ASSERT_EQ(survival.All.size(), 1u);
    int released = 0;
    for (ZoomBargManager* z : m.engine.findObjectsOfType<ZoomBargManager>(true))
        if (z->gameObject().parent() == survival.Levelobject.get()) {
            EXPECT_TRUE(z->SpawnInTimeZone);
            released += z->MaxCount;
        }
    EXPECT_EQ(released, static_cast<int>(survival.All.front().AsociatedObjects.size()));

    // Spawn zones in both modes, every kind of pick-up, guards whose deaths do not count, and
    // explosives that each take an object with them.
    bool timeZone = false, areaZone = false;
    for (ZoomBargManager* z : m.engine.findObjectsOfType<ZoomBargManager>(true)) {
        timeZone = timeZone || z->SpawnInTimeZone;
        areaZone = areaZone || !z->SpawnInTimeZone;
        EXPECT_TRUE(z->Enemy) << z->gameObject().path();
    }
    EXPECT_TRUE(timeZone);
    EXPECT_TRUE(areaZone);
    EXPECT_FALSE(m.engine.findObjectsOfType<POWERUPS>(true).empty());
    EXPECT_FALSE(m.engine.findObjectsOfType<Antidote>(true).empty());
    EXPECT_FALSE(m.engine.findObjectsOfType<skullcomplete>(true).empty());
    int guards = 0;
    for (AIController* ai : m.engine.findObjectsOfType<AIController>(true)) guards += ai->gameObject().compareTag("activeEnemy");
    EXPECT_GT(guards, 0);
    ASSERT_FALSE(impacts.Explosives.empty());
    ASSERT_EQ(impacts.Assosiated_Obj.size(), impacts.Explosives.size());
    for (std::size_t i = 0; i < impacts.Explosives.size(); ++i) {
        EXPECT_TRUE(impacts.Explosives[i]->compareTag("explosive"));
        EXPECT_NE(impacts.Explosives[i]->getComponent<CharacterHealth>(), nullptr);
        EXPECT_TRUE(impacts.Assosiated_Obj[i]) << i;
    }
}

// A checkpoint to secure and a cache to destroy each carry something drawn well above head height,
// so that a player sees where to go over the people and the cars in the street, not only on the
// mini-map.
TEST_P(BuiltLevels, EveryPlaceAStepSendsThePlayerToStandsOutAboveTheStreet) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    std::set<Ask> seen;
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L)
        for (const Objective& step : oh.AllObjectives[L].All) {
            const Ask ask = askOf(step);
            if (ask != Ask::Securing && ask != Ask::Destroying) continue;
            for (const AssociatedObject& a : step.AsociatedObjects) {
                if (!a.AObject) continue;
                GameObject& place = *a.AObject;
                const float ground = place.transform().position().y;
                bool marked = false;
                std::function<void(GameObject&)> look = [&](GameObject& o) {
                    if (o.getComponent<MeshRenderer>() && o.transform().position().y >= ground + 2.0f) marked = true;
                    for (GameObject* c : o.children()) look(*c);
                };
                look(place);
                EXPECT_TRUE(marked) << "level " << L << ": nothing marks " << place.path() << " above the street";
                seen.insert(ask);
            }
        }
    EXPECT_EQ(seen.size(), 2u) << "checkpoints and caches both checked";
}

// Whom a rescue step frees stands on its checkpoint, drawn, from the level's start, so a player who
// reads "rescue him" sees whom to reach.
TEST_P(BuiltLevels, EachRescueHasItsHostageStandingOnItsCheckpoint) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    int rescues = 0;
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L)
        for (const Objective& step : oh.AllObjectives[L].All) {
            if (askOf(step) != Ask::Rescuing) continue;
            ++rescues;
            ASSERT_FALSE(step.AsociatedObjects.empty());
            GameObject& checkpoint = *step.AsociatedObjects.front().AObject;
            GameObject* hostage = checkpoint.parent() ? checkpoint.parent()->findChild("Hostage") : nullptr;
            ASSERT_NE(hostage, nullptr) << "level " << L << ": nobody to rescue at " << checkpoint.path();
            EXPECT_TRUE(hostage->activeSelf()) << "level " << L;
            EXPECT_NE(hostage->getComponent<MeshRenderer>(), nullptr) << "level " << L;
            EXPECT_LT(glm::length(hostage->transform().position() - checkpoint.transform().position()), 1.0f)
                << "level " << L;
        }
    EXPECT_GT(rescues, 0);
}

// The survival level is won by the clock alone: even a player who kills every enemy the moment it
// appears cannot empty its zones before the time runs out, so the waves keep coming to the end.
TEST_P(BuiltLevels, TheSurvivalZonesOutlastTheClock) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    const Level& survival = oh.AllObjectives[SurvivalLevel];
    const double limit = m.the<TimeController>().timeToCompleteLevels.at(SurvivalLevel);
    int atMost = 0, zones = 0;
    for (ZoomBargManager* z : m.engine.findObjectsOfType<ZoomBargManager>(true)) {
        if (z->gameObject().parent() != survival.Levelobject.get()) continue;
        ++zones;
        ASSERT_GT(z->WaveSpawnDelay, 0.0f) << z->gameObject().path();
        ASSERT_LE(z->SpawnRateAcceleration, 0.0f) << z->gameObject().path() << ": a delay that shrinks needs another bound";
        // Wave attempts come every delay once the start delay is over; one more for the frame step.
        const int attempts = static_cast<int>(std::floor((limit - z->SpawnStartDelay) / z->WaveSpawnDelay)) + 1;
        atMost += std::min(z->MaxCount, std::max(0, attempts) * std::max(0, z->SpawnPerCycle));
    }
    ASSERT_GT(zones, 0);
    EXPECT_LT(atMost, static_cast<int>(survival.All.front().AsociatedObjects.size()))
        << "every enemy of the zones can be out and dead before the clock runs out";
}

TEST_P(BuiltLevels, TheFightGetsHarderFromLevelToLevel) {
    MissionScene m(GetParam());
    const ObjectiveHandler& oh = m.the<ObjectiveHandler>();
    const TimeController& clock = m.the<TimeController>();
    float lastHealth = 0.0f, lastDamage = 0.0f, lastWeight = 0.0f;
    int lastLimit = 0, lastFighting = 0;
    std::vector<int> enemies;
    for (std::size_t L = 0; L < oh.AllObjectives.size(); ++L) {
        // The survival level's enemies come from its zones, and are as tough as its neighbours';
        // its clock and its count are a fight of their own.
        const bool survival = static_cast<int>(L) == SurvivalLevel;
        std::vector<GameObject*> placed = enemiesOf(oh.AllObjectives[L]);
        if (survival)
            for (ZoomBargManager* z : m.engine.findObjectsOfType<ZoomBargManager>(true))
                if (z->gameObject().parent() == oh.AllObjectives[L].Levelobject.get() && z->Enemy)
                    placed.push_back(z->Enemy.get());
        ASSERT_FALSE(placed.empty()) << "level " << L;
        const float health = placed.front()->getComponent<CharacterHealth>()->MaxHealth;
        const CharacterMotor& motor = *placed.front()->getComponent<CharacterMotor>();
        ASSERT_GE(motor.Weapons.size(), 2u);
        const float damage = motor.Weapons[1]->Damage;
        EXPECT_GE(health, lastHealth) << "level " << L;
        EXPECT_GE(damage, lastDamage) << "level " << L;
        lastHealth = health;
        lastDamage = damage;
        if (survival) continue;
        // Who must be fought, the enemies the steps count and the guards beside them, never
        // fewer than before, and with their health, more to shoot through from level to level.
        const int fighting = static_cast<int>(placed.size()) + guardsOf(m.engine, oh.AllObjectives[L]);
        const float weight = static_cast<float>(fighting) * health;
        EXPECT_GE(fighting, lastFighting) << "level " << L;
        EXPECT_GT(weight, lastWeight) << "level " << L << ": " << fighting << " enemies of health " << health;
        lastFighting = fighting;
        lastWeight = weight;
        EXPECT_GT(clock.timeToCompleteLevels.at(L), lastLimit) << "more to do, more time";
        lastLimit = clock.timeToCompleteLevels.at(L);
        enemies.push_back(static_cast<int>(placed.size()));
    }
    EXPECT_GT(oh.AllObjectives.back().All.size(), oh.AllObjectives.front().All.size());
    EXPECT_GE(enemies.back(), 4 * enemies.front());
}

INSTANTIATE_TEST_SUITE_P(BothMissions, BuiltLevels, ::testing::Values("Mission1", "Mission2"));

}  // namespace
