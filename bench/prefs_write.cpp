// One durable preference write: setInt committed with synchronous=FULL (WAL journal) on a
// temporary file. Set TMPDIR to measure another disk.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

#include <stdlib.h>

#include <filesystem>

static void BM_PrefStoreSetInt(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "townguard-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        auto opened = tg::PrefStore::open(dir + "/prefs.sqlite3");
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
        } else {
            std::int32_t coins = 0;
            for (auto _ : state) opened.store->setInt("TotalEarning", ++coins);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefStoreSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
