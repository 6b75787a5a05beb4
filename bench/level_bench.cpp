// Reading a level file: a 9x9 board with every block and obstacle kind.

#include <benchmark/benchmark.h>

#include <string>

#include "content/ingredients.h"
#include "level/level_loader.h"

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

}  // namespace
