// Transforms: reading the world placement of a deep, unmoved child (answered from its cache), and
// a frame's worth of moving objects synced for drawing the way a renderer syncs them, copying
// the world matrix of what moved since it last looked.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// A chain of `depth` objects under a root, each offset and turned.
tg::GameObject& chain(tg::Engine& engine, int depth) {
    tg::GameObject* at = &engine.createObject("root");
    for (int i = 0; i < depth; ++i) {
        at = &engine.createObject("link" + std::to_string(i), at);
        at->transform().setLocalPosition(tg::Vec3(1, 0.5f, 0));
        at->transform().setLocalEulerAngles(tg::Vec3(0, 30, 10));
    }
    return *at;
}

void worldPositionOfAnUnmovedDepth8Child(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    tg::Transform& leaf = chain(engine, 8).transform();
    for (auto _ : state) benchmark::DoNotOptimize(leaf.position());
}

// The same after its root moved: one walk down the chain, then cached again.
void worldPositionOfADepth8ChildWhoseRootMoves(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    tg::GameObject& leaf = chain(engine, 8);
    tg::Transform& root = leaf.root().transform();
    float x = 0;
    for (auto _ : state) {
        root.setLocalPosition(tg::Vec3(x += 0.01f, 0, 0));
        benchmark::DoNotOptimize(leaf.transform().position());
    }
}

// What a renderer keeps of each drawn object.
class Drawn : public tg::Component {
    TG_COMPONENT(Drawn)
public:
    std::uint32_t seenVersion = 0;
    std::uint32_t slot = 0;
};
void Drawn::describe(tg::Schema<Drawn>&) {}

// range(0) moving objects among range(1) drawn ones: a frame moves the moving ones, then syncs
// every drawn object whose transform version changed into a packed array of matrices (what would
// go to the GPU). With range(2), what is drawn is a child of the object that moves, so each move
// brings two transforms up to date.
void movingObjectsSyncedForDrawing(benchmark::State& state) {
    tg::Log::setConsole(false);
    tg::Engine engine;
    const auto moving = state.range(0);
    const auto total = state.range(1);
    const bool drawnChild = state.range(2) != 0;
    std::vector<tg::Transform*> roots;
    for (int64_t i = 0; i < total; ++i) {
        tg::GameObject& root = engine.createObject("car" + std::to_string(i));
        root.transform().setPosition(tg::Vec3(static_cast<float>(i % 100) * 4, 0, static_cast<float>(i / 100) * 4));
        tg::GameObject* drawn = &root;
        if (drawnChild) {
            drawn = &engine.createObject("body", &root);
            drawn->transform().setLocalPosition(tg::Vec3(0, 0.5f, 0));
        }
        drawn->addComponent<Drawn>().slot = static_cast<std::uint32_t>(i);
        roots.push_back(&root.transform());
    }
    std::vector<glm::mat4> gpu(static_cast<std::size_t>(total));
    float t = 0;
    std::int64_t synced = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (int64_t i = 0; i < moving; ++i) roots[static_cast<std::size_t>(i)]->translate(tg::Vec3(0, 0, t), tg::Space::World);
        for (Drawn* d : engine.liveComponents<Drawn>()) {
            const tg::Transform& tr = d->transform();
            const std::uint32_t v = tr.version();
            if (v == d->seenVersion) continue;
            d->seenVersion = v;
            gpu[d->slot] = tr.localToWorld();
            ++synced;
        }
        benchmark::DoNotOptimize(gpu.data());
    }
    state.counters["synced/frame"] = benchmark::Counter(static_cast<double>(synced) / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(worldPositionOfAnUnmovedDepth8Child);
BENCHMARK(worldPositionOfADepth8ChildWhoseRootMoves);
BENCHMARK(movingObjectsSyncedForDrawing)
    ->Args({1000, 1000, 0})
    ->Args({1000, 10000, 0})
    ->Args({1000, 1000, 1})
    ->Args({1000, 10000, 1})
    ->ArgNames({"moving", "drawn", "child"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
