// Spawning a copy of a ten-object template (a root with nine children, two components each, the
// root's holding references into the tree) and destroying it again, each timed on its own.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Times spawning a small object tree and tearing it down, as two separate benchmarks over the same
// fixture. Setup builds the tree once as a prototype whose components point at one another across
// objects, so a copy involves references as well as plain fields. Both benchmarks then spawn and
// destroy one copy per iteration and report only the half they measure, through hand-taken clock
// readings.
class Soldier : public tg::Component {
    TG_COMPONENT(Soldier)
public:
    float Health = 100;
    std::string Label = "part";
    tg::Vec3 Offset{0.0f};
    tg::Ref<tg::GameObject> Owner;
};

void Soldier::describe(tg::Schema<Soldier>& s) {
    s.field("Health", &Soldier::Health);
    s.field("Label", &Soldier::Label);
    s.field("Offset", &Soldier::Offset);
    s.field("Owner", &Soldier::Owner);
}

class Wiring : public tg::Component {
    TG_COMPONENT(Wiring)
public:
    std::vector<tg::Ref<tg::GameObject>> Children;
    tg::Ref<Soldier> Main;
    int Mode = 0;
};

void Wiring::describe(tg::Schema<Wiring>& s) {
    s.field("Children", &Wiring::Children);
    s.field("Main", &Wiring::Main);
    s.field("Mode", &Wiring::Mode);
}

struct Setup {
    tg::Engine engine;
    tg::GameObject* prototype = nullptr;

    Setup() {
        tg::Log::setConsole(false);
        prototype = &engine.createPrototype("Squad");
        prototype->addComponent<Soldier>();
        // Kept for the loop below, which fills its list as the children are made: nine entries,
        // Member0 to Member8.
        Wiring& w = prototype->addComponent<Wiring>();
        for (int i = 0; i < 9; ++i) {
            tg::GameObject& c = engine.createPrototype("Member" + std::to_string(i), prototype);
            // Child to root, while the root's list holds root to child, so the references run in
            // both directions within the tree.
            c.addComponent<Soldier>().Owner = prototype->ref();
            c.addComponent<Wiring>().Main = prototype->getComponent<Soldier>();
            w.Children.push_back(c.ref());
        }
        w.Main = prototype->getComponent<Soldier>();
        // One frame before any timing, so work the engine leaves to its first frame stays out of
        // the results.
        engine.frame(1.0 / 60);
    }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

void spawnCopy(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        auto t0 = Clock::now();
        tg::GameObject& copy = s.engine.spawn(*s.prototype);
        auto t1 = Clock::now();
        // Taken before the cleanup below, so only the spawn is reported.
        state.SetIterationTime(seconds(t0, t1));
        // Removing the copy each time keeps the number of live objects from growing with the
        // iteration count.
        s.engine.destroyNow(copy);
        s.engine.frame(1.0 / 60);
    }
}

// destroyNow and the release at the end of the frame.
void destroyCopy(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        tg::GameObject& copy = s.engine.spawn(*s.prototype);
        // The clock starts after the spawn, which is needed here but not counted.
        auto t0 = Clock::now();
        s.engine.destroyNow(copy);
        s.engine.frame(1.0 / 60);
        auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
    }
}

}  // namespace

// UseManualTime makes the library go by SetIterationTime; without it the untimed half of the loop
// would count too.
BENCHMARK(spawnCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(destroyCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
