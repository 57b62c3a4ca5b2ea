// Window: the game's window on the desktop, made with SDL2, with an OpenGL 3.3 core context for
// drawing. It turns the desktop's events into the engine's: keys into the input system's queue,
// the mouse's left button and touches into pointer presses on the interface, a resize into the
// interface's screen size, and closing the window into quitting.
//
// Screen points handed to the interface are pixels of the drawing surface (its drawable size,
// which is larger than the window's size on a high-density display), from the top left, y down.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Transform.h"

struct SDL_Window;

namespace tg {

class InputSystem;
class UiSystem;

class Window {
public:
    // Opens a window of `size` (resizable) with a GL 3.3 core context made current. Empty, with
    // the reason in `error`, when there is no display or no such context.
    static std::unique_ptr<Window> open(const std::string& title, Vec2 size, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every waiting desktop event on; the interface gets its screen size from here too.
    void pollEvents(InputSystem* input, UiSystem* ui);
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
    SDL_Window* window_;
    void* context_;  // the SDL_GLContext
    bool vsync_;
};

}  // namespace tg
