// The on-screen controls as a thumb meets them: the stick, the look pad and the buttons feeding
// the control set, several fingers at once, a panel over them, switched off mid-press, copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControls.h"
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
    return InputBindings::load(tgtest::contentDir() + "/input.json", "", errors, warnings);
}

// On the default 1280x720 screen a 1280x720 canvas has a scale of 1: a canvas point (x, y) is the
// screen pixel (x, 720 - y). With the default layout the stick's centre is at (210, 520) and
// its radius 120, "F" is centred at (1140, 570), and (700, 400) is open look pad.
const Vec2 StickCentre{210, 520};
const Vec2 FireButton{1140, 570};
const Vec2 OpenPad{700, 400};

struct OnScreenControlsTest : tgtest::EngineFixture {
    OnScreenControlsTest() {
        tgtest::registerAll();
        canvas.addComponent<Canvas>();
        GameObject& o = engine.createObject("Controls", &canvas);
        UiRect& r = o.addComponent<UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        controls = &o.addComponent<OnScreenControls>();
    }
    InputSystem& input = engine.add<InputSystem>(buildBindings());
    UiSystem& ui = engine.add<UiSystem>();
    InputProbe& probe = engine.createObject("Probe").addComponent<InputProbe>();
    GameObject& canvas = engine.createObject("Canvas");
    OnScreenControls* controls = nullptr;

    std::string frame(std::vector<InputEvent> events = {}) {
        for (auto& e : events) input.queue(std::move(e));
        frames(1);
        return probe.at(engine.clock().frame);
    }
    static TouchEvent touch(PointerId finger, TouchPhase phase, Vec2 at) { return TouchEvent{finger, phase, at}; }
};

TEST_F(OnScreenControlsTest, TheStickFollowsTheThumbWithinItsRim) {
    struct Case {
        Vec2 offset;  // from the stick's centre, screen pixels (y down)
        std::string read;
    };
    const Case cases[] = {
        {{60, 0}, "H=0.5"},
        {{0, -120}, "V=1"},
        {{-30, 60}, "H=-0.25 V=-0.5"},
        {{0, 480}, "V=-1"},  // dragged far past the rim: held at it
        {{300, -400}, "H=0.6 V=0.8"},
    };
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, StickCentre)}), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(frame({touch(1, TouchPhase::Move, StickCentre + c.offset)}), c.read);
    }
    // The knob shows where the thumb is, in canvas units (y up).
    GameObject* knob = controls->gameObject().findChild("Stick/Knob");
    ASSERT_TRUE(knob);
    EXPECT_NEAR(knob->getComponent<UiRect>()->anchoredPosition.x, 0.6f * 120, 1e-3);
    EXPECT_NEAR(knob->getComponent<UiRect>()->anchoredPosition.y, 0.8f * 120, 1e-3);
    EXPECT_EQ(frame({touch(1, TouchPhase::Up, StickCentre + Vec2(30, 0))}), "");
    EXPECT_EQ(knob->getComponent<UiRect>()->anchoredPosition, Vec2(0, 0));
}

TEST_F(OnScreenControlsTest, ButtonsAreHeldByTheFingersOnThem) {
    // Stick and fire at once, with two fingers.
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, StickCentre + Vec2(0, -60)), touch(2, TouchPhase::Down, FireButton)}),
              "F+ F V=0.5");
    // A finger that slides off a button still holds it until it lifts.
    EXPECT_EQ(frame({touch(2, TouchPhase::Move, FireButton + Vec2(400, -300))}), "F V=0.5");
    // A second finger on the same button is no new press; the button goes up with the last one.
    EXPECT_EQ(frame({touch(3, TouchPhase::Down, FireButton)}), "F V=0.5");
    EXPECT_EQ(frame({touch(2, TouchPhase::Up, FireButton)}), "F V=0.5");
    EXPECT_EQ(frame({touch(3, TouchPhase::Up, FireButton), touch(1, TouchPhase::Up, StickCentre)}), "F-");
    // A tap between two frames is a press, as a key's is: held for its frame, up the next.
    EXPECT_EQ(frame({touch(4, TouchPhase::Down, FireButton), touch(4, TouchPhase::Up, FireButton)}), "F+ F");
    EXPECT_EQ(frame(), "F-");
    // The pressed look while held.
    GameObject* fire = controls->gameObject().findChild("Button F");
    ASSERT_TRUE(fire);
    frame({touch(5, TouchPhase::Down, FireButton)});
    EXPECT_EQ(fire->getComponent<Image>()->color, controls->pressedColor);
    frame({touch(5, TouchPhase::Up, FireButton)});
    EXPECT_EQ(fire->getComponent<Image>()->color, controls->color);
}

TEST_F(OnScreenControlsTest, TheLookPadGivesTheDragOfThisFrame) {
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, OpenPad)}), "");
    // 20 pixels right and 10 up, at 0.1 a canvas unit.
    EXPECT_EQ(frame({touch(1, TouchPhase::Move, OpenPad + Vec2(10, -5)), touch(1, TouchPhase::Move, OpenPad + Vec2(20, -10))}),
              "MX=2 MY=1");
    EXPECT_EQ(frame(), "");  // a finger at rest turns nothing
    // On a screen twice as large the canvas is scaled by 2: the same drag in canvas units is
    // twice the pixels.
    ui.setScreenSize({2560, 1440});
    EXPECT_EQ(frame({touch(1, TouchPhase::Move, OpenPad + Vec2(60, -10))}), "MX=2");
}

TEST_F(OnScreenControlsTest, TheMouseWorksThemWhileTheCursorIsFree) {
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, true, StickCentre}}), "");
    // Dragging the stick with the mouse is the stick's, not the mouse look's.
    EXPECT_EQ(frame({MouseMotionEvent{StickCentre + Vec2(120, 0), {120, 0}}}), "H=1");
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, false, StickCentre}}), "");
    // A click on the fire button holds "F" through the button, not as the mouse's left button.
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, true, FireButton}}), "F+ F");
    EXPECT_FALSE(Input::getMouseButton(MouseButton::Left));
    EXPECT_EQ(frame({MouseButtonEvent{MouseButton::Left, false, FireButton}}), "F-");
}

TEST_F(OnScreenControlsTest, APanelOverThemTakesTheTouch) {
    GameObject& panel = engine.createObject("Panel", &canvas);
    UiRect& r = panel.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    panel.addComponent<Image>().raycastTarget = true;
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, FireButton)}), "");
    EXPECT_EQ(frame({touch(1, TouchPhase::Up, FireButton)}), "");
    panel.setActive(false);
    EXPECT_EQ(frame({touch(2, TouchPhase::Down, FireButton)}), "F+ F");
}

TEST_F(OnScreenControlsTest, SwitchedOffMidPressTheyLetGo) {
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, FireButton), touch(2, TouchPhase::Down, StickCentre + Vec2(-120, 0))}),
              "F+ F H=-1");
    controls->gameObject().setActive(false);  // the heads-up display hidden behind a panel
    EXPECT_EQ(frame(), "F-");
    EXPECT_EQ(input.capturedPointers(), 0u);
    // The fingers lifting later change nothing; back on, the controls start at rest.
    EXPECT_EQ(frame({touch(1, TouchPhase::Up, FireButton), touch(2, TouchPhase::Up, StickCentre)}), "");
    controls->gameObject().setActive(true);
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(controls->stick(), Vec2(0, 0));
}

TEST_F(OnScreenControlsTest, ACopyHasOneSetOfPartsOfItsOwn) {
    GameObject& copy = engine.spawn(controls->gameObject(), &canvas);
    frames(1);
    int sticks = 0, fires = 0;
    for (GameObject* child : copy.children()) {
        sticks += child->name == "Stick";
        fires += child->name == "Button F";
    }
    EXPECT_EQ(sticks, 1);
    EXPECT_EQ(fires, 1);
    // The copy lies over the original and takes the touch for itself.
    EXPECT_EQ(frame({touch(1, TouchPhase::Down, FireButton)}), "F+ F");
    EXPECT_TRUE(copy.getComponent<OnScreenControls>()->buttonHeld("F"));
    EXPECT_FALSE(controls->buttonHeld("F"));
}

TEST(OnScreenControlsChecks, FaultsOfTheSceneDataAreNamed) {
    struct Case {
        std::function<void(OnScreenControls&)> change;
        std::string fault;
    };
    const Case cases[] = {
        {[](OnScreenControls& c) { c.stickRadius = 0; }, "stickRadius must be above 0"},
        {[](OnScreenControls& c) { c.lookPadMin = {0.9f, 0}; c.lookPadMax = {0.5f, 1}; },
         "lookPadMin must lie below and left of lookPadMax"},
        {[](OnScreenControls& c) { c.buttons.push_back({"F", "", {1, 0}, {0, 0}, 50}); },
         "buttons[10]: \"F\" is there twice"},
        {[](OnScreenControls& c) { c.buttons[0].name.clear(); }, "buttons[0]: a button needs the name of the control it holds"},
        {[](OnScreenControls& c) { c.buttons[2].size = -5; }, "buttons[2]: size must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        OnScreenControls controls;
        std::vector<std::string> faults;
        controls.validate(faults);
        EXPECT_TRUE(faults.empty());
        c.change(controls);
        controls.validate(faults);
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end()) << ::testing::PrintToString(faults);
    }
}

TEST(OnScreenControlsChecks, TheDefaultSetHoldsEveryButtonOfTheControlSetOnce) {
    std::vector<std::string> names;
    for (const OnScreenButton& b : OnScreenControls::defaultButtons()) names.push_back(b.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3", "C", "F", "Jump", "R", "Sprint", "Z"}));
}

}  // namespace
