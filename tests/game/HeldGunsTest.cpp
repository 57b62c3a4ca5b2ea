// The fighters hold their guns as a player expects to see them: the barrel (the gun's length, from
// the hand to the muzzle) points the way the fighter faces, level, at ease and aiming; a shot
// kicks it up for a moment and it comes back. Every gun the soldier carries, and each enemy's;
// within 5 degrees, less than the eye tells apart on a figure that size.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Models.h"
#include "game/characters/CharacterMotor.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;
using tgtest::MissionScene;

namespace {

const std::string Scene = std::string(TOWNGUARD_TEST_FIXTURES) + "/scenes/HeldGuns.json";

float degreesBetween(Vec3 a, Vec3 b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

struct Fighter {
    std::string name, gun;
};
const Fighter Fighters[] = {{"Player", "Pistol"}, {"Player", "Rifle"}, {"Player", "Shotgun"},
                            {"Player", "RocketLauncher"}, {"Thug", "Pistol"}, {"Terrorist", "Rifle"}};

// The scene with the people posed by their animators, only `f`'s gun in his hand.
struct Posed {
    explicit Posed(const Fighter& f) : fighter(f) {
        before = Models::contentDir();
        Models::setContentDir(tgtest::contentDir());
        Log::setConsole(false);
        m = std::make_unique<MissionScene>(Scene);
        m->engine.add<AnimationSystem>();
        m->frames(1);
        GameObject& hand = m->object(f.name + "/Body/Hand");
        for (GameObject* g : hand.children()) g->setActive(g->name == f.gun);
        motor = m->object(f.name).getComponent<CharacterMotor>();
    }
    ~Posed() {
        Log::setConsole(true);
        Models::setContentDir(before);
    }
    // How far the barrel points from the fighter's facing, and how far above level, in degrees.
    std::pair<float, float> barrel() {
        const Vec3 b = m->object(fighter.name + "/Body/Hand/" + fighter.gun).transform().forward();
        const Vec3 facing = m->object(fighter.name).transform().forward();
        return {degreesBetween(b, facing), glm::degrees(std::asin(glm::normalize(b).y))};
    }
    Fighter fighter;
    std::string before;
    std::unique_ptr<MissionScene> m;
    CharacterMotor* motor = nullptr;
};

TEST(HeldGuns, TheBarrelPointsTheWayTheFighterFacesAtEaseAndAiming) {
    for (const Fighter& f : Fighters) {
        for (bool aim : {false, true}) {
            SCOPED_TRACE(f.name + " " + f.gun + (aim ? " aiming" : " at ease"));
            Posed p(f);
            for (int i = 0; i < 40; ++i) {
                if (aim) p.motor->inputZoom();
                p.m->frames(1);
            }
            const auto [off, up] = p.barrel();
            EXPECT_LT(off, 5.0f) << "up " << up;
        }
    }
}

TEST(HeldGuns, AfterAShotTheBarrelComesBackToTheAim) {
    for (const Fighter& f : Fighters) {
        SCOPED_TRACE(f.name + " " + f.gun);
        Posed p(f);
        for (int i = 0; i < 30; ++i) {
            p.motor->inputZoom();
            p.m->frames(1);
        }
        bool kicked = false;
        for (int i = 0; i < 90; ++i) {
            p.motor->inputZoom();
            if (i == 0) p.motor->inputFire();
            p.m->frames(1);
            kicked = kicked || p.barrel().first > 5.0f;
        }
        EXPECT_TRUE(kicked) << "the shot played no firing pose";
        EXPECT_LT(p.barrel().first, 5.0f) << "still off the aim after the shot";
    }
}

}  // namespace
