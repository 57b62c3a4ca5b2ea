// Tween costs: one frame's advance of N endless ping-pong moves (a town full of movers), and
// making and cancelling a tween (a button pulse restarting).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

static void BM_TweenAdvanceMoves(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    tg::TweenSystem& tweens = engine.add<tg::TweenSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        tg::GameObject& o = engine.createObject("Mover");
        tweens.moveLocal(o, tg::Vec3(0, 2, 0), 1.5f).ease(tg::Ease::EaseInOutSine).loop(tg::Loop::PingPong);
    }
    engine.frame(1.0 / 60);  // gives the clock a step for every advance below
    for (auto _ : state) tweens.advance();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenAdvanceMoves)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_TweenMakeAndCancel(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    tg::TweenSystem& tweens = engine.add<tg::TweenSystem>();
    tg::GameObject& button = engine.createObject("Button");
    for (auto _ : state) {
        tg::TweenId id = tweens.scale(button, tg::Vec3(0.98f), 0.2f).ease(tg::Ease::EaseInOutSine).realTime();
        tweens.cancel(id);
        tweens.advance();
    }
}
BENCHMARK(BM_TweenMakeAndCancel);

BENCHMARK_MAIN();
