/*
 * Translates between SDL's event queue and the engine's input events in both directions, and owns
 * the GL context that frames are drawn with. Events polled from SDL are filtered, scaled to
 * drawing surface pixels and queued on the input system. Injected events are scaled the opposite
 * way and pushed into SDL's queue, so they pass through the same filters on the next poll. Both
 * directions share one key table and rely on pad numbers matching SDL's. A frame has to be saved
 * as a picture before it is swapped, since the picture is read from the back buffer.
 */
#include "engine/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace tg {
namespace {

// The desktop's keys the game knows, both ways.
struct KeyPair {
    SDL_Keycode sdl;
    KeyCode key;
};
// Both lookups below search this table, so one entry serves polling and injecting alike. Letters
// and digits are left out because they are worked out by offset.
constexpr KeyPair NamedKeys[] = {
    {SDLK_ESCAPE, KeyCode::Escape},       {SDLK_RETURN, KeyCode::Return},      {SDLK_SPACE, KeyCode::Space},
    {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab},            {SDLK_UP, KeyCode::Up},
    {SDLK_DOWN, KeyCode::Down},           {SDLK_LEFT, KeyCode::Left},          {SDLK_RIGHT, KeyCode::Right},
    {SDLK_LSHIFT, KeyCode::LeftShift},    {SDLK_LCTRL, KeyCode::LeftControl},  {SDLK_LALT, KeyCode::LeftAlt},
    {SDLK_RSHIFT, KeyCode::RightShift},   {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_RALT, KeyCode::RightAlt},
};

// Letters and digits are mapped by their distance from the first one: SDLK_c is 2 past SDLK_a, so
// it becomes KeyCode::A + 2. This needs KeyCode to keep A to Z and Alpha0 to Alpha9 in unbroken
// runs. A key found nowhere gives None, which pollEvents drops.
KeyCode keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k == SDLK_AC_BACK) return KeyCode::Escape;  // the back key of a phone or a remote
    for (const KeyPair& p : NamedKeys)
        if (p.sdl == k) return p.key;
    return KeyCode::None;
}

// The inverse of keyOf, except that Escape goes out as SDLK_ESCAPE and not as the back key,
// because only the former is in the table. Keys without a match give SDLK_UNKNOWN, which keyOf
// turns back into None.
SDL_Keycode sdlKeyOf(KeyCode k) {
    const int i = static_cast<int>(k);
    if (k >= KeyCode::A && k <= KeyCode::Z) return SDLK_a + (i - static_cast<int>(KeyCode::A));
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9) return SDLK_0 + (i - static_cast<int>(KeyCode::Alpha0));
    for (const KeyPair& p : NamedKeys)
        if (p.key == k) return p.sdl;
    return SDLK_UNKNOWN;
}

// Further buttons, such as the side buttons of a mouse, give an empty result, and pollEvents then
// queues nothing for them.
std::optional<MouseButton> mouseButtonOf(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

Uint8 sdlButtonOf(MouseButton b) {
    return b == MouseButton::Left ? SDL_BUTTON_LEFT : b == MouseButton::Right ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
}

// SDL's game controller buttons and axes come in the order of ours.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == static_cast<int>(PadButton::Count));
// The two checks compare only the counts. The order has to be kept by hand, because pollEvents and
// inject cast the numbers straight across.
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT + 1 == static_cast<int>(PadAxis::Count));

// The touch device a script's fingers are put on in a window run.
constexpr SDL_TouchID ScriptTouch = 1;

}  // namespace

// Each failure undoes the steps that succeeded before it, in reverse, since no Window exists yet
// to do it. The error text is taken before the cleanup, which could change what SDL_GetError
// reports.
std::unique_ptr<Window> Window::open(const std::string& title, Vec2 size, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(size.x), static_cast<int>(size.y),
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Creating the context also makes it current, which setting the swap interval further down
    // depends on.
    SDL_GLContext context = SDL_GL_CreateContext(w);
    if (!context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Wait for the display's refresh where the driver allows it (it may not, under Xvfb).
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    // Touches arrive as touches: the on-screen controls follow each finger, so SDL's copies of
    // them as mouse events are not wanted (they are passed over below all the same).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // From here the destructor does the cleaning up. It reads pads_, which stays false unless the
    // controller subsystem comes up, so that subsystem is only shut down if it was started.
    std::unique_ptr<Window> window(new Window(w, context, vsync));
    // Pads are welcome but not needed: a desktop without the subsystem plays on.
    window->pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!window->pads_) Log::warn(std::string("window: no game pads: ") + SDL_GetError());
    return window;
}

// The order matters: pads are closed before their subsystem ends, the cursor is restored while
// video still runs, and the context goes before its window. The video subsystem is shut down last.
Window::~Window() {
    for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (cursorLocked_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (!cursorVisible_) SDL_ShowCursor(SDL_ENABLE);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Scales from window units to surface pixels. With a window 800 wide and a surface 1600 wide, x =
// 100 becomes 200. It adds no offset, so pollEvents can use it for motion deltas as well as
// points. A window of zero size returns the input unchanged instead of dividing by zero.
Vec2 Window::toDrawable(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 d = drawableSize();
    if (ww <= 0 || wh <= 0) return {x, y};
    return {x * d.x / static_cast<float>(ww), y * d.y / static_cast<float>(wh)};
}

// Undoes toDrawable for inject: on that same window, 200 goes back to 100. Here the surface size
// is the divisor, so that is what gets checked for zero.
Vec2 Window::fromDrawable(Vec2 p) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 d = drawableSize();
    if (d.x <= 0 || d.y <= 0) return p;
    return {p.x * static_cast<float>(ww) / d.x, p.y * static_cast<float>(wh) / d.y};
}

// SDL is called only when the wanted state differs from the last one recorded. The lock state is
// recorded before the call, so a refused lock is warned about once per change and not at every
// poll.
void Window::applyCursor(const InputSystem& input) {
    if (input.cursorVisible() != cursorVisible_) {
        cursorVisible_ = input.cursorVisible();
        SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    }
    if (input.cursorLocked() != cursorLocked_) {
        cursorLocked_ = input.cursorLocked();
        // Relative mode keeps the pointer in the window and reports only its motion.
        if (SDL_SetRelativeMouseMode(cursorLocked_ ? SDL_TRUE : SDL_FALSE) != 0)
            Log::warn(std::string("window: the cursor cannot be locked: ") + SDL_GetError());
    }
}

// The cursor is brought up to date first, then the queue is emptied. Without an input system the
// events are still taken out and dropped, so closing the window keeps working.
void Window::pollEvents(InputSystem* input, UiSystem* ui) {
    if (input) applyCursor(*input);
    auto queue = [&](InputEvent e) {
        if (input) input->queue(std::move(e));
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queue(FocusLostEvent{});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // The desktop repeats a held key as further key-downs. Dropping them leaves one
                // down and one up for each press.
                if (e.key.repeat) break;
                if (KeyCode k = keyOf(e.key.keysym.sym); k != KeyCode::None) queue(KeyEvent{k, e.type == SDL_KEYDOWN});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches come as touches below, not as their mouse copies.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (auto b = mouseButtonOf(e.button.button))
                    queue(MouseButtonEvent{*b, e.type == SDL_MOUSEBUTTONDOWN,
                                           toDrawable(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                queue(MouseMotionEvent{toDrawable(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                       toDrawable(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel))});
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // With reversed scrolling SDL reports the opposite sign and marks the event as
                // flipped, so a y of 1 becomes -1 here.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                queue(MouseWheelEvent{Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse's copy of itself
                const Vec2 d = drawableSize();
                const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Down
                                         : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                                  : TouchPhase::Move;
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the surface size directly: 0.5 on a surface 1920 wide is 960.
                queue(TouchEvent{static_cast<PointerId>(e.tfinger.fingerId), phase, Vec2(e.tfinger.x * d.x, e.tfinger.y * d.y)});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // In this event `which` is a device index, while the other controller events carry
                // the joystick instance id, so the id is looked up to serve as the map key.
                // Opening a pad that is already held only adds a reference, which is closed again
                // at once.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (controllers_.count(id))
                        SDL_GameControllerClose(pad);
                    else
                        controllers_[id] = pad;
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                    SDL_GameControllerClose(it->second);
                    controllers_.erase(it);
                }
                // Queued even if the pad was never in the map, so the input system hears of every
                // removal.
                queue(PadRemovedEvent{e.cdevice.which});
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // Newer SDL versions number extra buttons after the D-pad, from Count upwards.
                // They have no PadButton and are dropped.
                if (e.cbutton.button < static_cast<int>(PadButton::Count))
                    queue(PadButtonEvent{e.cbutton.which, static_cast<PadButton>(e.cbutton.button),
                                         e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The raw range is lopsided: 32767 gives exactly 1, but -32768 would give slightly
                // less than -1, hence the lower limit.
                if (e.caxis.axis < static_cast<int>(PadAxis::Count))
                    queue(PadAxisEvent{e.caxis.which, static_cast<PadAxis>(e.caxis.axis),
                                       std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f)});
                break;
            default: break;
        }
    }
    // The interface follows the drawing surface (its first size, and every resize the events
    // above brought in).
    if (ui) {
        const Vec2 size = drawableSize();
        if (ui->screenSize() != size) ui->setScreenSize(size);
    }
}

// Fills in the SDL event that pollEvents will translate back. Wheel, focus and pad removal events
// have no branch here and give false.
bool Window::inject(const InputEvent& event) {
    // Zeroing matters beyond tidiness: `repeat` stays 0 and the mouse's `which` is not
    // SDL_TOUCH_MOUSEID, so pollEvents does not filter these events out.
    SDL_Event e{};
    const Uint32 windowId = SDL_GetWindowID(window_);
    if (auto* k = std::get_if<KeyEvent>(&event)) {
        e.type = k->down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = k->down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sdlKeyOf(k->key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    } else if (auto* b = std::get_if<MouseButtonEvent>(&event)) {
        const Vec2 at = fromDrawable(b->at);
        e.type = b->down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = sdlButtonOf(b->button);
        e.button.state = b->down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        // SDL's mouse positions are whole window units, so a point can shift slightly: at double
        // density, pixel 101 becomes 50.5, is rounded to 51 and comes back as 102.
        e.button.x = static_cast<Sint32>(std::lround(at.x));
        e.button.y = static_cast<Sint32>(std::lround(at.y));
    } else if (auto* m = std::get_if<MouseMotionEvent>(&event)) {
        const Vec2 at = fromDrawable(m->at), by = fromDrawable(m->delta);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = static_cast<Sint32>(std::lround(at.x));
        e.motion.y = static_cast<Sint32>(std::lround(at.y));
        e.motion.xrel = static_cast<Sint32>(std::lround(by.x));
        e.motion.yrel = static_cast<Sint32>(std::lround(by.y));
    } else if (auto* t = std::get_if<TouchEvent>(&event)) {
        const Vec2 d = drawableSize();
        // The position is divided by the surface size below, so a touch cannot be expressed while
        // there is no surface.
        if (d.x <= 0 || d.y <= 0) return false;
        e.type = t->phase == TouchPhase::Down ? SDL_FINGERDOWN : t->phase == TouchPhase::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
        e.tfinger.touchId = ScriptTouch;
        e.tfinger.fingerId = static_cast<SDL_FingerID>(t->finger);
        e.tfinger.x = t->at.x / d.x;
        e.tfinger.y = t->at.y / d.y;
        e.tfinger.pressure = 1.0f;
        e.tfinger.windowID = windowId;
    } else if (auto* pb = std::get_if<PadButtonEvent>(&event)) {
        e.type = pb->down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        // pollEvents passes pad ids on without looking in controllers_, so a scripted pad needs no
        // real device.
        e.cbutton.which = pb->pad;
        e.cbutton.button = static_cast<Uint8>(pb->button);
        e.cbutton.state = pb->down ? SDL_PRESSED : SDL_RELEASED;
    } else if (auto* pa = std::get_if<PadAxisEvent>(&event)) {
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pa->pad;
        e.caxis.axis = static_cast<Uint8>(pa->axis);
        // Clamping first keeps the product within Sint16. A value of -0.5 becomes -16383.5, which
        // is rounded to -16384.
        e.caxis.value = static_cast<Sint16>(std::lround(std::clamp(pa->value, -1.0f, 1.0f) * 32767.0f));
    } else {
        return false;
    }
    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error, so only 1 counts as success.
    if (SDL_PushEvent(&e) != 1) {
        Log::warn(std::string("window: an event could not be queued: ") + SDL_GetError());
        return false;
    }
    return true;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

bool Window::writePng(const std::string& file, std::string& error) const {
    const Vec2 size = drawableSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (w <= 0 || h <= 0) {
        error = "the window has no drawing surface";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w * h * 3));
    // By default GL pads each row to a multiple of 4 bytes. A picture 5 pixels wide has 15-byte
    // rows, which would be written as 16 and run past the end of `pixels`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom up; a picture's top down.
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(w * 3);
    // With h = 3, picture row 0 is copied from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<std::size_t>(h - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
    if (!stbi_write_png(file.c_str(), w, h, 3, flipped.data(), static_cast<int>(row))) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace tg
