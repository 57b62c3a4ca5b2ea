// The ambient behaviours designers drop on scene objects: the orbiting camera, spinning objects,
// the flickering light, the helicopter's tween and the four tween movers; and the level set-up of
// the mission scenes.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponents.h"
#include "game/body/HelicopterController.h"
#include "game/body/Lightflicker.h"
#include "game/body/MouseLock.h"
#include "game/body/MovementCamera.h"
#include "game/body/ObjectRotation.h"
#include "game/body/TweenMovers.h"
#include "game/mission/GamePlayManager.h"
#include "support/EngineFixture.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

// Runs the ambient components frame by frame and compares the transforms, lights, cursor and
// tweens they change with values worked out independently. The component tests share a bare engine
// with a tween system, and most set a component's fields before its first frame, because start-up
// reads them. The level set-up tests build a whole mission scene from a set of preferences
// instead, and look at the vehicles, parking points and sun it ends up with.
constexpr double Frame = 1.0 / 60.0;

// Compares axis by axis, so a failure names the coordinate that is off; the tolerance applies to
// each axis, not to the distance.
void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

struct AmbientTest : tgtest::EngineFixture {
    // The base fixture's engine is already built when this initialiser runs, so the system is in
    // place before a test adds a mover.
    TweenSystem& tweens = engine.add<TweenSystem>();
};

TEST_F(AmbientTest, TheOrbitCentreIsWhereTheTargetStoodBeforeTheFirstFrame) {
    GameObject& target = engine.createObject("Town");
    target.transform().setPosition({10, 0, 0});
    GameObject& cam = engine.createObject("Camera");
    cam.transform().setPosition({10, 5, -20});
    auto& orbit = cam.addComponent<MovementCamera>();
    orbit.target = target;
    orbit.speedMove = 1.5f;
    frames(1);
    EXPECT_EQ(orbit.point, Vec3(10, 0, 0));
    target.transform().setPosition({100, 0, 100});  // later moves of the target are ignored
    // With the frame above this makes 60 frames, one second of orbit.
    frames(59);
    EXPECT_EQ(orbit.point, Vec3(10, 0, 0));
    // 20 degrees a second times 1.5, over one second: about the vertical through the centre,
    // keeping the height and the distance, and turning to keep looking the same way at it.
    const Quat turn = angleAxis(30, {0, 1, 0});
    const Vec3 p = cam.transform().position();
    EXPECT_NEAR(p.y, 5.0f, 1e-4f);
    // The camera starts at (0, 5, -20) from the centre. Turned 30 degrees about the vertical that
    // becomes about (-10, 5, -17.32), so it should stand near (0, 5, -17.32).
    expectNear(p, Vec3(10, 0, 0) + turn * Vec3(0, 5, -20), 0.01f);
    expectNear(cam.transform().forward(), turn * Vec3(0, 0, 1), 1e-3f);
}

TEST_F(AmbientTest, ObjectRotationTurnsXThenYThenZAboutTheObjectsOwnAxes) {
    GameObject& o = engine.createObject("Sign");
    auto& spin = o.addComponent<ObjectRotation>();
    // A large angle on purpose: with tiny turns the order of the axes would hardly change the
    // result.
    spin.speed = 40.0f * 60.0f;  // 40 degrees in one frame
    spin.x = spin.y = spin.z = true;
    frames(1);
    // Each turn about the axes the one before left: x, then the new y, then the newest z.
    const Quat want = angleAxis(40, {1, 0, 0}) * angleAxis(40, {0, 1, 0}) * angleAxis(40, {0, 0, 1});
    const Quat other = angleAxis(40, {0, 0, 1}) * angleAxis(40, {0, 1, 0}) * angleAxis(40, {1, 0, 0});
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped; 1 means equal.
    EXPECT_NEAR(std::fabs(glm::dot(o.transform().localRotation(), want)), 1.0f, 1e-5f);
    // Guards the check above: if the reversed order gave nearly the same rotation, matching the
    // wanted one would prove nothing about order.
    EXPECT_LT(std::fabs(glm::dot(want, other)), 0.99f) << "the order shows";
    // A flag that is off turns nothing.
    GameObject& still = engine.createObject("Still");
    still.addComponent<ObjectRotation>().speed = 1000.0f;
    frames(5);
    // Exact equality holds because no turn is applied at all; the first number is w, so this is
    // the identity.
    EXPECT_EQ(still.transform().localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(AmbientTest, LightflickerFollowsTheNoiseBetweenItsTwoIntensitiesEitherWayRound) {
    struct Case {
        float min, max;
    } cases[] = {{0.5f, 2.5f}, {3.0f, 1.0f}};  // the second inverted
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        GameObject& lamp = engine.createObject("Lamp");
        Light& light = lamp.addComponent<Light>();
        auto& flicker = lamp.addComponent<Lightflicker>();
        flicker.minFlickerIntensity = c.min;
        flicker.maxFlickerIntensity = c.max;
        // The first frame picks the lamp's random number, which then serves as the fixed first
        // coordinate into the noise.
        frames(1);
        EXPECT_GE(flicker.randomintensity, 0.0f);
        EXPECT_LE(flicker.randomintensity, 6.0f);
        for (int i = 0; i < 30; ++i) {
            frames(1);
            // Read after the frame, the clock still gives the time the component used, so the same
            // noise value can be computed here.
            const float n = perlinNoise(flicker.randomintensity, static_cast<float>(engine.clock().time));
            // A straight blend that also works inverted: from 3 to 1, a noise of 0.25 gives 3 - 2
            // * 0.25 = 2.5.
            EXPECT_NEAR(light.intensity, c.min + (c.max - c.min) * n, 1e-5f);
            // The inverted pair needs its bounds sorted first; no intensity is both at least 3 and
            // at most 1.
            EXPECT_GE(light.intensity, std::min(c.min, c.max) - 1e-5f);
            EXPECT_LE(light.intensity, std::max(c.min, c.max) + 1e-5f);
        }
        EXPECT_EQ(flicker.mylight.get(), &light);
        engine.destroyNow(lamp);
    }
}

TEST_F(AmbientTest, MouseLockHidesTheCursorEveryFrame) {
    engine.add<InputSystem>();
    engine.createObject("Hud").addComponent<MouseLock>();
    Cursor::setVisible(true);
    frames(1);
    EXPECT_FALSE(Cursor::visible());
    // Shown again between frames, so the next check fails if the cursor is hidden just once at the
    // start.
    Cursor::setVisible(true);
    frames(1);
    EXPECT_FALSE(Cursor::visible());
    // Cursor visibility is static and outlives this test's engine, so it is put back for the tests
    // that follow.
    Cursor::setVisible(true);
}

TEST_F(AmbientTest, TheHelicopterSendsItsTweenOnWithoutRestartingIt) {
    GameObject& heli = engine.createObject("Helicopter");
    auto& tween = heli.addComponent<TweenPosition>();
    tween.from = {0, 30, 0};
    tween.to = {50, 30, 0};
    tween.duration = 4;
    auto& pilot = heli.addComponent<HelicopterController>();
    pilot.To = {50, 30, 80};
    frames(1);
    pilot.set();
    // The new leg begins at the old end point, not at the spot reached after one frame, which is
    // still close to (0, 30, 0). The duration goes from 4 to 10.
    EXPECT_EQ(tween.from, Vec3(50, 30, 0));
    EXPECT_EQ(tween.to, Vec3(50, 30, 80));
    EXPECT_EQ(tween.duration, 10.0f);
    // A pilot with no tween to steer says so and changes nothing.
    GameObject& lone = engine.createObject("Lone");
    LogCapture log;
    lone.addComponent<HelicopterController>().set();
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "has no TweenPosition"));
}

TEST_F(AmbientTest, TweenMoversSwingTheirCoordinateThereAndBackForever) {
    struct Case {
        const char* name;
        std::function<TweenMover&(GameObject&)> add;
        // Chooses whether the test reads an angle or a position. VerticalRotation is false: it
        // moves the object in spite of its name.
        bool rotates;
    } cases[] = {
        {"HorizontalMovement", [](GameObject& o) -> TweenMover& { return o.addComponent<HorizontalMovement>(); }, false},
        {"VerticalMovement", [](GameObject& o) -> TweenMover& { return o.addComponent<VerticalMovement>(); }, false},
        {"VerticalRotation", [](GameObject& o) -> TweenMover& { return o.addComponent<VerticalRotation>(); }, false},
        {"HorizontalRotation", [](GameObject& o) -> TweenMover& { return o.addComponent<HorizontalRotation>(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = engine.createObject(c.name);
        o.transform().setLocalPosition({1, 2, 3});
        TweenMover& mover = c.add(o);
        mover.axis = "y";
        mover.value = c.rotates ? 40.0f : 6.0f;
        mover.time = 1.0f;
        mover.delay = 0.5f;
        mover.easeType = Ease::Linear;
        // Read before the mover's first frame, so the times below count from its start, delay
        // included.
        const double start = engine.clock().time;
        // Runs up to an absolute time since the start, so calls must go in rising order. The small
        // slack absorbs rounding in the summed frame times, which could otherwise add a frame.
        auto at = [&](double t) {
            while (engine.clock().time < start + t - 1e-9) engine.frame(Frame);
        };
        auto coordinate = [&] {
            return c.rotates ? o.transform().localEulerAngles().y : o.transform().localPosition().y;
        };
        // The position cases start at y = 2 from the (1, 2, 3) set above. The mover's value is the
        // end itself, not an offset: one leg later y is 6, not 8.
        const float from = c.rotates ? 0.0f : 2.0f;
        at(0.45);
        EXPECT_NEAR(coordinate(), from, 1e-3f) << "still in its delay";
        // Half a second of delay plus a leg of one second.
        at(1.5);
        EXPECT_NEAR(coordinate(), mover.value, 0.05f) << "there after one leg";
        at(2.5);
        EXPECT_NEAR(coordinate(), from, 0.05f) << "and back after the next";
        // Halfway through the third leg, with no new delay between legs. Linear easing puts it at
        // the midpoint: (2 + 6) / 2 = 4, or 20 degrees for the rotation.
        at(3.0);
        EXPECT_NEAR(coordinate(), (from + mover.value) / 2, 0.1f) << "on its way again";
        if (!c.rotates) {
            EXPECT_EQ(o.transform().localPosition().x, 1.0f);
            EXPECT_EQ(o.transform().localPosition().z, 3.0f);
        }
        // Three legs in, the tween is still live, as an endless swing must be.
        EXPECT_TRUE(tweens.isRunning(mover.tween()));
        engine.destroyNow(o);
    }
}

TEST_F(AmbientTest, AMoverWithoutAnAxisSaysSoAndStaysPut) {
    GameObject& o = engine.createObject("Sign");
    auto& mover = o.addComponent<HorizontalMovement>();
    mover.axis = "sideways";
    mover.value = 5;
    mover.time = 1;
    LogCapture log;
    frames(30);
    EXPECT_EQ(o.transform().localPosition(), Vec3(0));
    EXPECT_TRUE(log.containsSubstring(LogLevel::Error, "has axis \"sideways\", not x, y or z"));
    std::vector<std::string> faults;
    // Faults are appended to the caller's list; the one bad axis adds one entry.
    mover.validateAxis(faults);
    EXPECT_EQ(faults.size(), 1u);
}

// ---- the level set-up --------------------------------------------------------------------

TEST(LevelSetUp, TheChosenVehicleStartsAtTheStartPointAndOnlyTheLevelsParkingPointShows) {
    // The Vehicle preference counts from one and Level from zero: Vehicle 2 with Level 3 drives
    // vehicles[1] and shows points[3]. An unusable vehicle number falls back to the first, but a
    // level past the points has no fallback.
    struct Case {
        const char* name;
        std::map<std::string, int> prefs;
        int vehicle;  // list position that drives
        int parking;  // the parking point shown, -1 for none
    } cases[] = {
        {"nothing chosen yet: the first vehicle", {{"Level", 0}}, 0, 0},
        {"the second vehicle on level 3", {{"Vehicle", 2}, {"Level", 3}}, 1, 3},
        {"a vehicle the scene lacks: the first", {{"Vehicle", 40}, {"Level", 2}}, 0, 2},
        {"a level past the points: none shows", {{"Vehicle", 3}, {"Level", 99}}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        tgtest::MissionScene m("Mission1", c.prefs);
        // No frame has run yet: the vehicle and the parking point are already chosen when the
        // scene has been built.
        GamePlayManager& setUp = m.the<GamePlayManager>();
        EXPECT_EQ(GamePlayManager::instance.get(), &setUp);
        const auto& vehicles = setUp.vehicleList;
        // The last case drives position 2, so the list needs at least three vehicles.
        ASSERT_GT(vehicles.size(), 2u);
        for (std::size_t i = 0; i < vehicles.size(); ++i)
            EXPECT_EQ(vehicles[i]->activeSelf(), static_cast<int>(i) == c.vehicle) << "vehicle " << i;
        GameObject& start = m.object("Driving/VehicleStart");
        EXPECT_EQ(setUp.activeVehicle(), vehicles[static_cast<std::size_t>(c.vehicle)].get());
        expectNear(setUp.activeVehicle()->transform().position(), start.transform().position());
        const auto& points = setUp.parkingPoints();
        ASSERT_EQ(points.size(), 15u);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(points[i]->activeSelf(), static_cast<int>(i) == c.parking) << "point " << i;
        m.frames(1);
        EXPECT_EQ(setUp.distanceCovered, 0.0f);
        // Moved two up and three along: a straight line, height included.
        setUp.activeVehicle()->transform().setPosition(start.transform().position() + Vec3(3, 2, 0));
        // The distance is worked out during a frame, so the move shows after this one: sqrt(3 * 3
        // + 2 * 2), about 3.61, where a flat distance would give 3.
        m.frames(1);
        EXPECT_NEAR(setUp.distanceCovered, std::sqrt(13.0f), 1e-4f);
    }
}

// Without a Graphics preference the sun casts no shadows, 1 gives hard ones and 2 soft ones. Each
// case builds a new scene, since the preferences go in when it is made.
TEST(LevelSetUp, TheShadowSettingReachesTheMainLight) {
    struct Case {
        std::map<std::string, int> prefs;
        LightShadows want;
    } cases[] = {{{}, LightShadows::None}, {{{"Graphics", 1}}, LightShadows::Hard}, {{{"Graphics", 2}}, LightShadows::Soft}};
    for (const Case& c : cases) {
        tgtest::MissionScene m("Mission1", c.prefs);
        Light* sun = m.the<GamePlayManager>().directionalLight.get();
        ASSERT_TRUE(sun);
        EXPECT_EQ(m.object("Sun").getComponent<Light>(), sun);
        // "2" keeps what the scene gave the sun.
        EXPECT_EQ(sun->shadows, c.want);
    }
}

}  // namespace
