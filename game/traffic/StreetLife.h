// StreetLife: the traffic of a mission scene's town. When the level starts it puts the level's
// number of cars (`carsPerLevel`, copies of `carTemplates` in turn) on the town's lanes within
// `reach` of the level's start, none nearer the start than `keepAway`, and none on top of
// another.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "game/traffic/StreetDice.h"

namespace tg::game {

class Explosion;
class Gun;
class LaneNetwork;
class WalkPaths;

class StreetLife : public Component {
    TG_COMPONENT(StreetLife)
public:
    std::vector<Ref<GameObject>> carTemplates;
    std::vector<int> carsPerLevel;
    std::vector<Ref<GameObject>> levelStarts;  // where each level starts (the soldier's spawn points)
    // How far ahead of its start each level is fought: the streets from `cordonFrom` metres ahead
    // to there, `cordonWidth` either side, are closed to traffic for the level.
    std::vector<float> fightReach;
    float cordonFrom = 10.0f;
    float cordonWidth = 8.0f;
    float reach = 90.0f;
    float keepAway = 12.0f;
    Ref<GameObject> civilian;
    std::vector<int> civiliansPerLevel;
    float peopleReach = 60.0f;
    Ref<GameObject> attacker;
    std::vector<int> attackersPerLevel;
    std::vector<Ref<GameObject>> levelRoots;
    float attackerHealth = 30.0f;  // unarmed, and weaker than the level's fighters

    void onStart() override;
    void onUpdate() override;

    // The level's traffic, put out now around `start` (what onStart does for the saved level).
    void populate(int level, const Vec3& start, const Vec3& forward = Vec3(0, 0, 1));
    const std::vector<Ref<GameObject>>& cars() const { return cars_; }
    const std::vector<Ref<GameObject>>& people() const { return people_; }
    const std::vector<Ref<GameObject>>& attackers() const { return attackers_; }
    // A shot or a blast at `where`, told to every civilian.
    void alarm(const Vec3& where);

private:
    void placeCars(int count, const Vec3& start, LaneNetwork& lanes, const std::vector<int>& closed);
    std::vector<int> closedLanes(const LaneNetwork& lanes, const Vec3& from, const Vec3& to) const;
    void placePeople(int count, int victims, const Vec3& start, const Vec3& ahead, WalkPaths& paths);
    void placeAttackers(int count, int level, const Vec3& start, WalkPaths& paths);
    void listen();
    std::vector<Ref<GameObject>> cars_;
    std::vector<Ref<GameObject>> people_;
    std::vector<Ref<GameObject>> attackers_;
    // What has been heard: each gun's shots so far, and the blasts already told.
    std::vector<std::pair<Ref<Gun>, int>> guns_;
    std::vector<Ref<Explosion>> blasts_;
    StreetDice dice_;
};

}  // namespace tg::game
