/*
 * Runs a fixed series of checks over a loaded level and gathers their findings in one list. The
 * values come from LevelData and the line numbers from the LoadInfo of the same read, so a value
 * carried over from an earlier load is still judged, though it has no line of its own. What a cell
 * becomes on the board is asked of the loader's BuiltKind and CellsTakingAPiece, which keeps both
 * sides in agreement.
 */
#include "level/level_check.h"

#include <algorithm>
#include <cstdint>

namespace bloom {

namespace {

// Picks the first candidate line that this read recorded. Lines count from 1, so 0 means the
// keyword did not occur.
int FirstNonZero(std::initializer_list<int> lines) {
    for (int line : lines)
        if (line > 0) return line;
    return 0;
}

// The grid line of the first cell whose built kind is `kind`, or 0.
int GridLineOf(const LevelData& data, const LoadInfo& info, SquareTypes kind) {
    // Bounded by gridLines as well, since a file may give fewer rows than maxRows; the rows it
    // leaves out hold plain cells.
    for (int row = 0; row < data.maxRows && row < static_cast<int>(info.gridLines.size()); ++row)
        for (int col = 0; col < data.maxCols; ++col)
            if (BuiltKind(data.FileSquare(col, row)) == kind)
                return info.gridLines[static_cast<std::size_t>(row)];
    return 0;
}

// An ingredient leaves the board from the lowest cell of a column; a permanent blocker
// there closes that column for good.
bool HasBottomExit(const LevelData& data) {
    for (int col = 0; col < data.maxCols; ++col) {
        for (int row = data.maxRows - 1; row >= 0; --row) {
            const SquareTypes kind = BuiltKind(data.FileSquare(col, row));
            // Holes below the lowest cell are passed over. Read upwards, a column of hole,
            // UNDESTROYABLE, EMPTY is closed at its second cell, whatever lies above.
            if (kind == SquareTypes::NONE) continue;
            if (kind != SquareTypes::UNDESTROYABLE) return true;
            break;
        }
    }
    return false;
}

void CheckColourGoals(const LevelData& data, const LoadInfo& info, std::vector<LevelWarning>& out) {
    if (data.target != Target::ITEMS) return;
    // The piece generator plays at least one colour.
    const int colours = std::max(data.colorLimit, 1);
    for (const CollectItems slot : data.collectItems) {
        if (slot == CollectItems::None) continue;
        // With COLOR LIMIT 3, Item5 is colour 4, outside 0 to 2, and is reported; Item3 is colour
        // 2 and passes.
        const int colour = static_cast<int>(slot) - 1;
        if (colour < colours) continue;
        out.push_back({FirstNonZero({info.Line(LevelKeyword::COLLECT_ITEMS)}),
                       "colour " + std::to_string(colour) +
                           " is a goal, but the board has only colours 0 to " +
                           std::to_string(colours - 1) + " (COLOR LIMIT " +
                           std::to_string(data.colorLimit) + "): the goal cannot be reached"});
    }
}

void CheckCages(const LevelData& data, const LoadInfo& info, std::vector<LevelWarning>& out) {
    if (data.TargetCages == 0 || data.cageHP > 0) return;
    // When this file has no CAGE line, the warning points to the first grid row with a cage
    // instead.
    const int cageLine = info.Line(LevelKeyword::CAGE);
    out.push_back(
        {FirstNonZero({cageLine, GridLineOf(data, info, SquareTypes::WIREBLOCK)}),
         std::to_string(data.TargetCages) + " cage" + (data.TargetCages == 1 ? "" : "s") +
             " without hit points (" +
             (cageLine > 0 ? "CAGE " + std::to_string(data.cageHP) : std::string("no CAGE line")) +
             ")"});
}

void CheckIngredientExit(const LevelData& data, const LoadInfo& info,
                         std::vector<LevelWarning>& out) {
    if (data.target != Target::COLLECT || HasBottomExit(data)) return;
    // Goals whose counts are all 0 need no exit.
    const bool wanted = std::any_of(data.ingrTarget.begin(), data.ingrTarget.end(),
                                    [](const CollectedIngredients& e) { return e.count > 0; });
    if (!wanted) return;
    out.push_back({FirstNonZero({info.Line(LevelKeyword::COLLECT_COUNT),
                                 info.Line(LevelKeyword::MODE), info.Line(LevelKeyword::SIZE)}),
                   "ingredients to collect, but no column has a bottom cell to leave by (each "
                   "ends in a permanent blocker)"});
}

void CheckLimit(const LevelData& data, const LoadInfo& info, std::vector<LevelWarning>& out) {
    const int limitLine = info.Line(LevelKeyword::LIMIT);
    const char* unit = data.limitType == LIMIT::MOVES ? "moves" : "seconds";
    if (data.Limit == 0) {
        out.push_back({limitLine, std::string("a limit of 0 ") + unit +
                                      " ends the level before anything can be played"});
        // Going on would warn twice for one cause, as 0 moves also fail the piece count below.
        return;
    }
    if (data.target != Target::ITEMS || data.limitType != LIMIT::MOVES) return;
    // A move destroys at most every piece on the board.
    std::int64_t wanted = 0;
    // A negative count adds nothing, so it cannot offset another entry's demand.
    for (const CollectedIngredients& entry : data.ingrTarget) wanted += std::max(entry.count, 0);
    const std::int64_t cells = CellsTakingAPiece(data);
    // On a plain board of 7 by 8 with 2 moves, 112 pieces pass and 113 are reported. The product
    // is taken in 64 bits because cells is.
    if (wanted <= cells * data.Limit) return;
    out.push_back({FirstNonZero({info.Line(LevelKeyword::COLLECT_COUNT), limitLine}),
                   "collecting " + std::to_string(wanted) + " pieces needs more than the " +
                       std::to_string(data.Limit) + " moves of the limit can give (a move " +
                       "clears at most the " + std::to_string(cells) +
                       " cells that take a piece)"});
}

}  // namespace

std::vector<LevelWarning> CheckLevel(const LevelData& data, const LoadInfo& info) {
    std::vector<LevelWarning> out;
    // Holds for an empty text, for example. The checks below still run then, on the values carried
    // over.
    const bool nothingRead = info.gridRows == 0 && std::all_of(info.lines.begin(), info.lines.end(),
                                                               [](int line) { return line == 0; });
    if (nothingRead)
        out.push_back({0, "the file sets nothing: every field keeps the previous file's value"});
    CheckColourGoals(data, info, out);
    CheckCages(data, info, out);
    CheckIngredientExit(data, info, out);
    CheckLimit(data, info, out);
    return out;
}

std::string FormatWarning(const std::string& file, const LevelWarning& warning) {
    return file + ":" + std::to_string(warning.line) + ": warning: " + warning.text;
}

}  // namespace bloom
