// The soldier's controls as a player works them: the jump on the press only, the crouch and aim
// toggles, the weapon-slot buttons (several held at once), reload and fire, and movement relative
// to where the soldier looks. The controls are worked by name, as a script's `control` and `axis`
// lines (and the on-screen controls) work them; the slot buttons also through the keyboard.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Gun.h"
#include "game/characters/PlayerController.h"
#include "support/GameRun.h"

using namespace tg;
using namespace tg::game;

namespace {

// Builds a one-soldier scene from inline JSON and steps it frame by frame, checking what queued
// input does to the motor and its guns. Each test makes its own Soldier, whose constructor loads
// the scene and runs one frame. Key, control and axis events are only queued by the helpers and
// take effect when frames() steps the engine, so a check has to come after a step. Each step lasts
// Dt, a sixtieth of a second, so frame counts stand for time: 30 frames are half a second.
constexpr double Dt = 1.0 / 60.0;

// A soldier with a gun in each of slots 1 to 3.
struct Soldier {
    // Members initialise in the order they are declared, so engine has to stay above input and
    // templates, which are both built from it.
    Engine engine;
    InputSystem& input = engine.add<InputSystem>(engine, tgtest::contentBindings());
    TemplateLibrary templates{engine, ""};
    CharacterMotor* motor = nullptr;
    PlayerController* controls = nullptr;

    Soldier() {
        tgtest::registerAll();
        Log::setConsole(false);
        // The null at index 0 leaves slot 0 empty, which puts A, B and C at indices 1 to 3, so a
        // slot number is also the index into Weapons.
        ParseResult parsed = parseJson(R"({"objects": [
          {"name": "Soldier", "tag": "Player", "components": [
             {"type": "CharacterMotor", "Weapons": [null, {"ref": "Soldier/A", "component": "Gun"},
                {"ref": "Soldier/B", "component": "Gun"}, {"ref": "Soldier/C", "component": "Gun"}]},
             {"type": "PlayerController"}],
           "children": [
             {"name": "A", "components": [{"type": "Gun", "ClipSize": 5, "FireRate": 10, "ReloadTime": 0.5}]},
             {"name": "B", "components": [{"type": "Gun"}]},
             {"name": "C", "components": [{"type": "Gun", "ClipSize": 3, "FireRate": 1000, "ReloadTime": 1}]}]}]})");
        std::vector<std::string> errors;
        // The builder captures parsed and errors by reference, so the change has to be applied
        // before the constructor returns and those locals go.
        engine.requestSceneChange("Soldier", -1, "soldier.json", [&](Engine& e, Scene&) {
            return SceneFile::build(e, templates, *parsed.value, "soldier.json", errors);
        });
        // A refused scene stops the test with the first build error, or with "refused" when none
        // was recorded, before the lookups below use a missing soldier.
        if (!engine.applyPendingSceneChange()) throw std::runtime_error(errors.empty() ? "refused" : errors[0]);
        motor = engine.find("Soldier")->getComponent<CharacterMotor>();
        controls = engine.find("Soldier")->getComponent<PlayerController>();
        frames(1);
    }
    // The console switch is static and outlives the soldier, so it is turned back on for the tests
    // that follow.
    ~Soldier() { Log::setConsole(true); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(Dt);
    }
    void hold(KeyCode k, bool down) { input.queueKey(k, down); }
    void hold(const std::string& control, bool down) { input.queue(ControlEvent{control, down}); }
    void axis(const std::string& name, float v) { input.queue(AxisEvent{name, v}); }
    // Takes two frames, one down and one up. The release has been through a frame on return, so
    // the next press of the same control counts as new.
    void press(const std::string& control) {
        hold(control, true);
        frames(1);
        hold(control, false);
        frames(1);
    }
    // Only slots 1 to 3 may be asked for: slot 0 holds null, and at() throws beyond the list.
    Gun& gun(int slot) { return *motor->Weapons.at(static_cast<std::size_t>(slot)); }
    float y() { return engine.find("Soldier")->transform().position().y; }
};

// The keys that stand for the slot buttons "0".."3".
const KeyCode SlotKey[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4};

TEST(PlayerControls, StartsOnSlotThreeAndTheSlotButtonsSelect) {
    Soldier s;
    EXPECT_EQ(s.motor->weaponSlot(), 3);
    struct Case {
        std::vector<int> held;
        int slot;
    };
    // Every held button applies in the order 0, 1, 2, 3: the highest held wins the frame.
    const Case cases[] = {{{1}, 1}, {{0}, 0}, {{2}, 2}, {{0, 3}, 3}, {{3, 1}, 3}, {{0, 2}, 2}};
    // The cases share one soldier, so each starts from the slot the case before it left selected.
    for (const Case& c : cases) {
        // The keys are queued in the order listed, so {3, 1} shows that the order of pressing does
        // not matter: slot 3 still wins over slot 1.
        for (int k : c.held) s.hold(SlotKey[k], true);
        s.frames(1);
        for (int k : c.held) s.hold(SlotKey[k], false);
        s.frames(1);
        EXPECT_EQ(s.motor->weaponSlot(), c.slot) << ::testing::PrintToString(c.held);
        // With slot 0 selected all three guns must be inactive. The loop starts at 1 because slot
        // 0 has no gun to ask.
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(s.gun(slot).gameObject().activeSelf(), slot == c.slot) << "gun of slot " << slot;
    }
}

TEST(PlayerControls, CrouchAndAimAreTogglesThatLast) {
    Soldier s;
    struct Toggle {
        std::string key;
        // A pointer to the query method lets one loop body check both toggles.
        bool (CharacterMotor::*state)() const;
    };
    for (const Toggle& t : {Toggle{"C", &CharacterMotor::isCrouching}, Toggle{"Z", &CharacterMotor::isZooming}}) {
        SCOPED_TRACE(t.key);
        EXPECT_FALSE((s.motor->*t.state)());
        s.press(t.key);
        // Half a second with the button up: a state that lasted only while the button was held
        // would be off by now.
        s.frames(30);
        EXPECT_TRUE((s.motor->*t.state)()) << "still on, long after the press";
        if (t.key == "C") EXPECT_LT(s.motor->height(), s.motor->StandHeight) << "a shorter capsule";
        // Held down, the button toggles once.
        s.hold(t.key, true);
        // The state is on when this hold begins. Twenty is an even count, so a toggle on each held
        // frame would end switched on again and fail the check below; an odd count would hide it.
        s.frames(20);
        EXPECT_FALSE((s.motor->*t.state)());
        s.hold(t.key, false);
        // The release must not count as another toggle.
        s.frames(5);
        EXPECT_FALSE((s.motor->*t.state)());
    }
    EXPECT_FLOAT_EQ(s.motor->height(), s.motor->StandHeight);
}

TEST(PlayerControls, AJumpIsThePressNotTheHold) {
    Soldier s;
    s.hold("Jump", true);
    s.frames(1);
    EXPECT_GT(s.y(), 0.0f);
    float top = 0;
    // Two seconds with the button still down, enough to rise, land and show any second jump.
    for (int i = 0; i < 120; ++i) {
        s.frames(1);
        top = std::max(top, s.y());
    }
    EXPECT_GT(top, 0.4f);
    EXPECT_FLOAT_EQ(s.y(), 0.0f) << "landed, and held space did not jump again";
    s.hold("Jump", false);
    // The release needs a frame of its own, or the press that follows would not be a new one.
    s.frames(1);
    s.press("Jump");
    EXPECT_GT(s.y(), 0.0f) << "a new press jumps";
}

TEST(PlayerControls, FireEmptiesTheClipThenReloadsAndTheReloadButtonRefills) {
    Soldier s;
    Gun& g = s.gun(3);  // three rounds, a one-second reload
    s.hold("F", true);
    // At FireRate 1000 the gun is ready again on each frame, so three held frames spend the three
    // rounds.
    s.frames(3);
    EXPECT_EQ(g.Clip, 0);
    // The fourth frame fires on the empty clip, which starts the reload.
    s.frames(1);
    EXPECT_TRUE(s.motor->isReloading()) << "an empty gun reloads when fired";
    s.hold("F", false);
    // The reload lasts 60 frames: after 55 the clip must still be empty, and the 10 frames further
    // down carry it past the end.
    s.frames(55);
    EXPECT_EQ(g.Clip, 0);
    s.frames(10);
    EXPECT_FALSE(s.motor->isReloading());
    EXPECT_EQ(g.Clip, 3);

    s.hold("F", true);
    s.frames(1);
    // Only queued here; it is worked in the first frame of the press below, so no second round
    // goes.
    s.hold("F", false);
    EXPECT_EQ(g.Clip, 2);
    s.press("R");
    EXPECT_TRUE(s.motor->isReloading());
    // Switching guns drops the reload under way.
    s.press("1");
    EXPECT_FALSE(s.motor->isReloading());
    s.press("3");
    // 70 frames are longer than the one-second reload, so a clip still at 2 shows that the reload
    // was dropped, not merely paused.
    s.frames(70);
    EXPECT_EQ(g.Clip, 2);
}

TEST(PlayerControls, MovementIsRelativeToTheLookAngle) {
    struct Case {
        float lookYaw;
        Vec2 stick;  // H, V
        Vec3 way;
    };
    // Yaw 0 looks along +Z and yaw 90 along +X, so at 90 a push to the right (H = 1) has to go
    // along -Z.
    const Case cases[] = {
        {0, {0, 1}, {0, 0, 1}},   {0, {1, 0}, {1, 0, 0}},    {90, {0, 1}, {1, 0, 0}},
        {90, {1, 0}, {0, 0, -1}}, {180, {0, -1}, {0, 0, 1}}, {-90, {-1, 0}, {0, 0, -1}},
        {0, {0.2f, 0.2f}, {0.7071f, 0, 0.7071f}},  // a stick pushed a little still runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stick) + " at " + std::to_string(c.lookYaw));
        Soldier s;
        GameObject& o = *s.engine.find("Soldier");
        // The point lies 1000 units away, so the distance run barely changes the angle to it. Yaw
        // 90 gives about (1000, 0, 0).
        const Vec3 look = Vec3(std::sin(glm::radians(c.lookYaw)), 0, std::cos(glm::radians(c.lookYaw))) * 1000.0f;
        s.motor->inputLookAt(look);
        s.frames(1);
        const Vec3 before = o.transform().position();
        // The axes are queued once and keep their value for all the frames below.
        s.axis("H", c.stick.x);
        s.axis("V", c.stick.y);
        for (int i = 0; i < 30; ++i) {
            s.motor->inputLookAt(look);
            s.frames(1);
        }
        const Vec3 moved = o.transform().position() - before;
        // Stops here if the soldier hardly moved, since normalising a zero vector below would give
        // no direction.
        ASSERT_GT(glm::length(moved), 1.0f);
        // A dot product of unit vectors above 0.99 allows about 8 degrees of error.
        EXPECT_GT(glm::dot(glm::normalize(moved), c.way), 0.99f);
        // Always at full magnitude: a run.
        EXPECT_NEAR(glm::length(moved) / (30 * Dt), s.motor->RunSpeed, 0.3f);
    }
}

}  // namespace
