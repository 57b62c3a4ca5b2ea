// One run of the game.
#include "engine/app/Runner.h"

#include <limits>

#include "engine/ads/AdPlaceholders.h"
#include "engine/app/Application.h"
#include "engine/app/Scenario.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace tg {

int runGame(const RunOptions& opt) {
    Application::resetQuit();
    Log::setTracing(opt.trace);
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
    if (!build.identifier().empty()) Application::setIdentifier(build.identifier());
    readClipList(contentDir + "/clips.json", errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::error("audio: " + e);
        return RunFailed;
    }

    std::string prefsPath = opt.prefsFile.empty() ? defaultPrefsPath() : opt.prefsFile;
    PrefOpenResult opened = PrefStore::open(prefsPath);
    if (!opened) {
        Log::error(opened.error);
        return RunFailed;
    }
    std::unique_ptr<PrefStore> store = std::move(opened.store);
    Prefs::use(store.get());

    Random::seed(opt.seed);
    int status = RunOk;
    {
        Engine engine;
        std::unique_ptr<ScenarioRunner> runner;
        if (scenario) runner = std::make_unique<ScenarioRunner>(engine, *scenario);
        InputSystem input(engine);
        TweenSystem tweens(engine);
        AudioSystem audio(engine);
        UiSystem ui(engine);
        AdPlaceholders adPlaceholders(engine);
        SceneManager scenes(engine, std::move(build));

        bool requested = opt.scene.empty() ? scenes.loadScene(0) : scenes.loadScene(opt.scene);
        if (!requested || !engine.applyPendingSceneChange()) {
            Log::error("townguard: cannot start: the first scene was refused");
            status = RunFailed;
        } else {
            double limit = DefaultRunSeconds;
            if (opt.seconds)
                limit = *opt.seconds;
            else if (opt.frames)
                limit = std::numeric_limits<double>::infinity();
            else if (scenario)
                limit = scenario->quits() ? std::numeric_limits<double>::infinity() : scenario->lastTime() + 1.0;
            long frames = 0;
            while (!Application::quitRequested()) {
                if (opt.frames && frames >= *opt.frames) break;
                if (engine.clock().realTime + 1e-9 >= limit) break;
                engine.frame(opt.dt);
                ++frames;
            }
            if (runner && runner->failed()) status = RunScriptFailed;
        }
    }
    Prefs::use(nullptr);
    Log::flush();
    return status;
}

}  // namespace tg
