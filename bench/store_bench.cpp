// Cost of saving the profile (a flush is a synced transaction) and of reading it from memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sqlite_store.h"

namespace fs = std::filesystem;

namespace {

// A directory for one benchmark run. The process id and a random number in its name keep runs
// apart, and the destructor uses the error_code overload so that a failed removal does not throw.
struct BenchDir {
    fs::path path;
    BenchDir() {
        path = fs::temp_directory_path() / ("bloom-store-bench-" + std::to_string(getpid()) + "-" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 1; i <= n; ++i) keys.push_back("Score" + std::to_string(i));
    return keys;
}

void BM_Set100KeysAndFlush(benchmark::State& state) {
    // Declared before the store, so the store is destroyed first and the directory is removed
    // after it.
    BenchDir dir;
    std::ostringstream log;
    auto store = engine::SqliteStore::Open((dir.path / "profile.db").string(), log);
    // After SkipWithError the timed loop below runs no iterations, so a store without a file gives
    // an error and not a misleading time.
    if (!store->IsPersistent()) state.SkipWithError("store is not on disk");
    auto keys = Keys(100);
    int round = 0;
    for (auto _ : state) {
        // A new value each round means every key really changes before each flush.
        ++round;
        for (auto& key : keys) store->SetInt(key, round);
        store->Flush();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Set100KeysAndFlush)->Unit(benchmark::kMillisecond);

void BM_GetIntFromMemory(benchmark::State& state) {
    BenchDir dir;
    std::ostringstream log;
    auto store = engine::SqliteStore::Open((dir.path / "profile.db").string(), log);
    auto keys = Keys(1000);
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i));
    // Flushed before the loop, so the writes of the setup stay out of the timing.
    store->Flush();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[i]));
        // Walks all 1,000 keys in turn and wraps from 999 to 0, so the reads do not keep hitting
        // one key.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_GetIntFromMemory);

}  // namespace
