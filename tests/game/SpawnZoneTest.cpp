// Enemy spawn zones: the wave and total caps, the placement, both modes and their shared delays,
// and each death of a spawned enemy counted once, so that a zone completes.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/characters/CharacterMotor.h"
#include "game/mission/ZoomBargManager.h"
#include "support/EngineFixture.h"

using namespace tg;
using namespace tg::game;

namespace {

// Receives the zone's completion message on the zone's parent.
class CompletionCounter : public Component {
    TG_COMPONENT(CompletionCounter)
public:
    int heard = 0;
    void SpawnerCompleted() { ++heard; }
};

void CompletionCounter::describe(Schema<CompletionCounter>& s) {
    s.message("SpawnerCompleted", &CompletionCounter::SpawnerCompleted);
}

struct SpawnZoneTest : tgtest::EngineFixture {
    SpawnZoneTest() {
        ComponentRegistry::instance().add<CompletionCounter>();
        Random::seed(7);
        thug.addComponent<CharacterMotor>();
        area.transform().setPosition({10, 0, -4});
        zoneObject->transform().setLocalPosition({2, 1, 0});
        counter = &area.addComponent<CompletionCounter>();
    }
    GameObject& thug = engine.createPrototype("Thug");
    GameObject& area = engine.createObject("Area");
    GameObject* zoneObject = &engine.createObject("Zone1", &area);
    CompletionCounter* counter = nullptr;

    ZoomBargManager& zone(int maxCount, int perCycle, int waves, float delay = 0.5f) {
        auto& z = zoneObject->addComponent<ZoomBargManager>();
        z.Enemy = thug;
        z.MaxCount = maxCount;
        z.SpawnPerCycle = perCycle;
        z.waveCount = waves;
        z.WaveSpawnDelay = delay;
        return z;
    }
    // The zone's living copies, in the order they were spawned.
    std::vector<GameObject*> spawned() const {
        std::vector<GameObject*> out;
        for (GameObject* c : zoneObject->children())
            if (c->getComponent<CharacterMotor>()) out.push_back(c);
        return out;
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    static void kill(GameObject& e) { e.getComponent<CharacterMotor>()->OnDead(); }
};

TEST_F(SpawnZoneTest, MaxCountZeroSpawnsNothingAndNeverCompletes) {
    auto& z = zone(0, 3, 5, 0.0f);
    seconds(5);
    EXPECT_EQ(z.totalSpawned(), 0);
    EXPECT_TRUE(spawned().empty());
    EXPECT_TRUE(z.SpawnerEnabled);
    EXPECT_EQ(counter->heard, 0);
}

TEST_F(SpawnZoneTest, TheTotalIsTestedBeforeEachWaveAndTheZoneCompletesAtMaxCountDeaths) {
    auto& z = zone(5, 3, 10);
    seconds(5);
    ASSERT_EQ(spawned().size(), 6u);  // 3, then 3 more: 3 < 5 let the second wave out
    EXPECT_EQ(z.totalSpawned(), 6);
    auto enemies = spawned();
    for (int i = 0; i < 4; ++i) kill(*enemies[static_cast<std::size_t>(i)]);
    frames(1);
    EXPECT_TRUE(z.SpawnerEnabled);
    kill(*enemies[4]);
    frames(1);
    EXPECT_FALSE(z.SpawnerEnabled);  // complete with one enemy still standing
    EXPECT_EQ(counter->heard, 1);
    EXPECT_TRUE(enemies[5]->getComponent<CharacterMotor>()->IsAlive);
    kill(*enemies[5]);
    frames(1);
    EXPECT_EQ(z.totalSpawnedDead(), 6);
    EXPECT_EQ(counter->heard, 1);  // completed once only
}

TEST_F(SpawnZoneTest, TheWaveCapHoldsANewWaveUntilADeathIsReported) {
    auto& z = zone(12, 3, 1);
    seconds(3);
    auto first = spawned();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(z.actualWaves(), 1);
    kill(*first[0]);
    seconds(1);
    EXPECT_EQ(z.totalSpawned(), 6);
    // The next two reports take the wave counter below zero: two more waves follow unasked.
    kill(*first[1]);
    kill(*first[2]);
    seconds(3);
    EXPECT_EQ(z.totalSpawned(), 12);
    EXPECT_EQ(z.actualWaves(), 1);
}

TEST_F(SpawnZoneTest, EachDeathIsCountedOnceWhetherTheBodyLingersOrGoes) {
    auto& z = zone(3, 3, 1);
    seconds(1);
    auto e = spawned();
    ASSERT_EQ(e.size(), 3u);
    kill(*e[0]);
    kill(*e[0]);  // a second death message of the same body
    frames(3);
    EXPECT_EQ(z.totalSpawnedDead(), 1);
    engine.destroy(*e[0]);  // the body goes later
    frames(2);
    EXPECT_EQ(z.totalSpawnedDead(), 1);
    engine.destroy(*e[1]);  // gone without dying first (blown away with its car, say)
    frames(2);
    EXPECT_EQ(z.totalSpawnedDead(), 2);
    kill(*e[2]);
    frames(1);
    EXPECT_EQ(z.totalSpawnedDead(), 3);
    EXPECT_FALSE(z.SpawnerEnabled);
}

TEST_F(SpawnZoneTest, CopiesAreNamedAndPlacedInASquareOrOnACircleFacingTheCentre) {
    for (bool circle : {false, true}) {
        auto& z = zone(8, 4, 2, 0.0f);
        z.SpawnerRadius = 3.0f;
        z.spawnInCircle = circle;
        frames(3);
        ASSERT_TRUE(z.enemyParent());
        EXPECT_EQ(z.enemyParent()->name, "Zone1-Thug_ROOT");
        EXPECT_EQ(z.enemyParent()->transform().position(), zoneObject->transform().position());
        auto e = spawned();
        ASSERT_EQ(e.size(), 8u);
        const Vec3 c = zoneObject->transform().position();
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(e[i]->name, "Thug_" + std::to_string(i));
            const Vec3 d = e[i]->transform().position() - c;
            EXPECT_FLOAT_EQ(d.y, 0.0f);
            if (circle) {
                EXPECT_NEAR(glm::length(d), 3.0f, 1e-4f);
                const Vec3 fwd = e[i]->transform().forward();
                EXPECT_NEAR(glm::dot(fwd, -glm::normalize(d)), 1.0f, 1e-4f) << "facing the centre";
            } else {
                EXPECT_LE(std::abs(d.x), 3.0f);
                EXPECT_LE(std::abs(d.z), 3.0f);
            }
        }
        engine.destroyNow(*zoneObject);
        zoneObject = &engine.createObject("Zone1", &area);
    }
}

TEST_F(SpawnZoneTest, APlayerAreaZoneWaitsForThePlayerToWalkIn) {
    auto& z = zone(2, 1, 2, 0.5f);
    z.SpawnInTimeZone = false;
    GameObject& stranger = engine.createObject("Dog");
    GameObject& soldier = engine.createObject("Soldier");
    soldier.tag = "Player";
    seconds(3);
    z.onTriggerEnter(stranger);
    seconds(3);
    EXPECT_EQ(z.totalSpawned(), 0);
    EXPECT_FALSE(z.SpawnInPlayerArea);
    z.onTriggerEnter(soldier);
    EXPECT_TRUE(z.SpawnInPlayerArea);
    seconds(0.4);
    EXPECT_EQ(z.totalSpawned(), 0);
    seconds(0.2);
    EXPECT_EQ(z.totalSpawned(), 1);
    z.onTriggerExit(soldier);
    seconds(0.6);
    EXPECT_EQ(z.totalSpawned(), 2);  // leaving does not switch the mode off again
}

// With both modes on, both blocks run each frame: the start delay and the wave delay pass twice
// as fast. The debug line is written on every frame of the time-zone block, waiting ones too.
TEST_F(SpawnZoneTest, DelaysAndTheirAcceleration) {
    struct Case {
        bool playerInside;
        float startDelay, waveDelay, acceleration;
        double firstWaveAfter;  // seconds
    } cases[] = {
        {false, 1.0f, 1.0f, 0.0f, 2.0},
        {true, 1.0f, 1.0f, 0.0f, 1.0},
        {false, 0.0f, 0.5f, 0.0f, 0.5},
    };
    for (const Case& c : cases) {
        auto& z = zone(1, 1, 1, c.waveDelay);
        z.SpawnStartDelay = c.startDelay;
        z.SpawnInPlayerArea = c.playerInside;
        Log::setTracing(true);
        LogCapture log;
        seconds(c.firstWaveAfter - 0.05);
        EXPECT_EQ(z.totalSpawned(), 0) << c.firstWaveAfter;
        seconds(0.1);
        EXPECT_EQ(z.totalSpawned(), 1) << c.firstWaveAfter;
        int lines = 0;
        for (const LogRecord& r : log.records()) lines += r.message == "SpawnInTimeZone";
        EXPECT_NEAR(lines, static_cast<int>(c.firstWaveAfter * 60.0), 4);
        engine.destroyNow(*zoneObject);
        zoneObject = &engine.createObject("Zone1", &area);
    }

    // Each attempt takes the acceleration off the delay; at 0 or below, an attempt every frame.
    auto& z = zone(100, 1, 100, 0.3f);
    z.SpawnRateAcceleration = 0.1f;
    seconds(0.31);
    EXPECT_EQ(z.totalSpawned(), 1);
    EXPECT_NEAR(z.WaveSpawnDelay, 0.2f, 1e-5f);
    seconds(0.21 + 0.11);
    EXPECT_EQ(z.totalSpawned(), 3);
    EXPECT_LE(z.WaveSpawnDelay, 1e-5f);
    const int before = z.totalSpawned();
    frames(10);
    EXPECT_EQ(z.totalSpawned(), before + 10);
}

TEST_F(SpawnZoneTest, AZoneWithoutATemplateSpawnsNothingButStillTicks) {
    auto& z = zone(3, 1, 3, 0.2f);
    z.Enemy = {};
    seconds(1);
    EXPECT_EQ(z.totalSpawned(), 0);
    EXPECT_EQ(z.actualWaves(), 0);
    ASSERT_TRUE(z.enemyParent());
    EXPECT_EQ(z.enemyParent()->name, "Zone1-_ROOT");
}

}  // namespace
