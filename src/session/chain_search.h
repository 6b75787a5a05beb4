#pragma once
// Chains on a still board, as the auto-player and the window's bench driver pick them: the
// board copied out of the level controller into a plain grid, the legal chains on it, their
// value, and the playing policies' choices.
//
// Policies:
//   random  any chain the game accepts: from a random start, a random walk over
//           same-coloured neighbours up to a random length of 3 ... 10 (backtracking a
//           little when the walk gets stuck before 3)
//   greedy  the chain of the highest ChainValue, searched depth first from every cell
//           with a cap on the pieces visited per start
//   lookahead  a planner closer to a good player: it values the level's goal far above
//           points, hurries bombs that are about to go off, and looks one move ahead:
//           the best few chains are each played out on a copy of the grid (pieces
//           cleared, obstacles hit, the pieces above falling into the gaps) and the
//           chain whose own value plus the best follow-up on that grid is highest wins

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "engine/world.h"
#include "level/level_data.h"
#include "level/square_types.h"
#include "session/pieces.h"

namespace bloom {

class LevelManager;
enum class ItemsTypes;

namespace autoplay {

enum class Policy { Random, Greedy, Lookahead };

/// "random" / "greedy" / "lookahead".
const char* ToString(Policy policy);
std::optional<Policy> ParsePolicy(std::string_view name);

using scenario::Cell;
using Chain = std::vector<Cell>;

/// One cell of the still board as the chooser sees it.
struct BoardCell {
    SquareTypes type = SquareTypes::NONE;
    /// Colour of a piece a chain may take (plain, striped or bomb); -1 when there is none.
    int color = -1;
    /// Kind of the piece on the cell, if any (NONE also for no piece).
    ItemsTypes kind{};
    /// An ingredient stands here (it never joins a chain; it comes down when pieces below go).
    bool ingredient = false;
    int cageHP = 0;
    /// BLOCK layers on the cell (one per hit it takes before it is plain).
    int blockLayers = 0;
    /// Moves left on a bomb piece's timer (0 for every other piece).
    int bombTimer = 0;
};

/// The still board and what the level asks for, copied out of the controller.
struct Board {
    int cols = 0;
    int rows = 0;
    std::vector<BoardCell> cells;  // row * cols + col
    Target target = Target::SCORE;
    /// Colours (piece colour index) that an ITEMS goal still wants.
    std::vector<int> wantedColors;

    Board() = default;
    Board(int cols_, int rows_);
    bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols && row < rows; }
    BoardCell& at(int col, int row) { return cells[static_cast<size_t>(row * cols + col)]; }
    const BoardCell& at(int col, int row) const {
        return cells[static_cast<size_t>(row * cols + col)];
    }
    /// Whether the cell holds a piece a chain may take.
    bool Chainable(int col, int row) const { return Inside(col, row) && at(col, row).color >= 0; }
};

/// Reads the board the controller holds now.
Board ReadBoard(const LevelManager& level);

/// Weights of ChainValue, in points of the game's score (a piece is worth 10).
struct ChainWeights {
    static constexpr int kPiece = 10;
    /// A block layer, cage or solid/spreading block hit: what the game pays for it.
    static constexpr int kObstacle = 100;
    /// One unit of the level's goal (a wanted piece, a layer of a block goal, a cage of a
    /// cage goal, a bomb, a piece cleared from under an ingredient).
    static constexpr int kGoal = 50;
    /// A bonus flower (every sixth piece): it makes a striped piece later.
    static constexpr int kBonus = 30;
};

/// The greedy policy's value of a chain:
///   10 per piece
/// + 10 per cell the chain's striped pieces sweep: each striped piece fires its line from
///   the chain's last cell (a row for horizontal, a column for vertical), two or more fire
///   the row and the column once more
/// + 100 per obstacle hit: a BLOCK layer under a chain piece, a cage the chain breaks (its
///   hit points are at most the chain's length), a solid or spreading block orthogonally
///   next to a chain piece (once per chain piece next to it)
/// + 50 per goal unit: ITEMS a plain piece of a wanted colour, BLOCKS a BLOCK layer under a
///   chain piece, CAGES a cage broken, BOMBS a bomb piece, COLLECT a chain piece below an
///   ingredient in its column
/// + 30 per bonus flower (the 6th, 12th, ... piece)
/// The chain must be legal; the value of an illegal chain means nothing.
int ChainValue(const Board& board, const Chain& chain);

/// Visits every legal chain (same colour, neighbours including diagonals, no cell twice,
/// at least 3 pieces) that starts at `start`, depth first, neighbours in the order
/// up-left, up, up-right, left, right, down-left, down, down-right. Stops after `maxNodes`
/// cells were put on the path. `visit` sees the chain so far; it returns false to stop.
/// Returns the number of cells put on the path.
int ForEachChainFrom(const Board& board, Cell start, int maxNodes,
                     const std::function<bool(const Chain&)>& visit);

/// The first legal chain of `length` pieces in the search order (start cells row by row from
/// the top left, then as ForEachChainFrom), or an empty chain when the board has none.
Chain FirstChain(const Board& board, int length);

/// Pieces the greedy search visits at most from one start cell.
inline constexpr int kGreedyNodesPerStart = 1000;

/// The chain of the highest ChainValue (the first such in the search order: start cells
/// row by row from the top left), or an empty chain when the board has none.
Chain GreedyChain(const Board& board, int maxNodesPerStart = kGreedyNodesPerStart);

/// How the lookahead policy weighs a chain. Goal units are worth far more than points,
/// and a bomb close to going off far more than one with time to spare.
struct LookaheadWeights {
    static constexpr int kGoal = 400;
    /// A goal unit is worth kGoal * (1 + kBombUrgency / timer) for a bomb.
    static constexpr int kBombUrgency = 6;
    /// One row an ingredient comes down; one ingredient brought to the bottom.
    static constexpr int kIngredientRow = 150;
    static constexpr int kIngredientHome = 1200;
    /// Chains played out one move ahead, and the share of the best follow-up counted.
    static constexpr int kCandidates = 6;
    static constexpr double kFollowUp = 0.6;
    /// Pieces searched per start cell for the follow-up move.
    static constexpr int kFollowUpNodesPerStart = 250;
};

/// The grid after `chain` is played on it, as far as the grid can tell: its pieces are
/// gone with the block layers under them, the cages it breaks and the solid and spreading
/// blocks beside it; striped pieces in it clear the lines they fire; the pieces above the
/// gaps fall straight down (stopped by holes, cages and blocks), leaving the top cells
/// without a piece (the game's refill is unknown).
Board PlayOut(const Board& board, const Chain& chain);

/// The lookahead policy's choice, or an empty chain when the board has none.
Chain LookaheadChain(const Board& board);

/// A random legal chain, or an empty chain when the board has none.
Chain RandomChain(const Board& board, engine::Random& random);

/// The chain the policy plays on `board`.
Chain ChooseChain(Policy policy, const Board& board, engine::Random& random);

}  // namespace autoplay
}  // namespace bloom
