#pragma once
// A board's pieces written down as the scenario runner's `pieces` grid: one line per row,
// tokens separated by blanks (`0`-`5`, `v3`, `h3`, `i0`, `b2:7`, `.`). Blank lines and
// '#' comments are skipped; a first line "pieces" is allowed, so a grid can be copied
// straight out of a scenario.

#include <string>
#include <string_view>
#include <vector>

#include "session/pieces.h"

namespace bloom::sdl {

struct PiecesGrid {
    std::vector<std::vector<scenario::PieceToken>> rows;
    std::string error;  // "line N: reason"; empty when the grid was read
};

PiecesGrid ParsePiecesGrid(std::string_view text);
PiecesGrid LoadPiecesGrid(const std::string& path);

}  // namespace bloom::sdl
