/*
 * Sets up a mission scene from the saved vehicle, level and graphics choices. onCreate does nearly
 * all the work in a fixed order: it picks the vehicle, shows one parking point, moves the start
 * point if the level has its own, and only then puts the vehicle there. After that onUpdate
 * measures from the same start point, so moving spawn_Points_Holder later would change
 * distanceCovered. A saved number that does not fit the scene is logged and replaced by a default
 * or passed over.
 */
#include "game/mission/GamePlayManager.h"

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "game/state/PrefKeys.h"

namespace tg::game {

Ref<GamePlayManager> GamePlayManager::instance;

void GamePlayManager::describe(Schema<GamePlayManager>& s) {
    s.field("directionalLight", &GamePlayManager::directionalLight);
    s.field("spawn_Points_Holder", &GamePlayManager::spawn_Points_Holder);
    s.field("parking_Points_Holder", &GamePlayManager::parking_Points_Holder);
    s.field("startSparks", &GamePlayManager::startSparks);
    s.field("deathSparks", &GamePlayManager::deathSparks);
    s.field("vehicleList", &GamePlayManager::vehicleList);
    s.field("vehicleStarts", &GamePlayManager::vehicleStarts);
    s.field("distanceCovered", &GamePlayManager::distanceCovered);
    s.operation("CheckGameSettings", &GamePlayManager::CheckGameSettings);
}

void GamePlayManager::onCreate() {
    instance = this;
    parking_Points.clear();
    levelNum = get(keys::Level);

    // "Vehicle" counts from 1; with none chosen yet (0) the first vehicle, the one every player
    // owns, drives.
    int vehicle = get(keys::Vehicle);
    // Replaced before the range check, so a player who has not chosen yet causes no warning. A
    // saved 3 in a scene with two vehicles does warn and becomes 1.
    if (vehicle == 0) vehicle = 1;
    if (vehicle < 1 || vehicle > static_cast<int>(vehicleList.size())) {
        Log::warn("GamePlayManager: vehicle " + std::to_string(vehicle) + " is not in this scene (it has " +
                  std::to_string(vehicleList.size()) + "); using the first");
        vehicle = 1;
    }
    // A saved 3 picks vehicleList[2]. With an empty list active_Vehicle stays unset, and both the
    // placing below and onUpdate skip their work.
    if (!vehicleList.empty()) active_Vehicle = vehicleList[static_cast<std::size_t>(vehicle - 1)];

    // The points are numbered by their order under the holder, so reordering the children changes
    // which level parks where. All are switched off first, leaving at most the current level's
    // point showing.
    for (GameObject* child : parking_Points_Holder->children()) {
        parking_Points.emplace_back(child);
        child->setActive(false);
    }
    // Levels count from 0 here as everywhere else: level L parks at the L-th point.
    if (levelNum >= 0 && levelNum < static_cast<int>(parking_Points.size())) {
        parking_Points[static_cast<std::size_t>(levelNum)]->setActive(true);
    } else {
        Log::warn("GamePlayManager: level " + std::to_string(levelNum) + " has no parking point (there are " +
                  std::to_string(parking_Points.size()) + ")");
    }

    // This has to come before the vehicle is placed, because the vehicle copies its position and
    // rotation from the holder.
    if (!vehicleStarts.empty()) {
        // The entry itself must be set as well as in range, so a gap in the list leads to the
        // warning and leaves the holder where it is.
        const bool known = levelNum >= 0 && static_cast<std::size_t>(levelNum) < vehicleStarts.size() &&
                           vehicleStarts[static_cast<std::size_t>(levelNum)];
        if (known) {
            const Transform& at = vehicleStarts[static_cast<std::size_t>(levelNum)]->transform();
            spawn_Points_Holder->transform().setPosition(at.position());
            spawn_Points_Holder->transform().setRotation(at.rotation());
        } else {
            Log::warn("GamePlayManager: level " + std::to_string(levelNum) + " has no vehicle start (there are " +
                      std::to_string(vehicleStarts.size()) + "); the vehicle starts at " + spawn_Points_Holder->path());
        }
    }
    if (GameObject* v = active_Vehicle.get()) {
        v->setActive(true);
        v->transform().setPosition(spawn_Points_Holder->transform().position());
        v->transform().setRotation(spawn_Points_Holder->transform().rotation());
    }
    if (GameObject* sparks = startSparks.get()) {
        engine().spawn(*sparks, sparks->transform().localPosition(), sparks->transform().localRotation());
    }
    CheckGameSettings();
}

// This is not the length of the route: 30 units out and 10 straight back reads 20.
void GamePlayManager::onUpdate() {
    if (GameObject* v = active_Vehicle.get())
        distanceCovered = glm::distance(spawn_Points_Holder->transform().position(), v->transform().position());
}

void GamePlayManager::CheckGameSettings() {
    const std::int32_t graphics = get(keys::Graphics);
    if (graphics != 0 && graphics != 1) return;  // the light keeps the shadows the scene gave it
    Light* light = directionalLight.get();
    if (!light) {
        Log::error("GamePlayManager: no main light to set the shadows of");
        return;
    }
    light->shadows = graphics == 0 ? LightShadows::None : LightShadows::Hard;
}

}  // namespace tg::game
