// The level set-up in the mission scenes: the chosen vehicle is put at the kerb of the street the
// level starts on, beside the soldier, solid where it stands, and the level's own parking bay is
// the one shown.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/mission/GamePlayManager.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

TEST(LevelSetUp, TheChosenVehicleStartsAtTheKerbOfTheLevelsOwnStreet) {
    for (const char* scene : {"Mission1", "Mission2"}) {
        for (int level : {0, 1, 7, 14}) {
            SCOPED_TRACE(std::string(scene) + " level " + std::to_string(level));
            tgtest::MissionScene m(scene, {{"Level", level}, {"Vehicle", 2}});
            GamePlayManager& setUp = m.the<GamePlayManager>();
            GameObject* vehicle = setUp.activeVehicle();
            ASSERT_NE(vehicle, nullptr);
            EXPECT_EQ(vehicle, setUp.vehicleList[1].get());
            const Transform& start = m.object("Driving/VehicleStarts/Level " + std::to_string(level)).transform();
            EXPECT_LT(glm::distance(vehicle->transform().position(), start.position()), 1e-4f);
            EXPECT_GT(glm::dot(vehicle->transform().forward(), start.forward()), 0.999f);
            const Vec3 soldier = m.object("SpawnPoints/Spawn " + std::to_string(level)).transform().position();
            EXPECT_LT(glm::distance(vehicle->transform().position(), soldier), 12.0f) << "beside the soldier";
            const auto& bays = setUp.parkingPoints();
            ASSERT_EQ(bays.size(), 15u);
            const GameObject& bay = *bays[static_cast<std::size_t>(level)];
            EXPECT_TRUE(bay.activeSelf());
            EXPECT_LT(glm::distance(bay.transform().position(), soldier), 16.0f) << "the bay is near the start";
            m.frames(1);
            EXPECT_EQ(setUp.distanceCovered, 0.0f);
            // Solid where it stands, not where the scene kept it: a ray along the kerb meets it.
            RaycastHit hit;
            const Vec3 from = vehicle->transform().position() - vehicle->transform().forward() * 8.0f + Vec3(0, 0.6f, 0);
            ASSERT_TRUE(Physics::raycast(from, vehicle->transform().forward(), 8.0f, hit));
            EXPECT_EQ(hit.gameObject, vehicle);
        }
    }
}

TEST(LevelSetUp, ALevelPastTheVehicleStartsSaysSoAndStartsAtTheScenesStartPoint) {
    LogCapture log;
    tgtest::MissionScene m("Mission1", {{"Level", 40}});
    GamePlayManager& setUp = m.the<GamePlayManager>();
    EXPECT_TRUE(log.containsSubstring(LogLevel::Warn, "level 40 has no vehicle start"));
    ASSERT_NE(setUp.activeVehicle(), nullptr);
    EXPECT_LT(glm::distance(setUp.activeVehicle()->transform().position(),
                            m.object("Driving/VehicleStarts/Level 0").transform().position()), 1e-4f)
        << "the scene's own start point, level 0's";
}

}  // namespace
