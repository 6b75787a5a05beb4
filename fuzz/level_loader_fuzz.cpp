// Runs the level loader over arbitrary bytes: it must never crash, and a failed read must
// leave the level exactly as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/ingredients.h"
#include "level/level_loader.h"

namespace {

std::optional<bloom::LoadError> Load(bloom::LevelData& data, std::string_view text) {
    return bloom::ProcessGameDataFromString(data, text, bloom::IngredientCatalogue(), "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    bloom::LevelData data;
    const bloom::LevelData before = data;
    const std::optional<bloom::LoadError> error = Load(data, text);
    if (error) {
        if (!(data == before) || error->line < 1) std::abort();
    } else {
        // A level that loads is one the board can be built from.
        const auto cells = static_cast<std::size_t>(data.maxCols * data.maxRows);
        if (data.maxCols < 1 || data.maxRows < 1 || data.levelSquaresFile.size() != cells) {
            std::abort();
        }
        if (data.targetBlocks < 0 || data.TargetCages < 0) std::abort();
    }
    // The same text with CRLF line ends must read the same, errors included.
    if (text.find('\r') == std::string_view::npos) {
        std::string crlf;
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        bloom::LevelData other;
        const std::optional<bloom::LoadError> otherError = Load(other, crlf);
        if (error.has_value() != otherError.has_value() || !(other == data)) std::abort();
        if (error && error->line != otherError->line) std::abort();
    }
    return 0;
}
