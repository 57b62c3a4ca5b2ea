// Input as a player's hands and a script make it: keys, the mouse, a pad and a script's control
// lines feeding the control set through the build's bindings, read by a component in the same
// frame they were queued for; presses on the interface kept off the game's buttons; the cursor.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "support/GameRun.h"
#include "support/InputProbe.h"

using namespace tg;
using tgtest::InputProbe;

namespace {

InputBindings buildBindings() {
    std::vector<std::string> errors, warnings;
    InputBindings b = InputBindings::load(tgtest::contentDir() + "/input.json", "", errors, warnings);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return b;
}

struct InputTest : tgtest::EngineFixture {
    InputTest() { tgtest::registerAll(); }
    InputSystem& input = engine.add<InputSystem>(buildBindings());
    UiSystem& ui = engine.add<UiSystem>();
    InputProbe& probe = engine.createObject("Probe").addComponent<InputProbe>();

    // Queues the events, runs one frame, and says what the probe read in it.
    std::string frame(std::vector<InputEvent> events = {}) {
        for (auto& e : events) input.queue(std::move(e));
        frames(1);
        return probe.at(engine.clock().frame);
    }

    Button& clickableButton() { return *engine.find("Pause")->getComponent<Button>(); }
    // A button in the middle of the screen that calls the probe's Clicked.
    Button& clickable() {
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = engine.createObject("Pause", &canvas);
        UiRect& r = o.addComponent<UiRect>();
        r.size = {200, 100};
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        ButtonBinding binding;
        binding.target = probe.gameObject().ref();
        binding.component = "InputProbe";
        binding.operation = "Clicked";
        b.onClick.push_back(binding);
        return b;
    }
};

TEST_F(InputTest, KeysFeedTheControlSetTheFrameTheyArePressed) {
    struct Case {
        KeyCode key;
        std::string pressed, released;
    };
    const Case cases[] = {
        {KeyCode::Space, "Jump+ Jump", "Jump-"},   {KeyCode::C, "C+ C", "C-"},
        {KeyCode::Alpha1, "0+ 0", "0-"},           {KeyCode::Alpha4, "3+ 3", "3-"},
        {KeyCode::R, "R+ R", "R-"},                {KeyCode::LeftShift, "Sprint+ Sprint", "Sprint-"},
        {KeyCode::W, "V=1", ""},                   {KeyCode::S, "V=-1", ""},
        {KeyCode::A, "H=-1", ""},                  {KeyCode::D, "H=1", ""},
        {KeyCode::Up, "V=1", ""},                  {KeyCode::Left, "H=-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(keyName(c.key));
        EXPECT_EQ(frame({KeyEvent{c.key, true}}), c.pressed);
        EXPECT_EQ(frame({KeyEvent{c.key, false}}), c.released);
        EXPECT_EQ(frame(), "");
    }
}

TEST_F(InputTest, APressWithinOneFrameHoldsItsButtonForThatFrame) {
    // At 15 fps a click is often down and up before the frame's input step: the gun fires while
    // "F" is held, so the button must read held for that frame, with one down and one up edge.
    struct Source {
        std::string what;
        std::function<InputEvent(bool)> event;
        std::string button;
        std::function<bool()> raw;  // the device's own read, where it has one
    };
    const Source sources[] = {
        {"Space", [](bool d) -> InputEvent { return KeyEvent{KeyCode::Space, d}; }, "Jump",
         [] { return Input::getKey(KeyCode::Space); }},
        {"left button", [](bool d) -> InputEvent { return MouseButtonEvent{MouseButton::Left, d, {100, 100}}; }, "F",
         [] { return Input::getMouseButton(MouseButton::Left); }},
        {"pad A", [](bool d) -> InputEvent { return PadButtonEvent{0, PadButton::A, d}; }, "Jump", nullptr},
        {"script line", [](bool d) -> InputEvent { return ControlEvent{"R", d}; }, "R", nullptr},
    };
    struct Case {
        std::string name;
        std::vector<std::vector<bool>> frames;  // the presses (true) and releases of each frame
        std::vector<std::string> readings;      // with "X" standing for the button
        std::vector<bool> rawHeld;
    };
    const Case cases[] = {
        {"down and up in one frame", {{true, false}, {}, {}}, {"X+ X", "X-", ""}, {true, false, false}},
        {"down, then up the next frame", {{true}, {false}, {}}, {"X+ X", "X-", ""}, {true, false, false}},
        {"up and down again in one frame", {{true}, {false, true}, {false}}, {"X+ X", "X", "X-"}, {true, true, false}},
        {"two taps in one frame", {{true, false, true, false}, {}}, {"X+ X", "X-"}, {true, false}},
    };
    for (const Source& src : sources) {
        for (const Case& c : cases) {
            SCOPED_TRACE(src.what + ": " + c.name);
            for (std::size_t i = 0; i < c.frames.size(); ++i) {
                std::vector<InputEvent> events;
                for (bool d : c.frames[i]) events.push_back(src.event(d));
                std::string want = c.readings[i];
                for (std::size_t at = want.find('X'); at != std::string::npos; at = want.find('X', at + src.button.size()))
                    want.replace(at, 1, src.button);
                EXPECT_EQ(frame(std::move(events)), want) << "frame " << i;
                EXPECT_EQ(Input::getButton(src.button), c.rawHeld[i]) << "frame " << i;
                if (src.raw) EXPECT_EQ(src.raw(), c.rawHeld[i]) << "frame " << i;
            }
        }
    }
}

TEST_F(InputTest, HeldButtonsAndTheirEdges) {
    // Two sources holding one button: letting one go is no release.
    EXPECT_EQ(frame({KeyEvent{KeyCode::C, true}}), "C+ C");
    EXPECT_EQ(frame({PadButtonEvent{0, PadButton::B, true}}), "C");
    EXPECT_EQ(frame({KeyEvent{KeyCode::C, false}}), "C");
    EXPECT_EQ(frame({PadButtonEvent{0, PadButton::B, false}}), "C-");
    // Opposing keys cancel; the source farthest from rest wins a stick.
    EXPECT_EQ(frame({KeyEvent{KeyCode::A, true}, KeyEvent{KeyCode::D, true}}), "");
    EXPECT_EQ(frame({KeyEvent{KeyCode::A, false}, AxisEvent{"H", -0.5f}}), "H=1");
    EXPECT_EQ(frame({KeyEvent{KeyCode::D, false}}), "H=-0.5");
}

TEST_F(InputTest, ScriptLinesHoldUntilLetGo) {
    EXPECT_EQ(frame({ControlEvent{"F", true}}), "F+ F");
    EXPECT_EQ(frame(), "F");
    EXPECT_EQ(frame({ControlEvent{"F", false}}), "F-");
    EXPECT_EQ(frame({ControlEvent{"Z", true}, ControlEvent{"Z", false}}), "Z+ Z");
    EXPECT_EQ(frame(), "Z-");
    EXPECT_EQ(frame({AxisEvent{"V", 0.7f}}), "V=0.7");
    EXPECT_EQ(frame(), "V=0.7");
    // An axis past the stick's travel reads at its end; a look delta has no end.
    EXPECT_EQ(frame({AxisEvent{"V", 3.0f}, AxisEvent{"MX", 3.0f}}), "V=1 MX=3");
    EXPECT_EQ(frame({AxisEvent{"V", 0.0f}, AxisEvent{"MX", 0.0f}}), "");
}

// New bindings (a player's file read again) keep what a script holds and read it under the new
// ones, also for names the old bindings did not have.
TEST_F(InputTest, ScriptLinesHoldAcrossNewBindings) {
    EXPECT_EQ(frame({ControlEvent{"F", true}, AxisEvent{"V", 0.5f}}), "F+ F V=0.5");
    InputBindings more = buildBindings();
    more.buttons.insert(more.buttons.begin(), NamedButton{"Wave", {}});
    more.axes.insert(more.axes.begin(), NamedAxis{"Lean", false, {}});
    input.setBindings(more);
    EXPECT_EQ(frame(), "F+ F V=0.5") << "new bindings read every button afresh";
    EXPECT_EQ(frame({ControlEvent{"Wave", true}, AxisEvent{"Lean", -0.25f}}), "F V=0.5");
    EXPECT_TRUE(input.button("Wave"));
    EXPECT_EQ(input.axis("Lean"), -0.25f);
    EXPECT_EQ(frame({ControlEvent{"F", false}}), "F- V=0.5");
    EXPECT_TRUE(input.button("Wave"));
}

TEST_F(InputTest, MouseMotionIsALookDeltaOfOneFrame) {
    // 0.1 look units a pixel; the screen's y runs down, a look's up.
    EXPECT_EQ(frame({MouseMotionEvent{{650, 340}, {10, -20}}}), "MX=1 MY=2");
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(input.mousePosition(), Vec2(650, 340));
    // Two motions between frames add up; the sensitivity scales them.
    Input::setMouseSensitivity(0.5f);
    EXPECT_EQ(frame({MouseMotionEvent{{655, 340}, {5, 0}}, MouseMotionEvent{{660, 340}, {5, 0}}}), "MX=5");
    Input::setMouseSensitivity(-1.0f);  // passed over
    EXPECT_EQ(Input::mouseSensitivity(), 0.5f);
}

TEST_F(InputTest, APadFeedsTheSameNames) {
    // Inside the dead zone nothing moves; past it the stick's travel is spread over what is left.
    EXPECT_EQ(frame({PadAxisEvent{3, PadAxis::LeftX, 0.15f}}), "");
    EXPECT_EQ(frame({PadAxisEvent{3, PadAxis::LeftX, 0.6f}}), "H=0.5");
    // A stick pushed up (SDL's y runs down) is forward; the trigger past half way fires.
    EXPECT_EQ(frame({PadAxisEvent{3, PadAxis::LeftY, -1.0f}, PadAxisEvent{3, PadAxis::RightTrigger, 0.8f}}),
              "F+ F H=0.5 V=1");
    // The right stick turns the view by so much a second of real time (40, a 60th of it here).
    EXPECT_EQ(frame({PadAxisEvent{3, PadAxis::RightX, 1.0f}}), "F H=0.5 V=1 MX=0.6667");
    // A pad that goes away lets go of all it held.
    EXPECT_EQ(frame({PadRemovedEvent{3}}), "F-");
    EXPECT_EQ(frame({PadButtonEvent{4, PadButton::DPadLeft, true}}), "3+ 3");
}

TEST_F(InputTest, AClickOnTheInterfaceIsNotTheGamesButton) {
    LogCapture log;
    clickable();
    const Vec2 centre{640, 360}, aside{100, 100};
    // Over the button: the button is clicked, "F" (the left button) never held.
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, true, centre}}), "");
    EXPECT_EQ(input.capturedPointers(), 1u);
    EXPECT_FALSE(log.contains(LogLevel::Info, "probe clicked"));
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, false, centre}}), "");
    EXPECT_EQ(log.count(LogLevel::Info, "probe clicked"), 1u);
    EXPECT_FALSE(Input::getMouseButtonUp(MouseButton::Left));
    // Beside it, the left button is the game's; the right one always is.
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, true, aside}}), "F+ F");
    EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Left));
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, false, aside}, MouseButtonEvent{MouseButton::Right, true, centre}}),
              "F- Z+ Z");
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Right, false, centre}}), "Z-");
    // With the cursor locked the mouse points at nothing: the same press fires.
    Cursor::setLocked(true);
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, true, centre}}), "F+ F");
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, false, centre}}), "F-");
    EXPECT_EQ(log.count(LogLevel::Info, "probe clicked"), 1u);
}

TEST_F(InputTest, ATouchOnTheInterfaceClicksIt) {
    LogCapture log;
    clickable();
    frame({TouchEvent{7, TouchPhase::Down, {640, 360}}, TouchEvent{7, TouchPhase::Up, {645, 362}}});
    EXPECT_EQ(log.count(LogLevel::Info, "probe clicked"), 1u);
    // A finger that slides off before it lifts clicks nothing, as with the mouse.
    frame({TouchEvent{8, TouchPhase::Down, {640, 360}}});
    frame({TouchEvent{8, TouchPhase::Move, {10, 10}}, TouchEvent{8, TouchPhase::Up, {10, 10}}});
    EXPECT_EQ(log.count(LogLevel::Info, "probe clicked"), 1u);
    EXPECT_EQ(input.capturedPointers(), 0u);
}

TEST_F(InputTest, SwitchingAwayLetsGoOfEverythingAndClicksNothing) {
    LogCapture log;
    clickable();
    EXPECT_EQ(frame({KeyEvent{KeyCode::W, true}, MouseButtonEvent{MouseButton::Right, true, {100, 100}},
                     PadButtonEvent{0, PadButton::A, true}, TouchEvent{1, TouchPhase::Down, {640, 360}}}),
              "Jump+ Jump Z+ Z V=1");
    EXPECT_EQ(frame({FocusLostEvent{}}), "Jump- Z-");
    EXPECT_EQ(input.capturedPointers(), 0u);
    // The finger on the button lifts while the game is away: no click.
    EXPECT_EQ(frame({TouchEvent{1, TouchPhase::Up, {640, 360}}, KeyEvent{KeyCode::W, false}}), "");
    EXPECT_FALSE(log.contains(LogLevel::Info, "probe clicked"));
    EXPECT_FALSE(clickableButton().pressed());
}

TEST_F(InputTest, AnUnknownNameReadsIdleWithOneErrorRecord) {
    LogCapture log;
    frames(1);
    EXPECT_FALSE(Controls::button("Fly"));
    EXPECT_FALSE(Controls::buttonDown("Fly"));
    EXPECT_EQ(Controls::axis("Roll"), 0.0f);
    EXPECT_EQ(log.count(LogLevel::Error, "input: no button named \"Fly\" in the bindings"), 1u);
    EXPECT_EQ(log.count(LogLevel::Error, "input: no axis named \"Roll\" in the bindings"), 1u);
}

TEST_F(InputTest, TheCursorIsTracedWhenItChanges) {
    Log::setTracing(true);
    LogCapture log;
    EXPECT_TRUE(Cursor::visible());
    for (int i = 0; i < 3; ++i) Cursor::setVisible(false);  // as a component that hides it every frame
    Cursor::setLocked(true);
    Cursor::setVisible(true);
    EXPECT_TRUE(Cursor::locked());
    EXPECT_EQ(log.messages(LogLevel::Trace),
              (std::vector<std::string>{"cursor visible 0", "cursor locked 1", "cursor visible 1"}));
}

TEST(InputWithoutASystem, EverythingReadsIdle) {
    Engine engine;
    engine.frame(1.0 / 60);
    EXPECT_FALSE(Controls::button("F"));
    EXPECT_EQ(Controls::axis("H"), 0.0f);
    EXPECT_TRUE(Cursor::visible());
    Cursor::setLocked(true);  // nothing to lock: no harm
    EXPECT_FALSE(Cursor::locked());
}

}  // namespace
