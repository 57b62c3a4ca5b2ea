// GamePlayManager: the level set-up of a mission scene. When the scene is created it switches on
// the vehicle the player chose at the start point, shows only the current level's parking point,
// plays the start effect and applies the shadow setting to the scene's main light; every frame it
// keeps the vehicle's straight-line distance from the start point.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"

namespace tg::game {

class GamePlayManager : public Component {
    TG_COMPONENT(GamePlayManager)
public:
    static Ref<GamePlayManager> instance;
    Ref<Light> directionalLight;
    Ref<GameObject> spawn_Points_Holder;
    Ref<GameObject> parking_Points_Holder;
    Ref<GameObject> startSparks;
    Ref<GameObject> deathSparks;
    std::vector<Ref<GameObject>> vehicleList;
    // Where the vehicle starts on each level, in level order: the start point is put there first
    // (a scene whose levels start in different streets). Empty: the start point stays.
    std::vector<Ref<GameObject>> vehicleStarts;
    float distanceCovered = 0.0f;

    void onCreate() override;
    void onUpdate() override;
    void CheckGameSettings();

    GameObject* activeVehicle() const { return active_Vehicle.get(); }
    const std::vector<Ref<GameObject>>& parkingPoints() const { return parking_Points; }

private:
    std::vector<Ref<GameObject>> parking_Points;
    Ref<GameObject> active_Vehicle;
    int levelNum = 0;
};

}  // namespace tg::game
