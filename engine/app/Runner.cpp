// One run of the game.
#include "engine/app/Runner.h"

#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

#include <epoxy/gl.h>

#include "engine/ads/AdPlaceholders.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/app/QualitySettings.h"
#include "engine/app/Scenario.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/Models.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiSnapshot.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace tg {

namespace {

// How long a headless run goes on: its --seconds, or its script's end, or a minute at most so
// that a forgotten run never hangs a machine.
double headlessLimit(const RunOptions& opt, const Scenario* scenario) {
    if (opt.seconds) return *opt.seconds;
    if (opt.frames) return std::numeric_limits<double>::infinity();
    if (scenario) return scenario->quits() ? std::numeric_limits<double>::infinity() : scenario->lastTime() + 1.0;
    return DefaultRunSeconds;
}

// Draws each frame into the window, at the frame's drawing step.
class WindowDrawing : public EngineSystem {
public:
    // A renderer that cannot draw has said why in the log; the window then shows the backdrop.
    WindowDrawing(Engine& engine, Window& window) : engine_(engine), window_(window) {}
    PhaseSet phases() const override { return Phase::Draw; }
    bool drawsFrames() const override { return true; }
    void run(Phase) override {
        const Vec2 size = window_.drawableSize();
        // The world first (when the scene has a camera), the interface over it.
        const bool world = world_.ok() && world_.draw(engine_, size);
        if (ui_.ok()) {
            ui_.draw(engine_, size, !world);
        } else if (!world) {
            glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
            glClearColor(UiBackdropColor.r, UiBackdropColor.g, UiBackdropColor.b, UiBackdropColor.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        physicsDebug_.draw(engine_, size);
        for (const std::string& file : snapshots_) {
            std::string error;
            if (window_.writePng(file, error))
                Log::info("snapshot " + file);
            else
                Log::error("snapshot: " + error);
        }
        snapshots_.clear();
    }
    // A scenario's snapshot, taken once this frame is drawn.
    void snapshot(const std::string& file) { snapshots_.push_back(file); }

private:
    Engine& engine_;
    Window& window_;
    Renderer world_;
    GlUiRenderer ui_;
    PhysicsDebugDraw physicsDebug_;
    std::vector<std::string> snapshots_;
};

// A windowed run: real time between frames (at most a tenth of a second, so that a stall does
// not leap the game forward), until the window closes, the game quits, or --seconds/--frames.
void runWindowed(Engine& engine, Window& window, InputSystem& input, UiSystem& ui, const RunOptions& opt,
                 ScenarioRunner* scenario, double limit) {
    using Clock = std::chrono::steady_clock;
    WindowDrawing& drawing = engine.add<WindowDrawing>(window);
    if (scenario) scenario->setSnapshotTaker([&drawing](const std::string& file) { drawing.snapshot(file); });
    // The window's events come in at the input step, a script's keys, mouse, touches and pad through
    // the window's own queue, so both take the path a player's do.
    window.setInterface(&ui);
    input.addFeed(&window);
    if (scenario)
        scenario->setDevice([&window, &input](const InputEvent& e) {
            if (!window.inject(e)) input.queue(e);
        });
    long frames = 0;
    Clock::time_point last = Clock::now();
    while (!Application::quitRequested()) {
        if (opt.frames && frames >= *opt.frames) break;
        if (engine.clock().realTime + 1e-9 >= limit) break;
        const Clock::time_point start = Clock::now();
        const double dt = opt.fixedStepInWindow || opt.offscreen ? opt.dt : std::min(std::chrono::duration<double>(start - last).count(), 0.1);
        last = start;
        engine.frame(dt);
        window.swap();
        ++frames;
        if (opt.offscreen) continue;  // no display to keep pace with
        // Keep to the target frame rate; where the swap does not wait for the display and the
        // game sets none, to 60 frames a second rather than spin.
        int fps = Time::targetFrameRate();
        if (fps <= 0 && !window.waitsForRefresh()) fps = 60;
        const double period = opt.fixedStepInWindow ? opt.dt : fps > 0 ? 1.0 / fps : 0.0;
        if (period > 0) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
            std::this_thread::sleep_until(due);
        }
    }
    input.removeFeed(&window);
    if (scenario) {
        scenario->setSnapshotTaker(nullptr);
        scenario->setDevice(nullptr);
    }
}

}  // namespace

int runGame(const RunOptions& opt) {
    Log::setTracing(opt.trace);
    Log::setFrame(0);  // what is logged before the first frame is frame 0 of this run
    if (!opt.logFile.empty() && !Log::setFile(opt.logFile)) return RunFailed;

    std::optional<Scenario> scenario;
    if (!opt.scriptFile.empty()) {
        std::string error;
        scenario = Scenario::read(opt.scriptFile, error);
        if (!scenario) {
            Log::error("script: " + error);
            return RunUsage;
        }
    }

    std::string contentDir = opt.contentDir.empty() ? defaultContentDir() : opt.contentDir;
    std::vector<std::string> errors;
    BuildList build = BuildList::read(contentDir + "/build.json", errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::error("scene: " + e);
        return RunFailed;
    }
    readClipList(contentDir + "/clips.json", errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::error("audio: " + e);
        return RunFailed;
    }
    QualitySettings::reset();  // a run starts at the build's default level
    QualitySettings::read(contentDir + "/quality.json", errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::error("quality: " + e);
        return RunFailed;
    }

    // The build's bindings, and a player's own over them when the run plays with their progress.
    std::vector<std::string> warnings;
    InputBindings bindings =
        InputBindings::load(contentDir + "/input.json", opt.prefsFile.empty() ? userBindingsPath() : "", errors, warnings);
    for (auto& w : warnings) Log::warn("input: " + w);
    if (!errors.empty()) {
        for (auto& e : errors) Log::error("input: " + e);
        return RunFailed;
    }

    // The physics file is optional; a faulty one is reported and the defaults stand in.
    PhysicsSettings physicsSettings;
    if (std::filesystem::exists(contentDir + "/physics.json")) {
        physicsSettings = PhysicsSettings::read(contentDir + "/physics.json", errors);
        for (auto& e : errors) Log::error("physics: " + e);
        errors.clear();
    }

    std::string prefsPath = opt.prefsFile.empty() ? defaultPrefsPath() : opt.prefsFile;
    PrefOpenResult opened = PrefStore::open(prefsPath);
    if (!opened) {
        Log::error(opened.error);
        return RunFailed;
    }
    std::unique_ptr<PrefStore> store = std::move(opened.store);

    Random::seed(opt.seed);
    int status = RunOk;
    std::unique_ptr<Window> window;
    if (opt.offscreen && !opt.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!opt.headless) {
        std::string why;
        window = Window::open("Townguard", UiSystem::DefaultScreenSize, why);
        if (!window) Log::warn("townguard: " + why + "; running headless");
    }
    Models::setContentDir(contentDir);
    // Models are read on a few worker threads while the scenes that name them are built.
    Models::setPrefetching(true);
    {
        Engine engine;
        // The run's own switches, store and ad network: nothing of an earlier run's carries over.
        if (!build.identifier().empty()) Application::setIdentifier(build.identifier());
        Application::setOpensUrls(window != nullptr && !opt.offscreen);
        engine.add<PrefsSystem>(std::move(store));
        engine.add<AdNetwork, LocalAdNetwork>().settings().appIdentifier = Application::identifier();
        engine.add<RenderSettings>();
        ScenarioRunner* runner = scenario ? &engine.add<ScenarioRunner>(*scenario) : nullptr;
        InputSystem& input = engine.add<InputSystem>(std::move(bindings));
        PhysicsSystem& physics = engine.add<PhysicsSystem>(physicsSettings);
        physics.setInterpolation(window != nullptr);  // headless runs stay repeatable to the bit
        engine.add<TweenSystem>();
        // Where nothing is drawn, what hangs on bones is put there when it is read.
        engine.add<AnimationSystem>().setFollowWhenRead(true);
        // Sound in a window; a headless run stays silent and repeatable to the bit.
        engine.add<AudioSystem>(window && !opt.offscreen ? std::make_unique<MixerAudioBackend>(contentDir) : nullptr);
        UiSystem& ui = engine.add<UiSystem>();
        engine.add<AdPlaceholders>();
        SceneManager& scenes = engine.add<SceneManager>(std::move(build));
        if (opt.addGameSystems) opt.addGameSystems(engine);

        bool requested = opt.scene.empty() ? scenes.loadScene(0) : scenes.loadScene(opt.scene);
        if (!requested || !engine.applyPendingSceneChange()) {
            Log::error("townguard: cannot start: the first scene was refused");
            status = RunFailed;
        } else {
            if (window) {
                // An offscreen run ends as a headless one does; a window when it is closed.
                const double limit = opt.offscreen ? headlessLimit(opt, scenario ? &*scenario : nullptr)
                                     : opt.seconds ? *opt.seconds : std::numeric_limits<double>::infinity();
                runWindowed(engine, *window, input, ui, opt, runner, limit);
            } else {
                double limit = headlessLimit(opt, scenario ? &*scenario : nullptr);
                long frames = 0;
                while (!Application::quitRequested()) {
                    if (opt.frames && frames >= *opt.frames) break;
                    if (engine.clock().realTime + 1e-9 >= limit) break;
                    engine.frame(opt.dt);
                    ++frames;
                }
            }
            if (runner && runner->failed()) status = RunScriptFailed;
        }
    }
    Models::setPrefetching(false);
    Log::flush();
    return status;
}

}  // namespace tg
