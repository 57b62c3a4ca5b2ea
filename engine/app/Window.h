// Window: the game's window on the desktop, made with SDL2, with an OpenGL 3.3 core context for
// drawing. It turns the desktop's events into the engine's: keys, mouse buttons, motion and
// wheel, touches and game pads into the input system's queue (applied at the frame's input step,
// presses on the interface among them), a resize into the interface's screen size, and closing
// the window into quitting. It shows, hides and locks the system cursor as the input system says.
//
// Screen points handed on are pixels of the drawing surface (its drawable size, which is larger
// than the window's size on a high-density display), from the top left, y down.
#pragma once

#include <memory>
#include <string>

#include <map>

#include "engine/core/Transform.h"
#include "engine/input/Input.h"

struct SDL_Window;
struct _SDL_GameController;

namespace tg {

class UiSystem;

class Window : public InputFeed {
public:
    // Opens a window of `size` (resizable) with a GL 3.3 core context made current. Empty, with
    // the reason in `error`, when there is no display or no such context.
    static std::unique_ptr<Window> open(const std::string& title, Vec2 size, std::string& error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every waiting desktop event on; the interface gets its screen size from here too.
    void pollEvents(InputSystem* input, UiSystem* ui);
    // As an input feed, the window polls at the input step, for this interface.
    void setInterface(UiSystem* ui) { ui_ = ui; }
    void feedInput(InputSystem& input) override { pollEvents(&input, ui_); }
    // Puts an event of a device into the desktop's queue, as the device would (a script's keys, pad,
    // mouse and touches in a window run); false for events no device makes.
    bool inject(const InputEvent& event);
    // Shows what was drawn this frame.
    void swap();
    // Whether the swap waits for the display's refresh.
    bool waitsForRefresh() const { return vsync_; }
    // The drawing surface in pixels.
    Vec2 drawableSize() const;
    // Writes what has been drawn this frame (before the swap) as a PNG; false, with the reason
    // in `error`, when it cannot.
    bool writePng(const std::string& file, std::string& error) const;

private:
    Window(SDL_Window* window, void* context, bool vsync) : window_(window), context_(context), vsync_(vsync) {}
    Vec2 toDrawable(float x, float y) const;
    Vec2 fromDrawable(Vec2 p) const;
    void applyCursor(const InputSystem& input);
    SDL_Window* window_;
    void* context_;  // the SDL_GLContext
    bool vsync_;
    bool pads_ = false;  // the game controller subsystem is up
    std::map<int, _SDL_GameController*> controllers_;  // by joystick instance
    UiSystem* ui_ = nullptr;
    bool cursorVisible_ = true;
    bool cursorLocked_ = false;
};

}  // namespace tg
