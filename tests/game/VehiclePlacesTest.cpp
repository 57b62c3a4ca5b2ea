// The level set-up in the mission scenes: the chosen vehicle is put at the kerb of the street the
// level starts on, beside the soldier, solid where it stands, and the level's own parking bay is
// the one shown.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "engine/physics/Physics.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/mission/GamePlayManager.h"
#include "game/screens/UIManager.h"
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

// No part of the chosen vehicle lies in the picture within a few metres of the camera over the
// soldier's shoulder when a level starts: it stands behind the camera, off to the side, or parked
// well ahead in full view; and nothing behind the soldier pulls the camera in. Its nose filled a corner of the picture at the start of nearly every
// level, where the town's wall left it 2 m behind the soldier. The shortest and the longest
// vehicle of the store, on every level of both missions.
TEST(LevelSetUp, TheChosenVehicleStaysOutOfTheCamerasWayAtTheStart) {
    const float nearest = 4.0f;  // metres ahead of the camera that anything of it in view keeps
    for (const char* scene : {"Mission1", "Mission2"}) {
        for (int vehicle : {1, 5}) {
            for (int level = 0; level < 15; ++level) {
                SCOPED_TRACE(std::string(scene) + " level " + std::to_string(level) + " vehicle " + std::to_string(vehicle));
                tgtest::MissionScene m(scene, {{"Level", level}, {"Vehicle", vehicle}});
                m.frames(1);
                m.the<UIManager>().SkipTutorial();
                m.frames(5);
                GameObject* car = m.the<GamePlayManager>().activeVehicle();
                ASSERT_NE(car, nullptr);
                const BoxCollider* box = car->getComponent<BoxCollider>();
                ASSERT_NE(box, nullptr);
                const ThirdPersonCamera& view = m.the<ThirdPersonCamera>();
                const Camera* lens = view.gameObject().getComponent<Camera>();
                ASSERT_NE(lens, nullptr);
                const Transform& eye = view.transform();
                const float tanV = std::tan(glm::radians(lens->fieldOfView) * 0.5f), tanH = tanV * 16.0f / 9.0f;
                float closest = 1e9f;
                // Points over the whole box, so that an edge across the picture counts too.
                for (int i = 0; i <= 8; ++i)
                    for (int j = 0; j <= 4; ++j)
                        for (int k = 0; k <= 8; ++k) {
                            const Vec3 local = box->center + box->size * (Vec3(i / 8.0f, j / 4.0f, k / 8.0f) - Vec3(0.5f));
                            const Vec3 to = car->transform().transformPoint(local) - eye.position();
                            const float depth = glm::dot(to, eye.forward());
                            if (depth <= 0.0f) continue;
                            const bool inPicture = std::fabs(glm::dot(to, eye.right())) <= depth * tanH &&
                                                   std::fabs(glm::dot(to, eye.up())) <= depth * tanV;
                            if (inPicture) closest = std::min(closest, depth);
                        }
                EXPECT_GE(closest, nearest) << "part of it is in the picture " << closest << " m from the camera";
                // Nor anything else parked behind him: the camera stands its full distance back.
                const Vec3 pivot = m.object("Player").transform().position() + Vec3(0, view.PivotHeight, 0);
                EXPECT_GT(glm::distance(eye.position(), pivot), 0.9f * view.Distance) << "the view is pulled in";
            }
        }
    }
}
