// ZoomBargManager: an enemy spawn zone. It releases copies of one enemy template in waves around
// its position, from the level's start (time-zone mode) or once the player walks into its trigger
// (player-area mode), caps the waves alive at once and the total it may spawn, and switches itself
// off once as many of its enemies have died as its total allows.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

class ZoomBargManager : public Component {
    TG_COMPONENT(ZoomBargManager)
public:
    Ref<GameObject> Enemy;
    bool EnemyTargetSurvival = false;   // scene settings that nothing reads
    bool EnemyTargetSurvival1 = false;
    bool startInRandomWaypoint = false;
    bool SearchPlayerAfterSpawn = false;
    float SpawnerRadius = 1.0f;
    bool spawnInCircle = false;
    bool SpawnInPlayerArea = false;
    bool SpawnInTimeZone = true;
    int SpawnPerCycle = 1;
    int waveCount = 1;
    int MaxCount = 0;
    bool SpawnerEnabled = true;
    float WaveSpawnDelay = 1.0f;
    float SpawnRateAcceleration = 0.0f;
    float SpawnStartDelay = 0.0f;
    float SpawnTimer = 0.0f;
    std::string AreaMesh;  // debug drawing only
    std::string IconMesh;

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(GameObject& other) override;

    void SpawnEnemy();
    void EnemyDead();
    static Vec3 RandomCircle(const Vec3& center, float radius);

    int actualWaves() const { return actualWaveCount; }
    int totalSpawned() const { return TotalSpawned; }
    int totalSpawnedDead() const { return TotalSpawnedDead; }
    GameObject* enemyParent() const { return EnemyParent.get(); }
    std::string dumpText() const override;

private:
    void advance(float dt);
    void countDeaths();
    void validate(std::vector<std::string>& faults) const;

    Ref<GameObject> EnemyParent;
    int actualWaveCount = 0;
    int TotalSpawned = 0;
    int TotalSpawnedDead = 0;
    // The enemies this zone spawned whose death it has not yet counted.
    std::vector<Ref<GameObject>> living_;
};

}  // namespace tg::game
