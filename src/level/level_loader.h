#pragma once
// Reads a level file into LevelData. A file that breaks the format is rejected with the
// file, the line and the reason, and the data is left exactly as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_data.h"

namespace bloom {

/// Largest board side a level may ask for. The camera fits at most 8 columns and the
/// board of a garbage file must not take gigabytes; 20 leaves room for odd designs.
inline constexpr int kMaxBoardSide = 20;

struct LoadError {
    std::string file;
    int line = 0;  // 1-based; 0 when no single line is to blame (e.g. a missing file)
    std::string reason;
};

/// "FILE:LINE: error: REASON", the form the tools print.
std::string FormatLoadError(const LoadError& error);

/// What a successful read saw, for a caller that keeps per-level tables of its own.
struct LoadInfo {
    bool sizeRead = false;  // a size line (re)made levelSquaresFile
    int gridRows = 0;       // grid lines read
};

/// Reads one level text: replaces the goal list, applies every keyword line in file order
/// and computes targetBlocks and TargetCages. Fields the text does not set keep their value.
/// On failure `data` is untouched. `catalogue` gives the kinds of a COLLECT level.
[[nodiscard]] std::optional<LoadError> ProcessGameDataFromString(
    LevelData& data, std::string_view text, const std::vector<IngredientKind>& catalogue,
    std::string_view fileName, LoadInfo* info = nullptr);

}  // namespace bloom
