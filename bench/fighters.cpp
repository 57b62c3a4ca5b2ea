// Fighters: a frame of a mission with a hundred aware enemies fighting the soldier (physics and
// animation in, drawing out), how much of it is the game's own logic rather than the physics
// step, and a whole level played by the bot of --autoplay as fast as the machine goes. Beside them,
// in the same run, the physics floor: a hundred capsule characters with a ray each on bare Bullet.
//   FightFrame/Mission1_100Aware   one 1/60 s frame; counters step_ms (the fixed steps), queries_ms
//                                  (rays, sweeps and character moves asked of the physics world),
//                                  anim_ms (the animation step: state machines, poses, held guns),
//                                  systems_ms (the engine's input, tween, interface, ad, sound and
//                                  scene systems), bot_ms (the bot playing the soldier, as a
//                                  player's hands would, its rays included), logic_share (everything
//                                  but the step and the queries, over the frame) and script_share
//                                  (the game's own components and the engine's calls into them,
//                                  over the frame less the bot: what is left without the physics,
//                                  the animation step and the systems)
//   Floor/RawBullet100             one fixed step of the bare-Bullet yard of bench/physics_floor.h
//   AutoplayLevel/Mission1_Level0  the bot wins level 0 headless; counter x_realtime: game seconds
//                                  played per second of the machine's time
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <chrono>
#include <cmath>

#include "bench/physics_floor.h"
#include "engine/ads/AdPlaceholders.h"
#include "engine/anim/Animator.h"
#include "engine/app/EngineComponents.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipList.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
#include "game/bot/Autoplay.h"
#include "game/characters/AIController.h"
#include "game/characters/CharacterHealth.h"
#include "game/characters/Sensing.h"
#include "game/mission/ObjectiveHandler.h"
#include "game/screens/UIManager.h"

namespace {

using namespace tg;
using Steady = std::chrono::steady_clock;
const std::string Content = TOWNGUARD_SOURCE_CONTENT;
constexpr double Frame = 1.0 / 60.0;

// Stopwatches about some of the engine's systems: a Lap<Tag, true> added just before them and a
// Lap<Tag, false> just after, in the phases they name, gather the time between into one Watch.
// Around the physics system in the fixed-step phase, the time between is the physics step.
struct Watch {
    double seconds = 0.0;
    Steady::time_point start;
};
Watch g_step, g_anim, g_systems, g_bot;
std::int64_t g_botQueries = 0;  // the bot's own rays, inside its time, in the query clock's ticks
template <int Tag, bool Start>
struct Lap : EngineSystem {
    Lap(Watch& w, PhaseSet p) : watch(w), set(p) {}
    PhaseSet phases() const override { return set; }
    void run(Phase) override { lap(); }
    void fixedStep(double) override { lap(); }
    void lap() {
        if constexpr (Start) watch.start = Steady::now();
        else watch.seconds += std::chrono::duration<double>(Steady::now() - watch.start).count();
    }
    Watch& watch;
    PhaseSet set;
};

// The bot's turn in the input step, timed on its own: it hands in what a player's hands would.
struct TimedFeed : InputFeed {
    InputFeed* bot = nullptr;
    void feedInput(InputSystem& input) override {
        const auto t0 = Steady::now();
        const std::int64_t queries = game::PhysicsQueryTime::ticks;
        bot->feedInput(input);
        g_bot.seconds += std::chrono::duration<double>(Steady::now() - t0).count();
        g_botQueries += game::PhysicsQueryTime::ticks - queries;
    }
};

struct Mission {
    std::unique_ptr<PrefStore> store = PrefStore::inMemory();
    Engine engine;
    SceneManager* scenes = nullptr;
    TimedFeed feed;

    explicit Mission(bool autoplay) {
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
        // Every level played here starts from the draws of a run's default seed, as
        // `townguard --headless --autoplay` does, not from where the previous one left them.
        Random::seed(0);
        engine.add<PrefsSystem>(*store);
        // Systems of one phase take their turns in the order they were added: each Lap pair
        // brackets the systems between them, in the phases they name.
        const PhaseSet systemPhases = Phase::Input | Phase::Update | Phase::Tweens | Phase::Audio;
        engine.add<Lap<0, true>>(g_systems, systemPhases);
        InputSystem& input = engine.add<InputSystem>(InputBindings::load(Content + "/input.json", "", errors, warnings));
        engine.add<Lap<2, true>>(g_step, Phase::FixedStep);
        engine.add<PhysicsSystem>(PhysicsSettings::read(Content + "/physics.json", errors));
        engine.add<Lap<2, false>>(g_step, Phase::FixedStep);
        engine.add<TweenSystem>();
        engine.add<AudioSystem>();
        engine.add<UiSystem>();
        engine.add<AdPlaceholders>();
        scenes = &engine.add<SceneManager>(BuildList::read(Content + "/build.json", errors));
        engine.add<Lap<0, false>>(g_systems, systemPhases);
        engine.add<Lap<1, true>>(g_anim, Phase::Animation);
        engine.add<AnimationSystem>().setFollowWhenRead(true);  // nothing drawn: as a headless run
        engine.add<Lap<1, false>>(g_anim, Phase::Animation);
        if (autoplay) {
            game::Autoplay& bot = engine.add<game::Autoplay>();
            input.removeFeed(&bot);
            feed.bot = &bot;
            input.addFeed(&feed);
        }
        scenes->loadScene("Mission1");
        engine.frame(Frame);
    }
};

void FightFrame(benchmark::State& state) {
    Mission m(true);
    game::UIManager::instance->SkipTutorial();
    for (int i = 0; i < 150; ++i) m.engine.frame(Frame);  // past the first fade
    // A hundred thugs in a ring 8 to 14 m round the soldier, every one aware of him; nobody dies.
    GameObject& soldier = *game::ObjectiveHandler::instance->Player;
    soldier.getComponent<game::CharacterHealth>()->Health = 1e9f;
    std::string why;
    GameObject* thug = m.scenes->templates().get("Thug", why);
    const Vec3 c = soldier.transform().position();
    for (int i = 0; i < 100; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 100.0f;
        const float r = 8.0f + 6.0f * static_cast<float>(i % 7) / 6.0f;
        const Vec3 at = c + Vec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
        GameObject& e = m.engine.spawn(*thug, at, lookRotation(c - at));
        e.setActive(true);
        e.getComponent<game::CharacterHealth>()->Health = 1e9f;
        e.getComponent<game::AIController>()->OnHit();
    }
    for (int i = 0; i < 120; ++i) m.engine.frame(Frame);  // they react, draw and settle in
    g_step = g_anim = g_systems = g_bot = Watch{};
    g_botQueries = 0;
    game::PhysicsQueryTime::ticks = 0;
    game::PhysicsQueryTime::measuring = true;
    double total = 0.0;
    // The query clock's ticks are turned into seconds by the steady clock over the same frames.
    const auto firstTick = game::PhysicsQueryTime::now();
    const auto first = Steady::now();
    // Under callgrind (--instr-atstart=no) only the measured frames are counted.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const auto t0 = Steady::now();
        m.engine.frame(Frame);
        total += std::chrono::duration<double>(Steady::now() - t0).count();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const double perTick =
        game::PhysicsQueryTime::secondsPerTick(Steady::now() - first, game::PhysicsQueryTime::now() - firstTick);
    game::PhysicsQueryTime::measuring = false;
    const double n = static_cast<double>(state.iterations());
    const double queries = static_cast<double>(game::PhysicsQueryTime::ticks) * perTick;
    const double botQueries = static_cast<double>(g_botQueries) * perTick;
    const double physics = g_step.seconds + queries;
    state.counters["step_ms"] = g_step.seconds / n * 1e3;
    state.counters["queries_ms"] = queries / n * 1e3;
    // The bot's time is inside the input system's turn, and its rays among the queries.
    const double systems = g_systems.seconds - g_bot.seconds;
    const double withoutBot = total - g_bot.seconds;
    const double scripts = withoutBot - (physics - botQueries) - g_anim.seconds - systems;
    state.counters["anim_ms"] = g_anim.seconds / n * 1e3;
    state.counters["systems_ms"] = systems / n * 1e3;
    state.counters["bot_ms"] = g_bot.seconds / n * 1e3;
    state.counters["logic_share"] = total > 0.0 ? (total - physics) / total : 0.0;
    state.counters["script_share"] = withoutBot > 0.0 ? scripts / withoutBot : 0.0;
}
BENCHMARK(FightFrame)->Name("FightFrame/Mission1_100Aware")->Unit(benchmark::kMillisecond);

void Floor(benchmark::State& state) {
    floor_bench::RawYard yard;
    for (int i = 0; i < 50; ++i) yard.step(static_cast<float>(Clock::DefaultFixedStep));
    for (auto _ : state) benchmark::DoNotOptimize(yard.step(static_cast<float>(Clock::DefaultFixedStep)));
}
BENCHMARK(Floor)->Name("Floor/RawBullet100")->Unit(benchmark::kMillisecond);

void AutoplayLevel(benchmark::State& state) {
    double played = 0.0, took = 0.0;
    for (auto _ : state) {
        Mission m(true);
        const auto t0 = Steady::now();
        long frames = 0;
        // Until the complete panel opens (or two minutes of play, the level's limit).
        while (game::UIManager::instance->result() == game::UIManager::Result::None && frames < 120 * 60) {
            m.engine.frame(Frame);
            ++frames;
        }
        took += std::chrono::duration<double>(Steady::now() - t0).count();
        played += static_cast<double>(frames) * Frame;
        if (game::UIManager::instance->result() != game::UIManager::Result::Complete) state.SkipWithError("the bot did not win");
    }
    state.counters["x_realtime"] = took > 0.0 ? played / took : 0.0;
    state.counters["game_s"] = played / static_cast<double>(state.iterations());
}
BENCHMARK(AutoplayLevel)->Name("AutoplayLevel/Mission1_Level0")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
