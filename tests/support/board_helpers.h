#pragma once
// Helpers for match tests: lay pieces out by hand, drive the pointer over cells, step
// until the board is still and read the board back.

#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace bloom {
class Item;
}

namespace bloom::test {

using CellPos = std::pair<int, int>;  // col, row

/// Builds the board of `levelText` and puts the controller in Playing without running the
/// level start (no pieces yet: lay them with LayPieces or GenerateNewItems).
bool BuildPlayingBoard(GameWorld& game, const std::string& levelText);

/// One line per row, tokens separated by spaces: "0"-"5" plain piece of that colour,
/// "v3"/"h3" vertical/horizontal striped of colour 3, "i0" ingredient of goal entry 0,
/// "b2:7" bomb of colour 2 with timer 7, "." no piece; a row for every board row, a token
/// for every cell. Replaces every piece now, through the placement scenarios use (a bad
/// grid throws); the pieces start in the next frame (LayPieces steps it).
void LayPieces(GameWorld& game, const std::vector<std::string>& rows);
/// The same tokens read back; "." for an empty cell.
std::vector<std::string> ReadPieces(const GameWorld& game);

Item* PieceAt(const GameWorld& game, int col, int row);

/// The cell's centre in window pixels.
engine::Vec2 CellOnScreen(const GameWorld& game, int col, int row);
void Press(GameWorld& game, CellPos cell);
void DragTo(GameWorld& game, CellPos cell);
void Release(GameWorld& game);
/// Press on the first cell, drag through the others and release; one frame each.
void DrawChain(GameWorld& game, const std::vector<CellPos>& cells, bool release = true);

/// The auto-player's first legal chain of `length` pieces (autoplay::FirstChain): one
/// colour, each a neighbour of the next, the first one found from the top-left. Empty when
/// there is none.
std::vector<CellPos> FindChain(const GameWorld& game, int length);

/// Steps until nothing moves on the board. Returns whether it got there in time.
bool Settle(GameWorld& game, float maxSeconds = 30);

/// A plain level text of cols x rows with `colours` colours, moves limit `moves`.
std::string PlainLevel(int cols, int rows, int colours = 5, int moves = 20);
/// A level text with the given grid rows ("10 13 20 ..."); `extra` lines go before the
/// grid (e.g. "CAGE 5\n", "MODE 1\n").
std::string GridLevel(const std::vector<std::string>& grid, int colours = 5,
                      const std::string& extra = "");

/// Every piece's reference, to check later which ones are gone.
std::vector<engine::Ref<Item>> RefsOf(const std::vector<Item*>& pieces);
/// The pieces of these cells.
std::vector<Item*> PiecesAt(const GameWorld& game, const std::vector<CellPos>& cells);
/// How many of the references still point at a live piece.
int Alive(const std::vector<engine::Ref<Item>>& refs);

}  // namespace bloom::test
