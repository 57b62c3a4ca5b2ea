// The levels where an attacker beats a passer-by, played from their start with the soldier left
// standing: a player who has read the warning must be able to see the attacker coming and stop
// him. He is in the opening view, apart from the woman he goes for, while he walks up to her;
// his first blow comes only after a player has had time to find him, and she dies of the fourth
// no sooner than some seconds later still. Her four blows and the attacker's strike rhythm are
// the streets' own; what the levels decide is how far off and how fast he comes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/CharacterMotor.h"
#include "game/characters/ThirdPersonCamera.h"
#include "game/mission/CivilainHealthManager.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"
#include "game/traffic/CivilianAttacker.h"
#include "game/traffic/StreetLife.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

constexpr double FirstBlowNoSooner = 8.0;   // seconds of play before she is first struck
constexpr double DeathNoSooner = 14.0;      // and before the blow that kills her
constexpr double SeenAt = 2.0;              // a player has looked over the street by then
constexpr float InViewDegrees = 30.0f;      // off the view's centre, well inside the picture

std::vector<int> attackerLevels(const std::string& scene) {
    MissionScene m(scene);
    std::vector<int> out;
    const StreetLife& streets = m.the<StreetLife>();
    for (std::size_t L = 0; L < streets.attackersPerLevel.size(); ++L)
        if (streets.attackersPerLevel[L] > 0) out.push_back(static_cast<int>(L));
    return out;
}

float degreesOff(const Vec3& forward, const Vec3& to) {
    const Vec3 f = glm::normalize(Vec3(forward.x, 0, forward.z)), d = glm::normalize(Vec3(to.x, 0, to.z));
    return glm::degrees(std::acos(std::clamp(glm::dot(f, d), -1.0f, 1.0f)));
}

TEST(AttackerLevels, APlayerCanSeeTheAttackerComingAndHasTimeToStopHim) {
    int played = 0;
    for (const char* scene : {"Mission1", "Mission2"}) {
        for (int level : attackerLevels(scene)) {
            SCOPED_TRACE(std::string(scene) + " level " + std::to_string(level));
            ++played;
            MissionScene m(scene, {{"Level", level}, {"UnlockedMission", scene[7] == '1' ? 0 : 1}});
            m.frames(1);
            m.the<UIManager>().SkipTutorial();
            StreetLife& streets = m.the<StreetLife>();
            ASSERT_FALSE(streets.attackers().empty());
            GameObject& attacker = *streets.attackers()[0];
            CivilianAttacker& fists = *attacker.getComponent<CivilianAttacker>();
            ASSERT_NE(fists.target(), nullptr);
            GameObject& victim = *fists.target();
            const GameObject& soldier = *m.the<ObjectiveHandler>().Player;
            const ThirdPersonCamera& view = m.the<ThirdPersonCamera>();
            double firstBlow = -1, death = -1;
            const double dt = 1.0 / 60.0;
            for (double t = 0; t < 25.0 && death < 0; t += dt) {
                m.frames(1, dt);
                if (firstBlow < 0 && fists.strikes() > 0) firstBlow = t;
                if (victim.getComponent<CivilainHealthManager>()->health <= 0.0f) death = t;
                if (std::abs(t - SeenAt) < dt / 2) {
                    const Vec3 at = attacker.transform().position();
                    EXPECT_LT(degreesOff(view.transform().forward(), at - view.transform().position()), InViewDegrees)
                        << "he is out of the opening view";
                    EXPECT_GT(glm::distance(at, victim.transform().position()), 4.0f)
                        << "he is already on her, one figure with her";
                    EXPECT_LT(glm::distance(at, soldier.transform().position()), 40.0f) << "out of a pistol's reach";
                    EXPECT_EQ(fists.strikes(), 0);
                }
            }
            EXPECT_TRUE(firstBlow < 0 || firstBlow >= FirstBlowNoSooner) << "first struck " << firstBlow << " s into play";
            EXPECT_TRUE(death < 0 || death >= DeathNoSooner) << "killed " << death << " s into play";
            EXPECT_GT(firstBlow, 0.0) << "he never went for her: the level warns of nothing";
        }
    }
    EXPECT_GT(played, 0);
}

}  // namespace
