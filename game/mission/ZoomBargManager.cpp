/*
 * Spawns enemies in waves around the zone's object and reports when enough of them have died. Each
 * frame onUpdate first counts deaths, then lets advance run the timers if the zone is enabled,
 * below MaxCount and opened by SpawnInTimeZone or by the player's entry. advance calls SpawnEnemy
 * when a wave is due; the copies go into living_, which countDeaths scans to call EnemyDead.
 */
#include "game/mission/ZoomBargManager.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/characters/CharacterMotor.h"

namespace tg::game {

void ZoomBargManager::describe(Schema<ZoomBargManager>& s) {
    s.field("Enemy", &ZoomBargManager::Enemy);
    s.field("EnemyTargetSurvival", &ZoomBargManager::EnemyTargetSurvival);
    s.field("EnemyTargetSurvival1", &ZoomBargManager::EnemyTargetSurvival1);
    s.field("startInRandomWaypoint", &ZoomBargManager::startInRandomWaypoint);
    s.field("SearchPlayerAfterSpawn", &ZoomBargManager::SearchPlayerAfterSpawn);
    s.field("SpawnerRadius", &ZoomBargManager::SpawnerRadius);
    s.field("spawnInCircle", &ZoomBargManager::spawnInCircle);
    s.field("SpawnInPlayerArea", &ZoomBargManager::SpawnInPlayerArea);
    s.field("SpawnInTimeZone", &ZoomBargManager::SpawnInTimeZone);
    s.field("SpawnPerCycle", &ZoomBargManager::SpawnPerCycle);
    s.field("waveCount", &ZoomBargManager::waveCount);
    s.field("MaxCount", &ZoomBargManager::MaxCount);
    s.field("SpawnerEnabled", &ZoomBargManager::SpawnerEnabled);
    s.field("WaveSpawnDelay", &ZoomBargManager::WaveSpawnDelay);
    s.field("SpawnRateAcceleration", &ZoomBargManager::SpawnRateAcceleration);
    s.field("SpawnStartDelay", &ZoomBargManager::SpawnStartDelay);
    s.field("SpawnTimer", &ZoomBargManager::SpawnTimer);
    s.field("AreaMesh", &ZoomBargManager::AreaMesh);
    s.field("IconMesh", &ZoomBargManager::IconMesh);
    s.operation("SpawnEnemy", &ZoomBargManager::SpawnEnemy);
    s.operation("EnemyDead", &ZoomBargManager::EnemyDead);
    s.validate(&ZoomBargManager::validate);
}

void ZoomBargManager::validate(std::vector<std::string>& faults) const {
    // A zone meant to spawn (a total above 0) with nothing to copy is a level that cannot be won.
    if (MaxCount > 0 && !Enemy) faults.push_back("Enemy: a zone that spawns (MaxCount above 0) needs an enemy template");
}

void ZoomBargManager::onStart() {
    GameObject& self = gameObject();
    std::string name = self.name + "-" + (Enemy ? Enemy->name : std::string()) + "_ROOT";
    GameObject& root = engine().createObject(std::move(name), &self);
    root.transform().setPosition(transform().position());
    root.transform().setRotation(transform().rotation());
    EnemyParent = root.ref();
}

void ZoomBargManager::onUpdate() {
    // Deaths are counted first, so the one that completes the zone clears SpawnerEnabled before
    // the spawn checks below read it.
    countDeaths();
    const float dt = Time::deltaTime();
    if (TotalSpawned < MaxCount && SpawnerEnabled && SpawnInTimeZone) {
        // Written every frame the block runs; a trace record, so a level's log stays readable.
        Log::trace("SpawnInTimeZone");
        advance(dt);
    }
    if (SpawnInPlayerArea && TotalSpawned < MaxCount && SpawnerEnabled) advance(dt);
}

void ZoomBargManager::advance(float dt) {
    // The frame that uses up the start delay does not count towards the wave timer. With a delay
    // of 0.05 and frames of 0.02 it goes 0.03, 0.01, -0.01, and SpawnTimer first grows in the
    // fourth frame.
    if (SpawnStartDelay > 0.0f) {
        SpawnStartDelay -= dt;
        return;
    }
    SpawnTimer += dt;
    if (SpawnTimer >= WaveSpawnDelay) SpawnEnemy();
}

void ZoomBargManager::onTriggerEnter(GameObject& other) {
    if (other.compareTag("Player")) SpawnInPlayerArea = true;
}

Vec3 ZoomBargManager::RandomCircle(const Vec3& center, float radius) {
    // Random::value() is scaled to degrees and then to radians, with angle 0 along +z. A value of
    // 0.25 is 90 degrees, so a radius of 5 gives a point 5 units along +x at the centre's height.
    const float angle = Random::value() * 360.0f * std::numbers::pi_v<float> / 180.0f;
    return Vec3(center.x + std::sin(angle) * radius, center.y, center.z + std::cos(angle) * radius);
}

void ZoomBargManager::SpawnEnemy() {
    // Without a template, or with actualWaveCount at its limit, nothing is spawned, yet the timer
    // restarts and the delay still shrinks below.
    if (Enemy && actualWaveCount < waveCount) {
        const Vec3 centre = transform().position();
        for (int i = 0; i < SpawnPerCycle; ++i) {
            // The default placement is a square: with a radius of 10 a corner lies about 14.1 from
            // the centre, while spawnInCircle puts the copy exactly 10 away.
            const float dx = Random::range(-SpawnerRadius, SpawnerRadius);
            const float dz = Random::range(-SpawnerRadius, SpawnerRadius);
            Vec3 pos = centre + Vec3(dx, 0.0f, dz);
            Quat rot = transform().rotation();
            if (spawnInCircle) {
                pos = RandomCircle(centre, SpawnerRadius);
                Vec3 toCentre = centre - pos;
                toCentre.y = 0.0f;
                // With a radius of 0 the copy stands on the centre, and normalizing a zero vector
                // would give NaN, so the zone's own rotation is kept.
                if (glm::dot(toCentre, toCentre) > 1e-8f) rot = lookRotation(glm::normalize(toCentre));
            }
            GameObject& copy = engine().spawn(*Enemy, pos, rot, &gameObject());
            // The number is taken before the increment, so names start at _0 and run on across
            // waves.
            copy.name = Enemy->name + "_" + std::to_string(TotalSpawned);
            copy.setActive(true);
            living_.push_back(copy.ref());
            ++TotalSpawned;
        }
        ++actualWaveCount;
    }
    SpawnTimer = 0.0f;
    WaveSpawnDelay -= SpawnRateAcceleration;
}

void ZoomBargManager::EnemyDead() {
    ++TotalSpawnedDead;
    --actualWaveCount;
    // The test is for equality, so the message goes out at the death that reaches MaxCount and is
    // not repeated by later ones.
    if (TotalSpawnedDead == MaxCount) {
        SpawnerEnabled = false;
        engine().sendMessageUpwards(gameObject(), "SpawnerCompleted", {}, false);
    }
}

// Each enemy the zone spawned is reported dead once: when its motor says it has died, or when it
// is gone without a word (destroyed by something else). A copy without a motor counts on going.
void ZoomBargManager::countDeaths() {
    for (std::size_t i = 0; i < living_.size();) {
        GameObject* e = living_[i].get();
        const CharacterMotor* m = e ? e->getComponent<CharacterMotor>() : nullptr;
        if (!e || (m && !m->IsAlive)) {
            // The last entry fills the gap and i stays put so that it is tested next: with A dead,
            // [A, B, C] becomes [C, B] and C is checked at index 0. Removing the entry is what
            // keeps a dead enemy from being counted again next frame.
            living_[i] = living_.back();
            living_.pop_back();
            EnemyDead();
        } else {
            ++i;
        }
    }
}

std::string ZoomBargManager::dumpText() const {
    return "spawned " + std::to_string(TotalSpawned) + " dead " + std::to_string(TotalSpawnedDead) + " waves " +
           std::to_string(actualWaveCount) + (SpawnerEnabled ? "" : " complete");
}

}  // namespace tg::game
