#pragma once
// The auto-player's play loop: plays a level from the map to its end in a headless game
// with a playing policy (session/chain_search.h), drawing each chain through the game's own
// input (autoplay.cpp), and sums the plays up for `bloomchain-cli autoplay`
// (play_summary.cpp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/cpu_time.h"
#include "engine/world.h"
#include "session/chain_search.h"

namespace bloom::autoplay {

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
LevelSummary PlayMany(const std::string& file, int plays, const PlayOptions& options, int jobs = 1);

using engine::ProcessCpuSeconds;
using engine::ThreadCpuSeconds;

}  // namespace bloom::autoplay
