// A mission scene: loading it (file to first frame) and one headless frame of it during play.
#include <benchmark/benchmark.h>

#include "engine/ads/AdPlaceholders.h"
#include "engine/app/EngineComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"

namespace {

const std::string Content = TOWNGUARD_SOURCE_CONTENT;

struct World {
    tg::Engine engine;
    tg::InputSystem& input = engine.add<tg::InputSystem>();
    tg::TweenSystem& tweens = engine.add<tg::TweenSystem>();
    tg::AudioSystem& audio = engine.add<tg::AudioSystem>();
    tg::UiSystem& ui = engine.add<tg::UiSystem>();
    tg::AdPlaceholders& adPlaceholders = engine.add<tg::AdPlaceholders>();  // a run has them: the heads-up banner is up
    tg::SceneManager* scenes = nullptr;
    World() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            tg::registerEngineComponents();
            tg::game::registerGameComponents();
            std::vector<std::string> errors;
            tg::readClipList(Content + "/clips.json", errors);
        }
        std::vector<std::string> errors;
        scenes = &engine.add<tg::SceneManager>(tg::BuildList::read(Content + "/build.json", errors));
    }
};

void loadMissionScene(benchmark::State& state) {
    tg::Log::setConsole(false);
    for (auto _ : state) {
        World w;
        w.scenes->loadScene("Mission1");
        w.engine.frame(1.0 / 60);  // the change, every onCreate and onStart, the first update
        benchmark::DoNotOptimize(w.engine.scene().roots().size());
    }
}
BENCHMARK(loadMissionScene)->Unit(benchmark::kMillisecond);

void missionFrameDuringPlay(benchmark::State& state) {
    tg::Log::setConsole(false);
    World w;
    w.scenes->loadScene("Mission1");
    w.engine.frame(1.0 / 60);
    tg::game::UIManager::instance->SkipTutorial();
    for (int i = 0; i < 180; ++i) w.engine.frame(1.0 / 60);  // past the first fade: the level plays
    for (auto _ : state) w.engine.frame(1.0 / 60);
}
BENCHMARK(missionFrameDuringPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
