// Cover, vaulting and climbing as a player meets them (tests/fixtures/scenes/LowWalls.json): five
// lanes, each with a fighter who walks north into what stands 3 m ahead of him (a low wall, a low
// obstacle, a ledge, a tall wall, nothing) and then jumps. Cover only at what is low enough to
// duck behind, left by walking away; a jump vaults what is low, climbs what is higher and only
// jumps where there is nothing to get over.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/characters/CharacterMotor.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

constexpr double Dt = 1.0 / 60.0;
const Vec3 North{0, 0, 1};

struct Lanes {
    MissionScene m{std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/LowWalls.json"};
    Lanes() { m.frames(2); }
    CharacterMotor& runner(const std::string& lane) {
        return *m.object(lane + "Runner").getComponent<CharacterMotor>();
    }
    // One runner given the same input for `seconds`, aiming all the while if `zoom`.
    void run(CharacterMotor& who, const Vec3& dir, float magnitude, double seconds, bool zoom = false) {
        who.inputMovement(dir, magnitude);
        for (int i = 0; i < static_cast<int>(seconds / Dt + 0.5); ++i) {
            if (zoom) who.inputZoom();
            m.frames(1);
        }
    }
};

TEST(LowWalls, CoverOnlyAtWhatIsLowEnoughToDuckBehindAndLeftByWalkingAway) {
    struct Case {
        const char* lane;
        bool cover;
    } cases[] = {{"LowWall", true}, {"Obstacle", true}, {"Ledge", false}, {"TallWall", false}, {"Open", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        Lanes l;
        CharacterMotor& r = l.runner(c.lane);
        l.run(r, North, 0.5f, 2.0);  // up to what is ahead, and against it
        l.run(r, North, 0.0f, 0.5);  // then standing there
        EXPECT_EQ(r.isInCover(), c.cover);
        EXPECT_EQ(r.isCrouching(), c.cover) << "ducked behind it";
        if (!c.cover) continue;
        EXPECT_NEAR(r.coverNormal().z, -1.0f, 1e-3f) << "the wall faces him";
        // Aiming over the wall he rises, still in cover; lowering the gun he ducks again.
        l.run(r, North, 0.0f, 0.3, true);
        EXPECT_TRUE(r.isInCover());
        EXPECT_FALSE(r.isCrouching());
        l.run(r, North, 0.0f, 0.3);
        EXPECT_TRUE(r.isCrouching());
        // Walking away, he leaves it and stands up.
        l.run(r, -North, 0.5f, 1.0);
        EXPECT_FALSE(r.isInCover());
        EXPECT_FALSE(r.isCrouching());
        EXPECT_LT(r.transform().position().z, 1.5f);
    }
}

TEST(LowWalls, AJumpVaultsWhatIsLowClimbsWhatIsHigherAndOnlyJumpsElsewhere) {
    enum Outcome { Vaulted, Climbed, Jumped, Stayed };
    struct Case {
        const char* lane;
        bool crouched;  // by his own choice, not ducked in cover
        Outcome outcome;
    } cases[] = {{"LowWall", false, Vaulted}, {"Obstacle", false, Vaulted}, {"Ledge", false, Climbed},
                 {"TallWall", false, Jumped},  {"Open", false, Jumped},     {"LowWall", true, Stayed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lane) + (c.crouched ? ", crouched" : ""));
        Lanes l;
        CharacterMotor& r = l.runner(c.lane);
        l.run(r, North, 0.5f, 1.4);  // 2.8 m: at the foot of what is ahead
        const float startZ = r.transform().position().z;
        float highest = 0.0f;
        r.inputMovement(North, 0.5f);
        for (int i = 0; i < 90; ++i) {
            if (i == 0) r.inputJump();
            if (c.crouched) r.inputCrouch();
            l.m.frames(1);
            highest = std::max(highest, r.transform().position().y);
        }
        const Vec3 end = r.transform().position();
        switch (c.outcome) {
            case Stayed:
                EXPECT_LT(highest, 0.05f);
                EXPECT_LT(end.z, 3.0f);
                break;
            case Vaulted:
                EXPECT_GT(end.z, 3.4f + 0.35f) << "over the wall and down beyond it";
                EXPECT_NEAR(end.y, 0.0f, 0.05f);
                break;
            case Climbed:
                EXPECT_NEAR(end.y, 2.0f, 0.1f) << "on top of the ledge";
                EXPECT_GT(end.z, 3.0f);
                break;
            case Jumped:
                EXPECT_LT(highest, 1.0f) << "a jump, not a vault or a climb";
                EXPECT_GT(highest, 0.4f) << "but a jump all the same";
                EXPECT_NEAR(end.y, 0.0f, 0.05f);
                if (std::string(c.lane) == "TallWall") EXPECT_LT(end.z, 3.0f) << "still this side of it";
                else EXPECT_GT(end.z, startZ + 2.0f);
                break;
        }
    }
}

}  // namespace
