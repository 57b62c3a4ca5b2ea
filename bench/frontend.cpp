// The front end's two speed goals, on Mesa's software renderer at 1280x720:
//   coldStartToMenu     the program started fresh (build scene 0, the splash) in a window on SDL's
//                       offscreen driver, to the end of the frame that first draws the main menu:
//                       the process is started, and stops itself, once per iteration (goal: under
//                       0.5 s)
//   menuToLevelSelection  in one running game, the level-selection scene loaded behind the loading
//                       screen from the main menu, to the end of the first drawn frame of the new
//                       scene, the world and the interface both drawn with OpenGL and waited for
//                       (goal: under 100 ms)
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineComponents.h"
#include "engine/app/LoadingScreen.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"

namespace {

const std::string Content = TOWNGUARD_SOURCE_CONTENT;
const std::string Program = TOWNGUARD_BIN;

// The game from its first scene in a window, for as many frames as the splash takes to hand over
// to the main menu and the menu's first frame: the run ends itself after that frame.
void coldStartToMenu(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path() / ("townguard-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = dir + "/log.txt";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir + "/prefs.sqlite3");
        state.ResumeTiming();
        const pid_t child = fork();
        if (child == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // Build scene 0 is the splash, which hands over to the main menu on frame 4 (frames
            // count from 1, and a frame's scene change comes before its drawing): the run stops
            // after that frame is drawn.
            execl(Program.c_str(), Program.c_str(), "--offscreen", "--trace", "--prefs",
                  (dir + "/prefs.sqlite3").c_str(), "--frames", "4", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        state.PauseTiming();
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::string text;
        if (FILE* in = std::fopen(log.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
            std::fclose(in);
        }
        state.ResumeTiming();
        if (!clean || text.find("F4 trace scene MainMenu") == std::string::npos) {
            state.SkipWithError("the main menu was not up on frame 4 of a clean run");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    GlWindow() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) error = SDL_GetError();
    }
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void menuToLevelSelection(benchmark::State& state) {
    tg::Log::setConsole(false);
    GlWindow gl;
    if (!gl.error.empty()) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    tg::registerEngineComponents();
    tg::game::registerGameComponents();
    std::vector<std::string> errors;
    tg::readClipList(Content + "/clips.json", errors);
    auto store = tg::PrefStore::inMemory();
    {
        tg::Engine engine;
        engine.add<tg::PrefsSystem>(*store);
        engine.add<tg::InputSystem>();
        engine.add<tg::TweenSystem>();
        engine.add<tg::AudioSystem>();
        engine.add<tg::UiSystem>();
        tg::SceneManager& scenes = engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
        tg::Renderer world;
        tg::GlUiRenderer ui;
        const tg::Vec2 size{1280, 720};
        auto drawFrame = [&] {
            engine.frame(1.0 / 60);
            world.draw(engine, size);
            ui.draw(engine, size);
            glFinish();
        };
        // Both scenes seen once, as a player who has been there: models and glyphs are loaded.
        for (const char* warm : {"LevelSelection", "MainMenu"}) {
            scenes.loadScene(warm);
            for (int i = 0; i < 3; ++i) drawFrame();
        }
        long frames = 0;
        for (auto _ : state) {
            tg::LoadingScreen::show("LevelSelection");
            while (scenes.activeName() != "LevelSelection") {
                drawFrame();
                ++frames;
            }
            state.PauseTiming();
            scenes.loadScene("MainMenu");
            for (int i = 0; i < 3; ++i) drawFrame();
            state.ResumeTiming();
        }
        // Frames from the press to the first frame of the new scene, that one included.
        state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    }
}

}  // namespace

BENCHMARK(coldStartToMenu)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(menuToLevelSelection)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
