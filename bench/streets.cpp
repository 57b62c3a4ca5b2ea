// Streets: a frame of the survival level (level 7 of Mission1) with 40 aware enemies fighting the
// soldier, its 20 civilians on the pavements (running from the shots) and its 10 cars on the lanes,
// physics and animation in, drawing out; beside it, in the same run, the same frame with the
// streets emptied, so the cost of the traffic and the people shows as the difference.
//   SurvivalFrame/Streets      one 1/60 s frame; counters cars, people, enemies (what is live)
//   SurvivalFrame/NoStreets    the same fight with no cars and nobody on the pavements
// Run: taskset -c 3 build/bin/bench_streets --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/ads/AdPlaceholders.h"
#include "engine/anim/Animator.h"
#include "engine/app/EngineComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Models.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/GameComponents.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/mission/ZoomBargManager.h"
#include "game/screens/UIManager.h"
#include "game/traffic/Civilian.h"
#include "game/traffic/StreetLife.h"
#include "game/traffic/TrafficCar.h"

namespace {

using namespace tg;
const std::string Content = TOWNGUARD_SOURCE_CONTENT;
constexpr double Frame = 1.0 / 60.0;

struct Survival {
    std::unique_ptr<PrefStore> store = PrefStore::inMemory();
    Engine engine;
    SceneManager* scenes = nullptr;

    explicit Survival(bool streets) {
        static bool registered = false;
        std::vector<std::string> errors, warnings;
        if (!registered) {
            registered = true;
            registerEngineComponents();
            game::registerGameComponents();
            readClipList(Content + "/clips.json", errors);
            Models::setContentDir(Content);
        }
        Log::setConsole(false);
        store->setInt("Level", 7);
        store->setInt("M1UnlockedLevel", 7);
        engine.add<PrefsSystem>(*store);
        engine.add<InputSystem>(InputBindings::load(Content + "/input.json", "", errors, warnings));
        engine.add<PhysicsSystem>(PhysicsSettings::read(Content + "/physics.json", errors));
        engine.add<TweenSystem>();
        engine.add<AnimationSystem>().setFollowWhenRead(true);  // nothing drawn: as a headless run
        engine.add<AudioSystem>();
        engine.add<UiSystem>();
        engine.add<AdPlaceholders>();
        scenes = &engine.add<SceneManager>(BuildList::read(Content + "/build.json", errors));
        scenes->loadScene("Mission1");
        engine.frame(Frame);
        if (!streets) {
            game::StreetLife* life = engine.findObjectOfType<game::StreetLife>();
            for (const auto* list : {&life->cars(), &life->people()})
                for (const Ref<GameObject>& o : *list)
                    if (o) engine.destroy(*o);
        }
        // The level's spawn zone would add its waves while the frame is measured: the crowd stays
        // the forty put here.
        for (game::ZoomBargManager* zone : engine.findObjectsOfType<game::ZoomBargManager>(true)) zone->setEnabled(false);
        game::UIManager::instance->SkipTutorial();
        for (int i = 0; i < 150; ++i) engine.frame(Frame);  // past the first fade
        // Forty aware thugs in all, round the soldier 8 to 16 m off; nobody dies.
        GameObject& soldier = *game::ObjectiveHandler::instance->Player;
        soldier.getComponent<game::CharacterHealth>()->Health = 1e9f;
        std::string why;
        GameObject* thug = scenes->templates().get("Thug", why);
        const Vec3 c = soldier.transform().position();
        const int have = static_cast<int>(engine.findObjectsOfType<game::AIController>().size());
        for (int i = 0; i < 40 - have; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
            const float r = 8.0f + 8.0f * static_cast<float>(i % 5) / 4.0f;
            const Vec3 at = c + Vec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
            GameObject& e = engine.spawn(*thug, at, lookRotation(c - at));
            e.setActive(true);
        }
        for (game::AIController* ai : engine.findObjectsOfType<game::AIController>()) {
            if (auto* h = ai->getComponent<game::CharacterHealth>()) h->Health = 1e9f;
            ai->OnHit();
        }
        for (int i = 0; i < 120; ++i) engine.frame(Frame);  // they react and settle in
    }
};

void measure(benchmark::State& state, bool streets) {
    Survival s(streets);
    for (auto _ : state) s.engine.frame(Frame);
    state.counters["enemies"] = static_cast<double>(s.engine.findObjectsOfType<game::AIController>().size());
    state.counters["cars"] = static_cast<double>(s.engine.findObjectsOfType<game::TrafficCar>().size());
    state.counters["people"] = static_cast<double>(s.engine.findObjectsOfType<game::Civilian>().size());
}

void Streets(benchmark::State& state) { measure(state, true); }
void NoStreets(benchmark::State& state) { measure(state, false); }
BENCHMARK(Streets)->Name("SurvivalFrame/Streets")->Unit(benchmark::kMillisecond);
BENCHMARK(NoStreets)->Name("SurvivalFrame/NoStreets")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
