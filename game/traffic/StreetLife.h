// StreetLife: the traffic of a mission scene's town. When the level starts it puts the level's
// number of cars (`carsPerLevel`, copies of `carTemplates` in turn) on the town's lanes within
// `reach` of the level's start, none nearer the start than `keepAway`, and none on top of
// another.
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace tg::game {

class LaneNetwork;

class StreetLife : public Component {
    TG_COMPONENT(StreetLife)
public:
    std::vector<Ref<GameObject>> carTemplates;
    std::vector<int> carsPerLevel;
    std::vector<Ref<GameObject>> levelStarts;  // where each level starts (the soldier's spawn points)
    float reach = 90.0f;
    float keepAway = 12.0f;

    void onStart() override;

    // The level's traffic, put out now around `start` (what onStart does for the saved level).
    void populate(int level, const Vec3& start);
    const std::vector<Ref<GameObject>>& cars() const { return cars_; }

private:
    void placeCars(int count, const Vec3& start, LaneNetwork& lanes);
    std::vector<Ref<GameObject>> cars_;
};

}  // namespace tg::game
