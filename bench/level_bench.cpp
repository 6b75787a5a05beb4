// Reading a level file, and reading and building its board: a 9x9 board with every block
// and obstacle kind.

#include <benchmark/benchmark.h>

#include <string>

#include "content/game_content.h"
#include "content/ingredients.h"
#include "level/class_wide_state.h"
#include "level/level_loader.h"
#include "level/level_manager.h"

namespace {

const std::string kNineByNine =
    "MODE 4\n"
    "SIZE 9/9\n"
    "LIMIT 0/30\n"
    "COLOR LIMIT 5\n"
    "STARS 1500/3000/4500\n"
    "COLLECT COUNT 10/12\n"
    "CAGE 2\n"
    "BOMBS 2/10\n"
    "GETSTARS 2\n"
    "00 10 10 10 10 10 10 10 00\n"
    "10 20 20 60 60 60 20 20 10\n"
    "10 13 23 63 10 63 23 13 10\n"
    "10 14 10 15 17 15 10 14 10\n"
    "10 10 18 10 00 10 18 10 10\n"
    "10 14 10 15 17 15 10 14 10\n"
    "10 13 23 63 10 63 23 13 10\n"
    "10 20 20 60 60 60 20 20 10\n"
    "00 10 10 10 10 10 10 10 00\n";

void BM_ProcessGameDataFromString(benchmark::State& state) {
    bloom::LevelData data;
    for (auto _ : state) {
        auto error = bloom::ProcessGameDataFromString(data, kNineByNine,
                                                      bloom::IngredientCatalogue(), "bench");
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(data.TargetCages);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kNineByNine.size()));
}
BENCHMARK(BM_ProcessGameDataFromString);

// What a level start costs before the pieces: the file read into the controller, the
// previous board removed, the cells with their layers and the outline built.
void BM_ReadAndBuildLevel(benchmark::State& state) {
    engine::World world;
    bloom::ResetClassWideState();
    bloom::InstallContent(world);
    bloom::LevelManager& level = *bloom::BuildGameScene(world).GetComponent<bloom::LevelManager>();
    level.GameField->SetActive(true);
    for (auto _ : state) {
        for (const auto& child : level.GameField->children()) world.Destroy(child.get());
        world.Step();  // the old board goes at the end of a frame
        const bool ok = level.ProcessGameDataFromString(kNineByNine);
        level.GenerateLevel();
        level.GenerateOutline();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["objects"] = static_cast<double>(level.GameField->children().size());
}
BENCHMARK(BM_ReadAndBuildLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
