// The window as a player meets it: a click of the mouse presses the button under it, keys reach
// the input system, a resize reaches the interface, and closing the window quits. Run on SDL's
// offscreen video driver, which needs no display but gives a real GL context.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/Window.h"
#include "engine/ui/UiRect.h"
#include "support/GameRun.h"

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
    m.frames(1);
    window->pollEvents(&m.input, &m.ui);  // the interface takes the window's size
    const Vec2 centre = m.object("Canvas/Mission1").getComponent<UiRect>()->rectOnScreen().center();
    mouse(SDL_MOUSEBUTTONDOWN, centre);
    mouse(SDL_MOUSEBUTTONUP, centre);
    window->pollEvents(&m.input, &m.ui);
    m.frames(2);
    EXPECT_EQ(m.scenes->activeName(), "Mission1");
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

}  // namespace
