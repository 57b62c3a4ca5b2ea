// One frame of a scene full of components that do nothing in onUpdate: the cost the frame loop
// itself adds per component.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

class Idle : public tg::Component {
    TG_COMPONENT(Idle)
public:
    void onUpdate() override {}
};

void Idle::describe(tg::Schema<Idle>&) {}

// range(0) objects, each with range(1) components.
void frameOfIdleComponents(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    const auto objects = state.range(0);
    const auto perObject = state.range(1);
    for (int64_t i = 0; i < objects; ++i) {
        tg::GameObject& o = engine.createObject("o" + std::to_string(i));
        for (int64_t j = 0; j < perObject; ++j) o.addComponent<Idle>();
    }
    engine.frame(1.0 / 60);  // every component starts
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["components"] = static_cast<double>(objects * perObject);
}

}  // namespace

BENCHMARK(frameOfIdleComponents)->Args({1000, 10})->Args({10000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
