// `bloomchain-cli autoplay`: plays levels many times with a policy and reports how hard
// each one is.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

#include "cli/autoplay.h"
#include "cli/cli.h"
#include "content/ingredients.h"
#include "engine/text_file.h"
#include "level/level_loader.h"
#include "session/json.h"
#include "session/session.h"

namespace bloom::cli {

namespace {

// Plays the given level files many times through autoplay::PlayLevels and prints win rate, stars,
// moves and score for each, as text or as JSON lines. Autoplay reads the options, loads each file
// once to check it, has the loadable ones played together and then prints the results in the order
// the files were given. Load checks are kept per file but runs per loadable file, so the output
// loop walks the two with separate indexes. ReadLevelFile is defined here too and is shared with
// the report command.
constexpr int kDefaultPlays = 100;
// Frames slower than 1/3 s are cut short by the clock; faster than 240 gain nothing.
constexpr int kMinFps = 3;
constexpr int kMaxFps = 240;

// The text spells out values that live in constants, such as the 100 of kDefaultPlays, so a change
// to one of those needs the same change here.
constexpr std::string_view kAutoplayUsage =
    "usage: bloomchain-cli autoplay [--plays N] [--seed S] [--policy NAME] [--level N]\n"
    "                               [--fps F] [--jobs J] [--json] FILE...\n"
    "\n"
    "Plays each level N times from the map to its end (won, or lost: a lost level is\n"
    "never continued) in a headless game, fast-forward, and prints one line per level:\n"
    "  FILE: P plays, win rate W%, mean stars S, mean moves M, mean score C, R moves/s\n"
    "Stars are those a play earned (0 for a lost play); moves are the chains the game\n"
    "took as moves; R is moves simulated per second of processor time. Play k of a level\n"
    "uses the seed S + k for the game and for the policy, so a run repeats exactly.\n"
    "Chains are drawn through the game's input as a player draws them (press on the\n"
    "first cell, drag through the others, release, one frame each) as soon as the game\n"
    "takes input again; bonus flowers and goal flights may still be in the air.\n"
    "\n"
    "  --plays N      plays per level (default 100)\n"
    "  --seed S       seed of play 0 (default 1)\n"
    "  --policy NAME  random, greedy or lookahead (default greedy)\n"
    "  --level N      the level number the files are played as (default 1)\n"
    "  --fps F        frames per second of game time while the board resolves (default\n"
    "                 60, as the game runs; fewer is faster and coarser). The end-of-level\n"
    "                 bonus, which takes no input, runs at 15 (or F if that is fewer)\n"
    "  --jobs J       plays at once, each on a thread of its own (default: the number of\n"
    "                 processor cores); the figures are the same whatever J is, the\n"
    "                 processor time aside\n"
    "  --json         one JSON object per level per line: file, ok, plays, wins, winRate,\n"
    "                 meanStars, meanMoves, meanScore, movesPerSecond, capped,\n"
    "                 refusedChains, cpuSeconds, policy, seed; then {\"total\": true, ...}\n"
    "                 with the same fields over every level played\n"
    "\n"
    "Policies:\n"
    "  random  any chain the game accepts: from a random piece, a random walk over\n"
    "          neighbours of its colour (diagonals too) to a random length of 3 to 10,\n"
    "          backing up when stuck, shorter if the walk finds no longer chain\n"
    "  greedy  the chain of the highest value, searched depth first from every cell\n"
    "          (at most 1000 pieces visited per start cell), the first found on ties:\n"
    "            10 per piece\n"
    "          + 10 per piece in the lines its striped pieces fire from the last cell\n"
    "            (a row per horizontal, a column per vertical; two or more: row and\n"
    "            column once more)\n"
    "          + 100 per obstacle hit: a block layer under a chain piece, a cage whose\n"
    "            hit points are at most the chain's length, a solid or spreading block\n"
    "            next to a chain piece (per chain piece beside it)\n"
    "          + 50 per goal unit: a piece of a wanted colour, a block layer of a block\n"
    "            goal, a cage of a cage goal, a bomb, a piece below an ingredient\n"
    "          + 30 per bonus flower (the 6th, 12th, ... piece)\n"
    "  lookahead  plays for the goal: the same parts, but a goal unit is worth 400 (a bomb\n"
    "          400 more times 6 / its timer; a piece below an ingredient 150), and the six\n"
    "          best chains (the best from each start cell, distinct) are each played out\n"
    "          on a copy of the board: what the chain clears, then the pieces above\n"
    "          falling into the gaps. The chain's value + 1200 per ingredient it brings\n"
    "          to the bottom + 0.6 x the best chain on the board it leaves decides; a\n"
    "          chain that leaves a bomb to go off is never chosen while another exists\n"
    "\n"
    "A play stops as capped after 3600 s of game time, 1000 moves, 120 s without the\n"
    "board settling or without any chain on it, or 8 chains in a row that the game did\n"
    "not take as drawn; capped plays count as lost and are reported.\n"
    "\n"
    "A file that does not load prints FILE:LINE: error: REASON on standard error and is\n"
    "skipped. Exit status: 0 every level was played, 1 a level failed to load or to\n"
    "start, 2 wrong usage.\n";

// Returns the exit status as well as printing, so a parsing branch can end the command with a
// single return. The unnamed namespace lets the report command keep its own UsageError with the
// same signature.
int UsageError(std::ostream& err, const std::string& message) {
    err << "bloomchain-cli autoplay: error: " << message << "\n" << kAutoplayUsage;
    return 2;
}

// Shifts the wanted digits in front of the point, rounds halves away from zero and shifts back:
// Round(0.66667, 4) goes 6666.7, 6667, 0.6667.
double Round(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// Builds the fields that a level's line and the total line share; the caller merges them into an
// object that holds file and ok, or total and levels. Rates stay fractions here, so a win rate of
// 42.5% is 0.425.
Json SummaryJson(const autoplay::LevelSummary& s, autoplay::Policy policy, uint64_t seed) {
    Json stars = Json::array();
    // The index in starShares is the number of stars, so the array has four entries even when a
    // share is zero.
    for (int n = 0; n <= 3; ++n) stars.push_back(Round(s.StarShare(n), 4));
    Json causes = Json::object();
    // Each listed cause gets its key even at share 0. A cause that is not in this list does not
    // show up in endCauses.
    for (const auto cause : {autoplay::EndCause::Won, autoplay::EndCause::Limit,
                             autoplay::EndCause::Bomb, autoplay::EndCause::Capped})
        causes[autoplay::ToString(cause)] = Round(s.CauseShare(cause), 4);
    return Json{{"plays", s.plays},
                {"wins", s.wins},
                {"winRate", Round(s.WinRate(), 4)},
                {"meanStars", Round(s.MeanStars(), 3)},
                {"meanMoves", Round(s.MeanMoves(), 3)},
                {"meanScore", Round(s.MeanScore(), 1)},
                {"movesPerSecond", Round(s.MovesPerSecond(), 0)},
                {"capped", s.capped},
                {"refusedChains", s.refusedChains},
                {"cpuSeconds", Round(s.cpuSeconds, 3)},
                {"policy", autoplay::ToString(policy)},
                {"seed", seed},
                {"meanMovesLeft", Round(s.MeanMovesLeft(), 3)},
                {"movesLeftP5", s.MovesLeftP5()},
                {"starShares", stars},
                {"endCauses", causes}};
}

void PrintLine(std::ostream& out, const std::string& label, const autoplay::LevelSummary& s,
               autoplay::Policy policy, uint64_t seed) {
    // A stream of its own keeps std::fixed and the precisions from sticking to out, which the
    // caller goes on using.
    std::ostringstream line;
    // A precision holds until the next one is set, so the moves per second print with the 0 digits
    // chosen for the mean score.
    line << std::fixed << label << ": " << s.plays << (s.plays == 1 ? " play" : " plays")
         << ", win rate " << std::setprecision(1) << s.WinRate() * 100 << "%, mean stars "
         << std::setprecision(2) << s.MeanStars() << ", mean moves " << std::setprecision(1)
         << s.MeanMoves() << ", mean score " << std::setprecision(0) << s.MeanScore() << ", "
         << s.MovesPerSecond() << " moves/s";
    if (s.capped > 0) line << ", " << s.capped << " capped";
    if (s.refusedChains > 0)
        line << ", " << s.refusedChains << (s.refusedChains == 1 ? " chain" : " chains")
             << " refused";
    line << " (" << autoplay::ToString(policy) << ", seed " << seed << ")";
    out << line.str() << "\n";
}

}  // namespace

std::optional<LoadError> ReadLevelFile(const std::string& path, LevelData& data) {
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, kMaxLevelFileBytes, why);
    if (!text) return LoadError{path, 0, why};
    return ProcessGameDataFromString(data, *text, IngredientCatalogue(), path);
}

// Options take effect as they are read: a repeated one overrides the earlier value, and --help
// ends the command at once. Wrong usage returns before any file is opened.
int Autoplay(const Args& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool optionsDone = false;
    int plays = kDefaultPlays;
    // hardware_concurrency may return 0 when the number of cores is unknown; the max keeps at
    // least one job.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    autoplay::PlayOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Grouping the options that take a value lets the check for a missing one be written once.
        const bool takesValue = arg == "--plays" || arg == "--seed" || arg == "--policy" ||
                                arg == "--level" || arg == "--fps" || arg == "--jobs";
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--json") {
            json = true;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            out << kAutoplayUsage;
            return 0;
        } else if (!optionsDone && takesValue) {
            if (i + 1 >= args.size()) return UsageError(err, arg + " needs a value");
            // The next argument is taken whatever it looks like, so "--plays --json" fails on the
            // value '--json'. The ++i keeps the loop from reading the value again as an option or
            // a file.
            const std::string& value = args[++i];
            if (arg == "--plays") {
                // The whole text has to be a number that fits: "12x", an empty string and an
                // overflowing value are refused, and so is 0.
                if (!ParseNumber(value, plays) || plays < 1)
                    return UsageError(
                        err, "--plays takes a whole number of 1 or more, not '" + value + "'");
            } else if (arg == "--jobs") {
                if (!ParseNumber(value, jobs) || jobs < 1)
                    return UsageError(
                        err, "--jobs takes a whole number of 1 or more, not '" + value + "'");
            } else if (arg == "--seed") {
                if (!ParseNumber(value, options.seed))
                    return UsageError(
                        err, "--seed takes a whole number of 0 or more, not '" + value + "'");
            } else if (arg == "--fps") {
                // Parsed into a local because the options hold the length of a frame, not the
                // rate: 60 becomes about 0.0167 s. The lower bound also keeps 0 out of the
                // division.
                int fps = 0;
                if (!ParseNumber(value, fps) || fps < kMinFps || fps > kMaxFps)
                    return UsageError(err, "--fps takes a whole number from " +
                                               std::to_string(kMinFps) + " to " +
                                               std::to_string(kMaxFps) + ", not '" + value + "'");
                options.frameSeconds = 1.0f / static_cast<float>(fps);
            } else if (arg == "--level") {
                if (!ParseNumber(value, options.levelNumber) || options.levelNumber < 1)
                    return UsageError(
                        err, "--level takes a whole number of 1 or more, not '" + value + "'");
            } else if (const auto policy = autoplay::ParsePolicy(value)) {
                // The other five names are tested above, so only --policy gets here. A new option
                // with a value needs its own branch before this one, or its value would be read as
                // a policy name.
                options.policy = *policy;
            } else {
                return UsageError(err,
                                  "unknown policy '" + value + "' (random, greedy or lookahead)");
            }
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and counts as a file name.
            return UsageError(err, "unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return UsageError(err, "no level files given");

    autoplay::LevelSummary total;
    int played = 0;
    bool anyFailed = false;
    // The message goes to err in both modes; with --json the file also gets an object on out, so a
    // reader of out still finds a line for it.
    auto fail = [&](const LoadError& e) {
        anyFailed = true;
        err << FormatLoadError(e) << "\n";
        if (json) {
            out << DumpLine(
                       Json{{"file", e.file}, {"ok", false}, {"line", e.line}, {"error", e.reason}})
                << "\n";
        }
    };
    // Every file is checked first; the plays of those that load run together on the jobs,
    // and the lines come out in the order of the files.
    std::vector<std::optional<LoadError>> checks;
    std::vector<std::string> playable;
    for (const std::string& file : files) {
        // A new LevelData per file keeps one file's fields out of the next. It serves only the
        // check, as PlayLevels is handed paths.
        LevelData data;
        checks.push_back(ReadLevelFile(file, data));
        if (!checks.back()) playable.push_back(file);
    }
    const std::vector<autoplay::LevelRun> runs =
        autoplay::PlayLevels(playable, plays, options, jobs);
    size_t next = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string& file = files[f];
        if (checks[f]) {
            fail(*checks[f]);
            continue;
        }
        // next moves on for each file that loaded, even if its run reports an error, because
        // PlayLevels was given that file too. With a, b, c and a broken b, a takes runs[0] and c
        // takes runs[1].
        const autoplay::LevelRun& run = runs[next++];
        if (!run.error.empty()) {
            // The level loaded but could not be played (it never reached Playing, say).
            fail(LoadError{file, 0, run.error});
            continue;
        }
        const autoplay::LevelSummary& s = run.summary;
        // Reached only past both failure exits, so total and played cover the same levels.
        total.Add(s);
        ++played;
        if (json) {
            Json line = Json{{"file", file}, {"ok", true}};
            const Json fields = SummaryJson(s, options.policy, options.seed);
            line.update(fields);
            out << DumpLine(line) << "\n";
        } else {
            PrintLine(out, file, s, options.policy, options.seed);
        }
        out.flush();
    }
    if (json) {
        // The JSON total is printed even for one level or none, so the output ends in the same way
        // each time. The text form leaves it out unless several levels were played, as it would
        // repeat the only line.
        Json line = Json{{"total", true}, {"levels", played}};
        const Json fields = SummaryJson(total, options.policy, options.seed);
        line.update(fields);
        out << DumpLine(line) << "\n";
    } else if (played > 1) {
        PrintLine(out, "total", total, options.policy, options.seed);
    }
    return anyFailed ? 1 : 0;
}

}  // namespace bloom::cli
