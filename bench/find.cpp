// Finding among 10,000 objects: a component by type and an object by tag, answered from the
// engine's live lists; beside them, the same question asked with includeInactive, which walks
// the whole scene, for scale.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

class Crowd : public tg::Component {
    TG_COMPONENT(Crowd)
};
void Crowd::describe(tg::Schema<Crowd>&) {}

class Boss : public tg::Component {
    TG_COMPONENT(Boss)
};
void Boss::describe(tg::Schema<Boss>&) {}

// 10,000 objects with a Crowd each, tagged "Civilian"; the one Boss, tagged "Player", last.
struct Town {
    tg::Engine engine;
    Town() {
        tg::Log::setConsole(false);
        for (int i = 0; i < 9999; ++i) {
            tg::GameObject& o = engine.createObject("person" + std::to_string(i));
            o.tag = "Civilian";
            o.addComponent<Crowd>();
        }
        tg::GameObject& boss = engine.createObject("boss");
        boss.tag = "Player";
        boss.addComponent<Boss>();
        engine.frame(1.0 / 60);
    }
};

void findObjectOfTypeAmong10000(benchmark::State& state) {
    Town town;
    for (auto _ : state) benchmark::DoNotOptimize(town.engine.findObjectOfType<Boss>());
}

void findWithTagAmong10000(benchmark::State& state) {
    Town town;
    for (auto _ : state) benchmark::DoNotOptimize(town.engine.findWithTag("Player"));
}

// The first of 9,999 of one type: the list's head.
void findObjectOfACommonTypeAmong10000(benchmark::State& state) {
    Town town;
    for (auto _ : state) benchmark::DoNotOptimize(town.engine.findObjectOfType<Crowd>());
}

// After something was switched off and on again: the first read tidies the lists once.
void findObjectOfTypeAfterAChange(benchmark::State& state) {
    Town town;
    tg::GameObject* someone = town.engine.find("person5000");
    for (auto _ : state) {
        someone->setActive(!someone->activeSelf());
        benchmark::DoNotOptimize(town.engine.findObjectOfType<Boss>());
    }
}

// For scale: the walk of the whole scene that includeInactive still takes.
void findObjectOfTypeByWalkingAmong10000(benchmark::State& state) {
    Town town;
    for (auto _ : state) benchmark::DoNotOptimize(town.engine.findObjectOfType<Boss>(true));
}

}  // namespace

BENCHMARK(findObjectOfTypeAmong10000);
BENCHMARK(findWithTagAmong10000);
BENCHMARK(findObjectOfACommonTypeAmong10000);
BENCHMARK(findObjectOfTypeAfterAChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(findObjectOfTypeByWalkingAmong10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
