#pragma once
// A level set as a designer shapes it: the pacing file that marks the levels meant to be
// easier (breathers) or harder (walls) than the curve around them, and the targets the
// set's difficulty curve must meet, checked on the auto-player's figures.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bloom::levelset {

/// The pacing file's name, in the directory of the level files.
inline constexpr std::string_view kPacingFile = "pacing.list";

/// Lines `breather N N ...` and `wall N ...`; `#` starts a comment; blank lines are skipped.
struct Pacing {
    std::set<int> breathers;
    std::set<int> walls;
};

/// The pacing of `text`, or nothing with `error` set to "LINE: REASON".
std::optional<Pacing> ParsePacing(std::string_view text, std::string& error);

/// The level number a file is played as: its name's digits ("assets/levels/27.txt" is 27),
/// or nothing when the name is not a number.
std::optional<int> LevelNumberOf(const std::string& path);

/// One level's figures as the targets need them.
struct LevelFigures {
    int level = 0;
    /// Win rates of the best policy (lookahead) and of the random one.
    double bestWinRate = 0;
    double randomWinRate = 0;
};

struct Targets {
    /// The random policy may win at most this share of the plays of a level after the
    /// first `easyLevels`, unless the level is a breather.
    int easyLevels = 10;
    double randomMax = 0.5;
    /// No level may be more than this many times as hard as the level before it (the best
    /// policy wins less than the one before's win rate / this), unless it is a wall.
    double cliff = 2.0;
};

struct Miss {
    int level = 0;
    /// "level 17: the random policy wins 60 % of its plays, ..."
    std::string text;
};

/// Every target the set misses, in level order; empty when all are met. `levels` are in
/// playing order; the level before a level is the previous entry.
std::vector<Miss> MissedTargets(const std::vector<LevelFigures>& levels, const Pacing& pacing,
                                const Targets& targets = {});

}  // namespace bloom::levelset
