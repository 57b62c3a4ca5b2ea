// Refusing a scene file of many objects with one fault at its end, and checking a sound one:
// both should grow in proportion to the object count (100k and 400k objects).
#include <benchmark/benchmark.h>

#include "engine/app/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/SceneFile.h"

namespace {

tg::Value manyObjects(int count, bool faulty) {
    tg::Value::Array objects;
    objects.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        tg::Value::Members m;
        m.emplace_back("name", tg::Value("Crate " + std::to_string(i)));
        m.emplace_back("tag", tg::Value("MissionObj"));
        objects.push_back(tg::Value::object(std::move(m)));
    }
    if (faulty) {
        tg::Value::Members c;
        c.emplace_back("type", tg::Value("NoSuchThing"));
        tg::Value::Members m;
        m.emplace_back("name", tg::Value("Broken"));
        m.emplace_back("components", tg::Value(tg::Value::Array{tg::Value::object(std::move(c))}));
        objects.push_back(tg::Value::object(std::move(m)));
    }
    tg::Value::Members doc;
    doc.emplace_back("objects", tg::Value(std::move(objects)));
    return tg::Value::object(std::move(doc));
}

void load(benchmark::State& state, bool faulty) {
    tg::registerEngineComponents();
    tg::Log::setConsole(false);
    const tg::Value doc = manyObjects(static_cast<int>(state.range(0)), faulty);
    for (auto _ : state) {
        tg::Engine engine;
        tg::TemplateLibrary templates(engine, "templates");
        std::vector<std::string> errors;
        engine.requestSceneChange("Many", -1, "many.json", [&](tg::Engine& e, tg::Scene&) {
            tg::SceneFile::build(e, templates, doc, "many.json", errors);
            return false;  // as a check does, and as a refused scene ends
        });
        engine.applyPendingSceneChange();
        benchmark::DoNotOptimize(errors.size());
    }
    state.SetComplexityN(state.range(0));
}

void RefuseFaultyScene(benchmark::State& state) { load(state, true); }
void CheckSoundScene(benchmark::State& state) { load(state, false); }

}  // namespace

BENCHMARK(RefuseFaultyScene)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(CheckSoundScene)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
