// The world drawn on Mesa's software renderer at 1280x720, with twenty animated people in view:
// a street of the game's own models (blocks, cars, lamps with their lights, props) under a sun
// with soft shadows. Side by side, in the same run and context:
//   plainClear          the floor: clearing the screen and waiting for it, nothing drawn
//   streetFrame/<level> one whole frame (the animation step, the world, glFinish) at a quality level;
//                       workMs is the CPU time of all the process's threads a frame (the
//                       rasteriser's included), steadier than the wall-clock time on a busy machine
//   prepareOnly/<level> the CPU side of our drawing alone: culling, detail levels, lights,
//                       deforming the people, ordering the draws (no GL)
//   loadStreet/cold     the street's scene file to its first frame, every model read from disk
//   loadStreet/warm     the same with the models already in the cache (a restart)
//   loadMission/cold    Mission 1 with its town, to its first frame, every model read from disk
//   loadMission/warm    the same with the models in the cache
// Run it again with LP_NUM_THREADS=2 for the two-core figures.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/app/EngineComponents.h"
#include "engine/app/QualitySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"
#include "engine/render/Models.h"
#include "engine/render/Renderer.h"

namespace {

const std::string Content = TOWNGUARD_SOURCE_CONTENT;
constexpr int Width = 1280, Height = 720;

struct Gl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Gl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
};
Gl& gl() {
    static Gl g;
    return g;
}

// The street as a scene file: what a mission's town gives the renderer, in one place.
std::string streetScene() {
    std::ostringstream s;
    s << R"({"name": "BenchStreet", "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 2.2, -10], "rotation": [8, 0, 0]},
   "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 600}]},
  {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
   "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.0, "shadows": "Soft"}]},
  {"name": "Ground", "transform": {"scale": [30, 1, 30]}, "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.45, 0.5, 0.4]}]},
  {"name": "Road", "transform": {"position": [0, 0.02, 0], "scale": [1.4, 1, 30]}, "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.3, 0.3, 0.32]}]})";
    const char* buildings[] = {"apartment", "bank", "office", "school", "shop", "tenement"};
    for (int i = 0; i < 24; ++i) {
        const int side = i % 2 ? 1 : -1;
        s << ",\n  {\"name\": \"Block" << i << "\", \"transform\": {\"position\": [" << side * 28 << ", 0, " << -20 + (i / 2) * 26
          << "], \"rotation\": [0, 90, 0]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"buildings/"
          << buildings[i % 6] << "\"}]}";
    }
    for (int i = 0; i < 12; ++i) {
        const int side = i % 2 ? 1 : -1;
        s << ",\n  {\"name\": \"Lamp" << i << "\", \"transform\": {\"position\": [" << side * 7.5 << ", 0, " << -8 + (i / 2) * 16
          << "]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"props/lamp_post\"}], \"children\": [{\"name\": \"Light\", "
             "\"transform\": {\"position\": [0, 5, 0]}, \"components\": [{\"type\": \"Light\", \"lightType\": \"Point\", \"range\": 10, "
             "\"intensity\": 1.2, \"color\": [1, 0.85, 0.6]}]}]}";
    }
    const char* cars[] = {"cars/coupe", "cars/hatchback", "cars/saloon", "cars/pickup", "cars/bus"};
    for (int i = 0; i < 8; ++i)
        s << ",\n  {\"name\": \"Car" << i << "\", \"transform\": {\"position\": [" << (i % 2 ? 5 : -5) << ", 0, " << -2 + i * 9
          << "]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"" << cars[i % 5] << "\"}]}";
    const char* props[] = {"props/hydrant", "props/bin", "props/bollard", "props/barrel", "props/crate", "props/bench"};
    for (int i = 0; i < 18; ++i)
        s << ",\n  {\"name\": \"Prop" << i << "\", \"transform\": {\"position\": [" << (i % 2 ? 7 : -7) << ", 0, " << -6 + i * 5
          << "]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"" << props[i % 6] << "\"}]}";
    const char* people[] = {"people/soldier", "people/thug", "people/terrorist", "people/civilian"};
    for (int i = 0; i < 20; ++i)
        s << ",\n  {\"name\": \"Person" << i << "\", \"transform\": {\"position\": [" << -4.5 + (i % 5) * 2.2 << ", 0, " << (i / 5) * 6
          << "], \"rotation\": [0, " << (i * 37) % 360 << ", 0]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \""
          << people[i % 4] << "\"}, {\"type\": \"Animator\", \"controller\": \"Soldier\"}]}";
    s << "\n]}\n";
    return s.str();
}

const std::string& streetFile() {
    static const std::string file = [] {
        const std::string f = "/tmp/townguard-bench-street.json";
        std::ofstream(f) << streetScene();
        return f;
    }();
    return file;
}

struct Street {
    tg::Engine engine;
    tg::SceneManager* scenes;
    explicit Street() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            tg::registerEngineComponents();
        }
        tg::Models::setContentDir(Content);
        engine.add<tg::AnimationSystem>();
        std::vector<std::string> errors;
        scenes = &engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
        scenes->loadScene(streetFile());
        engine.frame(1.0 / 60);
        // Everyone on the move at a different pace, as in a fight.
        int i = 0;
        for (tg::Animator* a : engine.findObjectsOfType<tg::Animator>()) a->setFloat("Speed", static_cast<float>(i++ % 4) * 1.6f);
    }
};

// CPU seconds of every thread of the process (ours and the rasteriser's): the work a frame takes,
// which a busy machine stretches less than the wall-clock time.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool ready(benchmark::State& state) {
    tg::Log::setConsole(false);
    if (!gl().context) {
        state.SkipWithError("no offscreen GL context");
        return false;
    }
    SDL_GL_MakeCurrent(gl().window, gl().context);
    return true;
}

void plainClear(benchmark::State& state) {
    if (!ready(state)) return;
    glViewport(0, 0, Width, Height);
    for (auto _ : state) {
        glClearColor(0.3f, 0.4f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
}
BENCHMARK(plainClear)->Unit(benchmark::kMillisecond)->UseRealTime();

void streetFrame(benchmark::State& state) {
    if (!ready(state)) return;
    std::vector<std::string> errors;
    tg::QualitySettings::read(Content + "/quality.json", errors);
    tg::QualitySettings::setQualityLevel(static_cast<int>(state.range(0)));
    state.SetLabel(tg::QualitySettings::current().name);
    Street street;
    tg::Renderer renderer;
    if (!renderer.ok()) return state.SkipWithError(renderer.error().c_str());
    for (int i = 0; i < 5; ++i) {
        street.engine.frame(1.0 / 60);
        renderer.draw(street.engine, {Width, Height});
    }
    glFinish();
    const double work0 = processSeconds();
    for (auto _ : state) {
        street.engine.frame(1.0 / 60);
        renderer.draw(street.engine, {Width, Height});
        glFinish();
    }
    state.counters["workMs"] = (processSeconds() - work0) * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const auto& s = renderer.stats();
    state.counters["triangles"] = s.triangles;
    state.counters["draws"] = s.drawCalls;
    state.counters["visible"] = s.visible;
    state.counters["casters"] = s.shadowCasters;
    state.counters["prepass"] = s.prepassTriangles;  // the depth drawn first under shadows, not in triangles
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(streetFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void prepareOnly(benchmark::State& state) {
    if (!ready(state)) return;
    std::vector<std::string> errors;
    tg::QualitySettings::read(Content + "/quality.json", errors);
    tg::QualitySettings::setQualityLevel(static_cast<int>(state.range(0)));
    state.SetLabel(tg::QualitySettings::current().name);
    Street street;
    tg::Renderer renderer;
    for (int i = 0; i < 5; ++i) {
        street.engine.frame(1.0 / 60);
        renderer.draw(street.engine, {Width, Height});
    }
    glFinish();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.prepare(street.engine, {Width, Height}));
    state.counters["deformed"] = renderer.stats().deformedVertices;
}
BENCHMARK(prepareOnly)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void loadStreet(benchmark::State& state) {
    tg::Log::setConsole(false);
    const bool cold = state.range(0) == 0;
    state.SetLabel(cold ? "cold" : "warm");
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            tg::Models::clear();
            tg::AnimatorController::clearCache();
            state.ResumeTiming();
        }
        Street street;
        benchmark::DoNotOptimize(street.engine.scene().roots().size());
    }
}
BENCHMARK(loadStreet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Mission 1 (its town, its people, its interface) from the scene file to its first frame, every
// model read from disk (cold) or found in the cache (warm, as a restart of the level finds them).
void loadMission(benchmark::State& state) {
    tg::Log::setConsole(false);
    static bool registered = false;
    if (!registered) {
        registered = true;
        tg::registerEngineComponents();
        tg::game::registerGameComponents();
        std::vector<std::string> errors;
        tg::readClipList(Content + "/clips.json", errors);
    }
    auto store = tg::PrefStore::inMemory();
    const bool cold = state.range(0) == 0;
    state.SetLabel(cold ? "cold" : "warm");
    tg::Models::setContentDir(Content);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            tg::Models::clear();
            tg::AnimatorController::clearCache();
            state.ResumeTiming();
        }
        tg::Engine engine;
        engine.add<tg::PrefsSystem>(*store);
        engine.add<tg::InputSystem>();
        engine.add<tg::TweenSystem>();
        engine.add<tg::AudioSystem>();
        engine.add<tg::UiSystem>();
        engine.add<tg::AnimationSystem>();
        std::vector<std::string> errors;
        auto& scenes = engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
        scenes.loadScene("Mission1");
        engine.frame(1.0 / 60);
        benchmark::DoNotOptimize(engine.scene().roots().size());
    }
    state.counters["files"] = tg::Models::filesRead();
}
BENCHMARK(loadMission)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
