// Runs the level loader over arbitrary bytes: it must never crash, and a failed read must
// leave the level exactly as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/ingredients.h"
#include "level/level_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    bloom::LevelData data;
    const bloom::LevelData before = data;
    const std::optional<bloom::LoadError> error =
        bloom::ProcessGameDataFromString(data, text, bloom::IngredientCatalogue(), "fuzz");
    if (error) {
        if (!(data == before) || error->line < 1) std::abort();
        return 0;
    }
    // A level that loads is one the board can be built from.
    const auto cells = static_cast<std::size_t>(data.maxCols * data.maxRows);
    if (data.maxCols < 1 || data.maxRows < 1 || data.levelSquaresFile.size() != cells) {
        std::abort();
    }
    if (data.targetBlocks < 0 || data.TargetCages < 0) std::abort();
    // A second read of the same text over the result must agree with the first.
    bloom::LevelData again = data;
    if (bloom::ProcessGameDataFromString(again, text, bloom::IngredientCatalogue(), "fuzz") ||
        !(again == data)) {
        std::abort();
    }
    return 0;
}
