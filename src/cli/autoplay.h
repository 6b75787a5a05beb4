#pragma once
// The auto-player: plays a level from its start to its end with a playing policy, in a
// headless game, to measure how hard the level is. It reads the still board into a plain
// grid, picks a chain on that grid and draws it through the game's own input (press on
// the first cell, drag through the others, release), then steps the world until the board
// is still again, until the level is won or lost.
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

#include "cli/scenario.h"
#include "engine/random.h"
#include "engine/world.h"
#include "level/level_data.h"
#include "level/square_types.h"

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

// ---- playing levels ----------------------------------------------------------------------

struct PlayOptions {
    Policy policy = Policy::Greedy;
    /// The game's seed and the policy's; play k of a run uses seed + k.
    uint64_t seed = 1;
    /// The level number the file is played as.
    int levelNumber = 1;
    /// Safety caps: a play that reaches either stops and counts as capped.
    double maxGameSeconds = 3600;
    int maxMoves = 1000;
    /// Longest a single move may take to settle, and longest a still board without a
    /// chain may wait for the game to reshuffle, in seconds of game time.
    double maxSettleSeconds = 120;
    /// Length of the frames stepped while the board resolves (drawing a chain always
    /// steps frames of 1/60 s, as a player's input arrives).
    float frameSeconds = engine::World::kHeadlessFrame;
    /// Length of the frames stepped while the end-of-level bonus plays (it takes no input).
    float bonusFrameSeconds = 1.0f / 15.0f;
};

/// Why a play ended: the goal met, the moves or seconds spent, a bomb gone off, or one
/// of the safety caps.
enum class EndCause { Won, Limit, Bomb, Capped };
inline constexpr int kEndCauses = 4;
/// "won" / "limit" / "bomb" / "capped".
const char* ToString(EndCause cause);

struct PlayResult {
    /// "Win", "GameOver", or the state the play was stopped in when capped.
    std::string endState;
    EndCause cause = EndCause::Capped;
    /// Moves (or seconds, in a time level) left when the level stopped taking input:
    /// what a won play had to spare before the end-of-level bonus spent it.
    int movesLeft = 0;
    bool won = false;
    bool capped = false;
    /// Why a capped play stopped.
    std::string capReason;
    /// Stars earned: those of a won level, 0 for a lost or capped play.
    int stars = 0;
    int score = 0;
    /// Chains released that the game took as moves.
    int moves = 0;
    /// Chains the game did not take as drawn (a piece was not where its cell said).
    int refusedChains = 0;
    double gameSeconds = 0;
    uint64_t frames = 0;
};

/// Plays `file` once from the map to Win or GameOver. Throws SessionError when the level
/// cannot be entered.
PlayResult PlayLevel(const std::string& file, const PlayOptions& options);

struct LevelSummary {
    std::string file;
    int plays = 0;
    int wins = 0;
    int capped = 0;
    /// Chains the game did not take as drawn, over all plays.
    int refusedChains = 0;
    long long stars = 0;
    long long moves = 0;
    long long score = 0;
    double cpuSeconds = 0;
    /// Plays by the stars they earned (index 0 to 3) and by how they ended.
    std::array<int, 4> starCounts{};
    std::array<int, kEndCauses> causeCounts{};
    /// Moves left of every won play, in play order.
    std::vector<int> movesLeftOfWins;

    double WinRate() const { return plays > 0 ? static_cast<double>(wins) / plays : 0; }
    double MeanStars() const { return plays > 0 ? static_cast<double>(stars) / plays : 0; }
    double MeanMoves() const { return plays > 0 ? static_cast<double>(moves) / plays : 0; }
    double MeanScore() const { return plays > 0 ? static_cast<double>(score) / plays : 0; }
    /// Moves simulated per second of processor time (0 when no time was measured).
    double MovesPerSecond() const { return cpuSeconds > 0 ? moves / cpuSeconds : 0; }
    /// Share of plays that ended with `cause`.
    double CauseShare(EndCause cause) const;
    /// Share of plays that earned exactly `stars`.
    double StarShare(int stars) const;
    /// Mean moves left of the won plays (0 when none was won).
    double MeanMovesLeft() const;
    /// The moves left that 95 % of the won plays reach or beat: the lowest 5 % cut off,
    /// nearest rank (0 when none was won).
    int MovesLeftP5() const;
    void Record(const PlayResult& result);
    void Add(const LevelSummary& other);
};

/// The plays of one level, or why they could not be played (the first play that failed).
struct LevelRun {
    LevelSummary summary;
    std::string error;  // empty when every play ran
};

/// Plays each of `files` `plays` times, play k with seed options.seed + k, on up to `jobs`
/// threads (one world each). The summaries do not depend on `jobs`, their processor time
/// (the sum over the plays' threads) aside.
std::vector<LevelRun> PlayLevels(const std::vector<std::string>& files, int plays,
                                 const PlayOptions& options, int jobs = 1);
/// PlayLevels for one file; a play that fails throws SessionError.
LevelSummary PlayMany(const std::string& file, int plays, const PlayOptions& options,
                      int jobs = 1);

/// Processor time of this process, in seconds.
double ProcessCpuSeconds();
/// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds();

}  // namespace autoplay
}  // namespace bloom
