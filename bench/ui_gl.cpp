// One frame of the main menu drawn with OpenGL (GlUiRenderer) into Mesa's offscreen context, to
// the end of the GPU's work (glFinish): what drawing the interface costs a frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"

namespace {

// Measures drawing the main menu through OpenGL with no visible window. It makes a hidden window
// and a 3.3 core context, builds an engine with the systems added below, loads the menu scene and
// lets it run briefly. One untimed draw comes first, then the loop repeats the draw alone. The
// engine does not advance inside the loop, so its iterations draw the same menu state.
const std::string Content = TOWNGUARD_SOURCE_CONTENT;

void menuFrameWithGl(benchmark::State& state) {
    tg::Log::setConsole(false);
    // SDL picks its video driver when the subsystem starts, so this has to come first; the 1
    // replaces a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Context attributes apply to windows and contexts created afterwards, hence their place
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves the context null as well, so the single check below covers both
    // failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError(SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return;
    }
    {
        tg::registerEngineComponents();
        tg::game::registerGameComponents();
        std::vector<std::string> errors;
        tg::readClipList(Content + "/clips.json", errors);
        tg::Engine engine;
        engine.add<tg::PrefsSystem>();
        engine.add<tg::InputSystem>();
        engine.add<tg::TweenSystem>();
        engine.add<tg::AudioSystem>();
        engine.add<tg::UiSystem>();
        tg::SceneManager& scenes = engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
        scenes.loadScene("MainMenu");
        // Twelve steps of 1/60 s give the menu 0.2 s of engine time before it is drawn.
        for (int i = 0; i < 12; ++i) engine.frame(1.0 / 60);

        tg::GlUiRenderer renderer;
        if (!renderer.ok()) state.SkipWithError(renderer.error().c_str());
        renderer.draw(engine, {1280, 720});  // bakes the menu's glyphs
        // Waits for the warm-up draw, which would otherwise spill into the first timed iteration.
        glFinish();
        for (auto _ : state) {
            renderer.draw(engine, {1280, 720});
            glFinish();
        }
    }
    // The inner block has ended by now, so the renderer and then the engine were destroyed while
    // the context still existed; GL objects can only be released with it current.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(menuFrameWithGl)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
