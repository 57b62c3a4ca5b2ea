// The window as a player meets it: a click of the mouse presses the button under it, keys reach
// the input system, a resize reaches the interface, and closing the window quits. Run on SDL's
// offscreen video driver, which needs no display but gives a real GL context.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/Scenario.h"
#include "engine/app/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OnScreenControls.h"
#include "engine/ui/UiRect.h"
#include "support/GameRun.h"
#include "support/InputProbe.h"

using namespace tg;

namespace {

struct WindowTest : ::testing::Test {
    std::unique_ptr<Window> window;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = Window::open("Townguard test", {1280, 720}, error);
        ASSERT_TRUE(window) << error;
        Application::resetQuit();
    }
    void TearDown() override { Application::resetQuit(); }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void mouse(Uint32 type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        push(e);
    }
    static void key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        push(e);
    }
};

TEST_F(WindowTest, AMouseClickPressesTheButtonUnderIt) {
    tgtest::MissionScene m("MainMenu");
    m.seconds(1.5);  // the intro's buttons are home
    window->pollEvents(&m.input, &m.ui);  // the interface takes the window's size
    const Vec2 centre = m.object("Canvas/Main/GunsSlot/Guns").getComponent<UiRect>()->rectOnScreen().center();
    mouse(SDL_MOUSEBUTTONDOWN, centre);
    mouse(SDL_MOUSEBUTTONUP, centre);
    window->pollEvents(&m.input, &m.ui);
    m.frames(2);
    EXPECT_TRUE(m.active("Canvas/GunStore"));
    EXPECT_FALSE(m.active("Canvas/Main"));
}

TEST_F(WindowTest, KeysResizesAndClosingReachTheGame) {
    tgtest::MissionScene m("MainMenu");
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_F1);  // no key of the game's: passed over
    window->pollEvents(&m.input, &m.ui);
    m.frames(1);
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    key(SDL_KEYUP, SDLK_ESCAPE);
    window->pollEvents(&m.input, &m.ui);
    m.frames(1);
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));

    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 960, 540);  // as a player drags its corner
    window->pollEvents(&m.input, &m.ui);
    EXPECT_EQ(m.ui.screenSize(), Vec2(960, 540));

    EXPECT_FALSE(Application::quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pollEvents(&m.input, &m.ui);
    EXPECT_TRUE(Application::quitRequested());
}

// An engine as a window run puts it together: the window feeding the input step, a script whose
// keys and touches go through the window's queue, the on-screen controls, and a probe.
struct WindowInput {
    explicit WindowInput(Window& window, const std::string& script) {
        tgtest::registerAll();
        std::vector<std::string> errors, warnings;
        input.setBindings(InputBindings::load(tgtest::contentDir() + "/input.json", "", errors, warnings));
        std::string error;
        auto parsed = Scenario::parse(script, "hands.txt", error);
        EXPECT_TRUE(parsed) << error;
        runner = &engine.add<ScenarioRunner>(*parsed);
        runner->setDevice([&window, this](const InputEvent& e) {
            if (!window.inject(e)) input.queue(e);
        });
        window.setInterface(&ui);
        input.addFeed(&window);
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        engine.createObject("Controls", &canvas).addComponent<OnScreenControls>();
    }
    Engine engine;
    InputSystem& input = engine.add<InputSystem>();
    UiSystem& ui = engine.add<UiSystem>();
    ScenarioRunner* runner = nullptr;
    tgtest::InputProbe& probe = engine.createObject("Probe").addComponent<tgtest::InputProbe>();
};

TEST_F(WindowTest, TheWindowsEventsAndAScriptsReachComponentsInOneFrame) {
    WindowInput w(*window, "at 0 key Space down\nat 0 control Z down\nat 0 touch 1 down 270 460\n");
    key(SDL_KEYDOWN, SDLK_r);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.which = 5;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
    push(pad);
    SDL_Event finger{};  // a thumb on the fire button, where the screen's touch device puts it
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 9;
    finger.tfinger.fingerId = 2;
    finger.tfinger.x = 1140.0f / 1280.0f;
    finger.tfinger.y = 570.0f / 720.0f;
    push(finger);
    w.engine.frame(1.0 / 60);
    // The stick half way right and forward under the script's thumb, fire under the desktop's.
    EXPECT_EQ(w.probe.at(1), "Jump+ Jump 0+ 0 R+ R F+ F Z+ Z H=0.5 V=0.5");
    EXPECT_FALSE(w.runner->failed());
    w.input.removeFeed(window.get());
}

TEST_F(WindowTest, TheCursorIsShownHiddenAndLockedAsTheGameSays) {
    WindowInput w(*window, "");
    w.engine.frame(1.0 / 60);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    LogCapture log;
    Cursor::setVisible(false);
    Cursor::setLocked(true);
    w.engine.frame(1.0 / 60);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // Locked in relative mode where the driver has one (the offscreen driver has none, and says so).
    EXPECT_TRUE(SDL_GetRelativeMouseMode() == SDL_TRUE ||
                log.containsSubstring(LogLevel::Warn, "window: the cursor cannot be locked: "));
    Cursor::setVisible(true);
    Cursor::setLocked(false);
    w.engine.frame(1.0 / 60);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    w.input.removeFeed(window.get());
}

}  // namespace
