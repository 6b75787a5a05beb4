// `bloomchain-cli levels`: loads level files the way the game does and reports each one.

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "cli/cli.h"
#include "content/ingredients.h"
#include "engine/text_file.h"
#include "level/level_check.h"
#include "level/level_loader.h"
#include "session/json.h"

namespace bloom::cli {

namespace {

// Loads level files in order into one LevelData that is carried from file to file, and prints a
// line, or a JSON object, for each. Every file is loaded into a copy that replaces the carried
// level only on success, so a broken file does not disturb what the next one inherits. Warnings
// from CheckLevel and load errors go to the error stream, while results go to the output stream.
// The order of the files matters, since a field that one leaves unset keeps its earlier value.
constexpr std::string_view kLevelsUsage =
    "usage: bloomchain-cli levels [--json] [--strict] FILE...\n"
    "\n"
    "Reads the files in order as consecutive levels of one run (a field that a file does\n"
    "not set keeps the previous file's value) and prints one line per file:\n"
    "  FILE: ok: GOAL COLSxROWS LIMIT AMOUNT      e.g.  a.txt: ok: BLOCKS 7x9 MOVES 25\n"
    "A file that does not load prints, on standard error,\n"
    "  FILE:LINE: error: REASON                   (LINE 0: the file could not be read)\n"
    "and leaves the level as the previous file left it. A level that loads but cannot be\n"
    "won, or looks unintended, also prints on standard error\n"
    "  FILE:LINE: warning: TEXT                   (LINE 0: set by an earlier file)\n"
    "\n"
    "  --strict warnings fail the run as errors do (exit 1)\n"
    "  --json   one JSON object per file per line instead (errors still go to standard\n"
    "           error as well): the fields read and derived, and grid[row][col] as the\n"
    "           two digits of each cell; a failed file gives {\"file\", \"ok\": false,\n"
    "           \"line\", \"error\"}\n"
    "\n"
    "Exit status: 0 every file loaded, 1 a file failed (or warned, with --strict), 2 wrong\n"
    "usage.\n";

// Describes the level as it stands after loading, so inherited fields appear beside those the file
// set itself. The caller adds the warnings afterwards.
Json LevelJson(const std::string& file, const LevelData& data) {
    Json goals = Json::array();
    for (const CollectedIngredients& entry : data.ingrTarget) {
        goals.push_back(Json{{"name", entry.name},
                             {"count", entry.count},
                             {"check", entry.check},
                             {"sprite", entry.sprite}});
    }
    Json collect = Json::array();
    for (const CollectItems item : data.collectItems) collect.push_back(static_cast<int>(item));

    Json grid = Json::array();
    const auto cols = static_cast<std::size_t>(data.maxCols);
    // Cuts the flat cell list into rows of maxCols and takes whole rows only. With 7 columns and
    // 63 cells, start runs 0, 7, ... 56 and gives 9 rows; at 63 no full row is left.
    for (std::size_t start = 0; start + cols <= data.levelSquaresFile.size(); start += cols) {
        Json row = Json::array();
        for (std::size_t i = start; i < start + cols; ++i) {
            const SquareBlocks& cell = data.levelSquaresFile[i];
            // One character each for block and obstacle, in that order: block 1 with obstacle 4
            // gives "14". Adding to '0' yields a digit only for values 0 to 9.
            const char digits[] = {static_cast<char>('0' + static_cast<int>(cell.block)),
                                   static_cast<char>('0' + static_cast<int>(cell.obstacle))};
            // The array has no terminating NUL, so the length has to be passed along.
            row.push_back(std::string_view(digits, 2));
        }
        grid.push_back(std::move(row));
    }

    return Json{{"file", file},
                {"ok", true},
                {"target", ToString(data.target)},
                {"maxCols", data.maxCols},
                {"maxRows", data.maxRows},
                {"limitType", ToString(data.limitType)},
                {"Limit", data.Limit},
                {"colorLimit", data.colorLimit},
                {"star1", data.star1},
                {"star2", data.star2},
                {"star3", data.star3},
                {"ingrTarget", std::move(goals)},
                {"collectItems", std::move(collect)},
                {"cageHP", data.cageHP},
                {"bombsCollect", data.bombsCollect},
                {"bombTimer", data.bombTimer},
                {"starsTargetCount", static_cast<int>(data.starsTargetCount)},
                {"targetBlocks", data.targetBlocks},
                {"TargetCages", data.TargetCages},
                {"NumIngredients", data.NumIngredients},
                {"grid", std::move(grid)}};
}

/// The file's text, or an error for line 0.
std::optional<std::string> ReadFile(const std::string& path, LoadError& error) {
    // Sets path and line up front so that ReadTextFile only has to fill in the reason. The error
    // means something only when no text is returned.
    error = LoadError{path, 0, ""};
    return engine::ReadTextFile(path, kMaxLevelFileBytes, error.reason);
}

}  // namespace

// All arguments are read before the first file is opened, so an unknown option ends the command
// with no level loaded. Options may stand after file names and still apply to every file.
int Levels(const Args& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool strict = false;
    bool optionsDone = false;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (!optionsDone && arg == "--") {
            // From here on each argument is a file name, even one that starts with a dash.
            optionsDone = true;
        } else if (!optionsDone && arg == "--json") {
            json = true;
        } else if (!optionsDone && arg == "--strict") {
            strict = true;
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            out << kLevelsUsage;
            return 0;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "bloomchain-cli levels: error: unknown option '" << arg << "'\n" << kLevelsUsage;
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        err << "bloomchain-cli levels: error: no level files given\n" << kLevelsUsage;
        return 2;
    }

    // One controller for the whole run, as the game keeps one across levels.
    LevelData data;
    bool anyFailed = false;
    for (const std::string& file : files) {
        // Both start empty for each file, so one file's failure or warnings cannot show up under
        // the next.
        std::optional<LoadError> failure;
        std::vector<LevelWarning> warnings;
        try {
            LoadError error;
            std::optional<std::string> text = ReadFile(file, error);
            if (!text) {
                failure = error;
            } else {
                // What the level start does before it reads a file; kept only if it loads.
                LevelData next = data;
                // These fields are cleared rather than inherited: without this, counts from the
                // previous file could be carried into this level. The other fields keep the
                // previous file's values until the loader sets them.
                next.collectItems.fill(CollectItems::None);
                next.targetBlocks = 0;
                next.TargetCages = 0;
                next.TargetBombs = 0;
                LoadInfo info;
                failure =
                    ProcessGameDataFromString(next, *text, IngredientCatalogue(), file, &info);
                if (!failure) {
                    // Derived from the goal list, so it has to wait until the loader has filled
                    // that list.
                    next.NumIngredients = static_cast<int>(next.ingrTarget.size());
                    // The carried level changes only at this point, after a successful load.
                    // CheckLevel then has to read data, since next has been moved from.
                    data = std::move(next);
                    warnings = CheckLevel(data, info);
                }
            }
        } catch (const std::bad_alloc&) {
            // Running out of memory counts as a failure of this file alone; the loop goes on to
            // the next one.
            failure = LoadError{file, 0, "out of memory"};
        }
        for (const LevelWarning& warning : warnings) err << FormatWarning(file, warning) << "\n";
        // Warnings are printed either way; --strict only lets them change the exit status. The
        // level still counts as loaded and its result line still says ok.
        if (strict && !warnings.empty()) anyFailed = true;

        if (failure) {
            anyFailed = true;
            // Printed with --json too, so the error stream reads the same in both modes.
            err << FormatLoadError(*failure) << "\n";
            if (json) {
                out << DumpLine(Json{{"file", file},
                                     {"ok", false},
                                     {"line", failure->line},
                                     {"error", failure->reason}})
                    << "\n";
            }
        } else if (json) {
            Json line = LevelJson(file, data);
            // The array is added even when it is empty, so each loaded file's object has the
            // warnings key.
            Json listed = Json::array();
            for (const LevelWarning& w : warnings)
                listed.push_back(Json{{"line", w.line}, {"warning", w.text}});
            line["warnings"] = std::move(listed);
            out << DumpLine(line) << "\n";
        } else {
            out << file << ": ok: " << ToString(data.target) << " " << data.maxCols << "x"
                << data.maxRows << " " << ToString(data.limitType) << " " << data.Limit << "\n";
        }
    }
    return anyFailed ? 1 : 0;
}

}  // namespace bloom::cli
