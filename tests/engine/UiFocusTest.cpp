// Where the keyboard focus goes when panels open and close: it never stays on a button the player
// can no longer click, the focus frame is drawn where it went in the same frame, the next arrow
// moves on from there, and closing a panel brings the focus back to the button it left. On a small
// board of panels (tests/fixtures/ui/Panels.json) and on the real main menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiNavigator.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/GameRun.h"

using namespace tg;

namespace {

const std::string Fixtures = TOWNGUARD_TEST_FIXTURES;

// The board in an engine of its own, so that a table of cases can start each on a fresh one.
struct FocusBoard {
    FocusBoard() {
        Log::setConsole(false);
        tgtest::registerAll();
        const std::string file = Fixtures + "/ui/Panels.json";
        std::vector<std::string> errors;
        engine.requestSceneChange("Panels", -1, file, [&](Engine& e, Scene&) {
            return SceneFile::buildFile(e, templates, file, errors);
        });
        engine.applyPendingSceneChange();
        EXPECT_TRUE(errors.empty()) << errors.front();
        frames(1);
    }
    ~FocusBoard() { Log::setConsole(true); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
    UiSystem& ui = engine.add<UiSystem>();
    InputSystem& input = engine.add<InputSystem>(tgtest::contentBindings());
    TemplateLibrary templates{engine, Fixtures + "/templates"};

    UiNavigator& nav() { return *engine.find("Canvas")->getComponent<UiNavigator>(); }
    // Any object under the canvas, shown or not, by its path ("Canvas/Settings/Card/Low").
    GameObject& object(const std::string& path) {
        GameObject* canvas = engine.find("Canvas");
        GameObject* o = path == "Canvas" ? canvas : canvas->findChild(path.substr(std::string("Canvas/").size()));
        EXPECT_TRUE(o) << path;
        return *o;
    }
    void show(const std::string& path, bool on) { object(path).setActive(on); }
    std::string focusName() {
        Button* b = nav().focused();
        return b ? b->gameObject().name : "none";
    }
    void key(KeyCode k) {
        input.queueKey(k, true);
        frames(1);
        input.queueKey(k, false);
        frames(1);
    }
    // The frame is drawn round the focused button, or not at all when there is none.
    void expectFrameOnFocus(const std::string& when) {
        GameObject& frame = object("Canvas/Focus");
        Button* b = nav().focused();
        ASSERT_EQ(frame.activeSelf(), b != nullptr) << when;
        if (!b) return;
        const Rect target = b->gameObject().getComponent<UiRect>()->rectInCanvas();
        const Rect drawn = frame.getComponent<UiRect>()->rectInCanvas();
        EXPECT_EQ(drawn.min, target.min - Vec2(nav().highlightMargin)) << when;
        EXPECT_EQ(drawn.max, target.max + Vec2(nav().highlightMargin)) << when;
    }
    // The keys place the focus on Settings: Down finds the first button (Play), Right goes across.
    void focusSettings() {
        key(KeyCode::Down);
        ASSERT_EQ(focusName(), "Play");
        key(KeyCode::Right);
        ASSERT_EQ(focusName(), "Settings");
    }
};

struct PanelCase {
    const char* what;
    std::function<void(FocusBoard&)> open;
    std::string focusOpen;  // where the focus is in the very frame after
    KeyCode arrow;
    std::string focusMoved;  // after the arrow, moved from the focus shown
    std::function<void(FocusBoard&)> close;
    std::string focusClosed;
};

TEST(UiFocus, TheFocusFollowsEveryPanelThatOpensOrClosesAndTheNextArrowGoesOnFromIt) {
    const std::vector<PanelCase> cases = {
        {"a panel opened over the focus", [](FocusBoard& b) { b.show("Canvas/Settings", true); }, "Low",
         KeyCode::Right, "Medium", [](FocusBoard& b) { b.show("Canvas/Settings", false); }, "Settings"},
        {"a panel shown in place of the focus's own",
         [](FocusBoard& b) {
             b.show("Canvas/Main", false);
             b.show("Canvas/Settings", true);
         },
         "Low", KeyCode::Down, "Back",
         [](FocusBoard& b) {
             b.show("Canvas/Settings", false);
             b.show("Canvas/Main", true);
         },
         "Settings"},
        {"the focused button switched off alone", [](FocusBoard& b) { b.show("Canvas/Main/Settings", false); },
         "Quit", KeyCode::Left, "Store", [](FocusBoard& b) { b.show("Canvas/Main/Settings", true); }, "Store"},
        {"the focused button made not interactable",
         [](FocusBoard& b) { b.object("Canvas/Main/Settings").getComponent<Button>()->interactable = false; }, "Quit",
         KeyCode::Up, "Play",  // passing over Settings, straight above, that cannot be clicked
         [](FocusBoard& b) { b.object("Canvas/Main/Settings").getComponent<Button>()->interactable = true; }, "Play"},
        {"a graphic that catches the pointer beside the buttons, covering none",
         [](FocusBoard& b) { b.show("Canvas/Badge", true); }, "Settings", KeyCode::Down, "Quit",
         [](FocusBoard& b) { b.show("Canvas/Badge", false); }, "Quit"},
        {"a cover with nothing to press", [](FocusBoard& b) { b.show("Canvas/Loading", true); }, "none",
         KeyCode::Left, "none", [](FocusBoard& b) { b.show("Canvas/Loading", false); }, "Settings"},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        FocusBoard board;
        board.focusSettings();
        c.open(board);
        board.frames(1);
        EXPECT_EQ(board.focusName(), c.focusOpen);
        board.expectFrameOnFocus("opened");
        board.key(c.arrow);
        EXPECT_EQ(board.focusName(), c.focusMoved);
        c.close(board);
        board.frames(1);
        EXPECT_EQ(board.focusName(), c.focusClosed);
        board.expectFrameOnFocus("closed");
    }
}

TEST(UiFocus, PanelsOpenedOneOverAnotherGiveTheFocusBackInTurn) {
    FocusBoard b;
    b.focusSettings();
    b.show("Canvas/Settings", true);
    b.frames(1);
    b.key(KeyCode::Right);
    ASSERT_EQ(b.focusName(), "Medium");
    b.show("Canvas/Popup", true);
    b.frames(1);
    EXPECT_EQ(b.focusName(), "OK");
    b.expectFrameOnFocus("the pop-up open");
    b.key(KeyCode::Left);  // nothing under the pop-up can be reached
    EXPECT_EQ(b.focusName(), "OK");
    b.show("Canvas/Popup", false);
    b.frames(1);
    EXPECT_EQ(b.focusName(), "Medium");
    b.show("Canvas/Settings", false);
    b.frames(1);
    EXPECT_EQ(b.focusName(), "Settings");
    b.expectFrameOnFocus("both closed");
}

TEST(UiFocus, ReturnInTheFrameAPanelTookTheFocusPressesNothingUnseen) {
    FocusBoard b;
    b.focusSettings();
    b.show("Canvas/Settings", true);
    // Asked before the navigator's own frame turn saw the panel: the focus moves, nothing is pressed.
    EXPECT_FALSE(b.nav().submit());
    EXPECT_EQ(b.focusName(), "Low");
    b.frames(1);
    b.expectFrameOnFocus("after the frame");
    EXPECT_TRUE(b.nav().submit()) << "once shown, Return presses it";
}

TEST(UiFocus, BeforeTheKeysAreUsedOpeningAPanelPlacesNoFocus) {
    // A player on the mouse sees no frame appear.
    FocusBoard b;
    b.show("Canvas/Settings", true);
    b.frames(1);
    EXPECT_EQ(b.focusName(), "none");
    b.expectFrameOnFocus("no keys yet");
    b.key(KeyCode::Right);  // the first key finds a start on the panel on top
    EXPECT_EQ(b.focusName(), "Low");
}

// ---- the real main menu ---------------------------------------------------------------------

std::string at(double seconds, const std::string& action) { return "at " + std::to_string(seconds) + " " + action + "\n"; }
std::string press(double t, const char* key) {
    return at(t, std::string("key ") + key + " down") + at(t + 0.05, std::string("key ") + key + " up");
}

TEST(MainMenuFocus, ArrowsOnTheSettingsPanelMoveFromTheFocusItOpenedWithAndItsCancelGivesItBack) {
    tgtest::GameRun run;
    // Down finds Play, Left goes across to Settings, Return opens it; Right then moves along its top
    // row, Down to the quality row; Escape is its cancel.
    const std::string script = at(0.3, "press AdPlaceholderControls.closeRewardedVideo") + press(1.5, "Down") +
                               press(1.7, "Left") + press(1.9, "Return") + at(2.1, "dump") + press(2.3, "Down") +
                               at(2.5, "dump") + press(2.7, "Right") + at(2.9, "dump") + press(3.1, "Escape") +
                               at(3.3, "dump") + at(3.5, "quit");
    tgtest::RunResult r = run.play("MainMenu", script);
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<long> d = r.dumpFrames();
    ASSERT_EQ(d.size(), 4u) << r.all();
    EXPECT_EQ(r.dumpedText(d[0], "Canvas"), "focus Canvas/Settings/Card/Sound/SoundOff") << r.all();
    EXPECT_TRUE(r.dumpedObject(d[0], "Canvas/Focus")) << "the frame is drawn on the panel";
    EXPECT_EQ(r.dumpedText(d[1], "Canvas"), "focus Canvas/Settings/Card/Quality/Ultra");
    EXPECT_EQ(r.dumpedText(d[2], "Canvas"), "focus Canvas/Settings/Card/Quality/Ultra") << "nothing right of Ultra";
    EXPECT_FALSE(r.dumpedObject(d[3], "Canvas/Settings"));
    EXPECT_EQ(r.dumpedText(d[3], "Canvas"), "focus Canvas/Main/SettingsSlot/Settings");
    EXPECT_TRUE(r.dumpedObject(d[3], "Canvas/Focus"));
}

}  // namespace
