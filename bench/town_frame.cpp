// A frame of each mission town at 1280x720 as a player sees it at a level's start, and the menu's
// view over the first town, drawn by the renderer into an offscreen GL context (Mesa's software
// renderer on a machine without a graphics card), beside a plain clear of the same framebuffer: the
// floor that no drawing can beat. The crowd views are the mission frame proper: a street start with
// twenty animated people (soldier, criminals, terrorists, civilians) walking in view. Counters:
// triangles and draw calls of the frame (the depth drawn first, under shadows, is counted apart
// as prepass), shadow casters, workMs (the CPU time of every thread of the
// process a frame, the rasteriser's included) and frames a second of wall-clock time (the GPU work is
// what counts, so every time here is real time), and how many objects the town's walls hid. The
// crowd view's CPU side alone (town1CrowdPrepare) is the game's own drawing code for that frame.
// Run it again with LP_NUM_THREADS=2 for two cores.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/app/EngineComponents.h"
#include "engine/app/QualitySettings.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Models.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/GameComponents.h"

namespace {

const std::string Content = TOWNGUARD_SOURCE_CONTENT;
constexpr int Width = 1280, Height = 720;

struct Gl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint fbo = 0, color = 0, depth = 0;
    Gl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("town", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
    ~Gl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

Gl& gl() {
    static Gl g;
    return g;
}

// A scene of the town alone, under its sun, seen from `eye` turned `turn` (degrees: pitch, yaw),
// through a camera that sees as far as the mission's does (the town's fog closes in before that).
// With `crowd`, twenty people walk the 6 to 24 m ahead of the camera (which looks along +Z).
std::string sceneFile(const std::string& town, float x, float y, float z, float pitch, float yaw, bool crowd) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("townguard-bench-" + town + (crowd ? "-crowd" : "") + ".json")).string();
    std::ofstream f(path);
    f << R"({"name": "TownBench", "objects": [{"template": ")" << town << R"(", "name": "Town"},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "lightType": "Directional", "intensity": 1.1, "shadows": "Soft"}]},
        {"name": "Camera", "tag": "MainCamera", "transform": {"position": [)"
      << x << ", " << y << ", " << z << R"(], "rotation": [)" << pitch << ", " << yaw << R"(, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60, "farClip": 180}]})";
    const char* people[] = {"people/soldier", "people/thug", "people/terrorist", "people/civilian"};
    for (int i = 0; crowd && i < 20; ++i)
        f << ",\n  {\"name\": \"Person" << i << "\", \"transform\": {\"position\": [" << x - 4.5f + static_cast<float>(i % 5) * 2.2f
          << ", 0, " << z + 6.0f + static_cast<float>(i / 5) * 6.0f << "], \"rotation\": [0, " << (i * 37) % 360
          << ", 0]}, \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"" << people[i % 4]
          << "\"}, {\"type\": \"Animator\", \"controller\": \"Soldier\"}]}";
    f << "]}\n";
    return path;
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class Part { Frame, PrepareOnly };

void drawTown(benchmark::State& state, const std::string& town, float x, float y, float z, float pitch, float yaw,
              bool crowd = false, Part part = Part::Frame) {
    if (!gl().context) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    SDL_GL_MakeCurrent(gl().window, gl().context);
    tg::Log::setConsole(false);
    static bool registered = false;
    if (!registered) {
        registered = true;
        tg::registerEngineComponents();
        tg::game::registerGameComponents();  // the towns carry the traffic's lanes and the pavements' paths
    }
    tg::Models::setContentDir(Content);
    std::vector<std::string> qualityErrors;
    tg::QualitySettings::read(Content + "/quality.json", qualityErrors);
    tg::QualitySettings::setQualityLevel(static_cast<int>(state.range(0)));
    tg::Engine engine;
    engine.add<tg::AnimationSystem>();
    std::vector<std::string> errors;
    auto& scenes = engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
    scenes.loadScene(sceneFile(town, x, y, z, pitch, yaw, crowd));
    engine.frame(1.0 / 60);
    int i = 0;
    for (tg::Animator* a : engine.findObjectsOfType<tg::Animator>()) a->setFloat("Speed", static_cast<float>(i++ % 4) * 1.6f);
    tg::Renderer renderer;
    if (!renderer.ok()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    // A town that failed to load would leave nothing to draw, and a frame of nothing is fast.
    if (!renderer.draw(engine, {Width, Height}) || renderer.stats().triangles == 0) {
        state.SkipWithError("the town's scene did not load (nothing to draw)");
        return;
    }
    glFinish();
    if (part == Part::PrepareOnly) {
        for (auto _ : state) benchmark::DoNotOptimize(renderer.prepare(engine, {Width, Height}));
        state.counters["occluded"] = renderer.stats().occluded;
        state.counters["deformed"] = renderer.stats().deformedVertices;
        state.SetLabel(tg::QualitySettings::names()[static_cast<std::size_t>(state.range(0))]);
        return;
    }
    const double work0 = processSeconds();
    for (auto _ : state) {
        if (crowd) engine.frame(1.0 / 60);
        renderer.draw(engine, {Width, Height});
        glFinish();
    }
    state.counters["workMs"] = (processSeconds() - work0) * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["drawCalls"] = renderer.stats().drawCalls;
    state.counters["casters"] = renderer.stats().shadowCasters;
    state.counters["occluded"] = renderer.stats().occluded;
    state.counters["prepass"] = renderer.stats().prepassTriangles;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(tg::QualitySettings::names()[static_cast<std::size_t>(state.range(0))]);
}

void plainClear(benchmark::State& state) {
    if (!gl().context) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    SDL_GL_MakeCurrent(gl().window, gl().context);
    glViewport(0, 0, Width, Height);
    for (auto _ : state) {
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(plainClear)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 1's start in each town (a street running towards the bus depot), and level 0's (the square).
void town1Street(benchmark::State& s) { drawTown(s, "Town1", 30, 1.7f, -112, 3, 0); }
void town1Square(benchmark::State& s) { drawTown(s, "Town1", 0, 1.7f, 33, 3, 180); }
void town2Street(benchmark::State& s) { drawTown(s, "Town2", -30, 1.7f, -112, 3, 0); }
void town2Square(benchmark::State& s) { drawTown(s, "Town2", 0, 1.7f, 33, 3, 180); }
void menuView(benchmark::State& s) { drawTown(s, "Town1", -38, 34, -62, 26, 32); }
void town1Crowd(benchmark::State& s) { drawTown(s, "Town1", 30, 1.7f, -112, 3, 0, true); }
void town2Crowd(benchmark::State& s) { drawTown(s, "Town2", -30, 1.7f, -112, 3, 0, true); }
// The CPU side of our drawing alone for the crowd view (culling, the occlusion buffer, detail
// levels, lights, deforming the people, ordering the draws; no GL).
void town1CrowdPrepare(benchmark::State& s) { drawTown(s, "Town1", 30, 1.7f, -112, 3, 0, true, Part::PrepareOnly); }
// Quality levels: 0 Low, 2 High.
BENCHMARK(town1Street)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town1Square)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town2Street)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town2Square)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(menuView)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town1Crowd)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town2Crowd)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(town1CrowdPrepare)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
