#pragma once
// Reads a level file into LevelData. A file that breaks the format is rejected with the
// file, the line and the reason, and the data is left exactly as it was.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_data.h"

namespace bloom {

/// Largest board side a level may ask for. The camera fits at most 8 columns and the
/// board of a garbage file must not take gigabytes; 20 leaves room for odd designs.
inline constexpr int kMaxBoardSide = 20;

/// Largest level file read: far beyond any board of kMaxBoardSide, small enough that a
/// wrong file named as a level costs nothing.
inline constexpr std::size_t kMaxLevelFileBytes = 1u << 20;

struct LoadError {
    std::string file;
    int line = 0;  // 1-based; 0 when no single line is to blame (e.g. a missing file)
    std::string reason;
};

/// "FILE:LINE: error: REASON", the form the tools print.
std::string FormatLoadError(const LoadError& error);

/// The keyword lines, in the order they are tested.
enum class LevelKeyword {
    MODE,
    SIZE,
    LIMIT,
    COLOR_LIMIT,
    STARS,
    COLLECT_COUNT,
    COLLECT_ITEMS,
    CAGE,
    BOMBS,
    GETSTARS,
};
inline constexpr std::size_t kLevelKeywords = 10;

/// What a successful read saw, for a caller that keeps per-level tables of its own or
/// points at the line behind a value.
struct LoadInfo {
    bool sizeRead = false;  // a size line (re)made levelSquaresFile
    int gridRows = 0;       // grid lines read
    /// The line of the last keyword line of each kind in this text; 0 when there was none
    /// (the value then came from an earlier file, or is the start value).
    std::array<int, kLevelKeywords> lines{};
    std::vector<int> gridLines;  // the line of each grid row, top row first

    int Line(LevelKeyword keyword) const { return lines[static_cast<std::size_t>(keyword)]; }
};

/// What a cell record builds: a hole (NONE), a plain cell (EMPTY), block layers (BLOCK,
/// DOUBLEBLOCK) or the obstacle on top (WIREBLOCK ... THRIVING). Obstacles stand only on
/// block digits 1, 2 and 6; any other block digit is a plain cell.
SquareTypes BuiltKind(const SquareBlocks& cell);

/// Cells that hold a piece when the board is filled: not a hole, no blocker on them.
int CellsTakingAPiece(const LevelData& data);

/// Reads one level text: replaces the goal list, applies every keyword line in file order
/// and computes targetBlocks and TargetCages. Fields the text does not set keep their value.
/// On failure `data` is untouched. `catalogue` gives the kinds of a COLLECT level.
[[nodiscard]] std::optional<LoadError> ProcessGameDataFromString(
    LevelData& data, std::string_view text, const std::vector<IngredientKind>& catalogue,
    std::string_view fileName, LoadInfo* info = nullptr);

}  // namespace bloom
