// `bloomchain-cli run`: plays a scripted session in a headless world.

#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "cli/cli.h"
#include "cli/scenario.h"
#include "cli/scenario_runner.h"
#include "engine/text_file.h"
#include "session/json.h"
#include "session/session.h"

namespace bloom::cli {

namespace {

// Shared by `--help`, which prints it on standard output and returns 0, and by the argument errors
// in Run, which print it after their message on standard error and return 2.
constexpr std::string_view kRunUsage =
    "usage: bloomchain-cli run [--json] [--store FILE] [--server URL] [--ads on|off] SCENARIO\n"
    "\n"
    "Plays the scenario, one command per line, in a headless game at 60 frames per second\n"
    "of game time, and prints one JSON line for every `dump`. Paths in the scenario are\n"
    "relative to its file; `#` starts a comment. A failed command or `require` prints\n"
    "  SCENARIO:LINE: error: TEXT\n"
    "on standard error and stops the run. At the end, on standard output:\n"
    "  SCENARIO: ok: N commands, F frames\n"
    "\n"
    "  --json         the final line as JSON: {\"file\", \"ok\", \"commands\", \"frames\"}, and\n"
    "                 on failure {\"file\", \"ok\": false, \"line\", \"error\"}\n"
    "  --store FILE   keep the profile in this SQLite file instead of in memory\n"
    "  --server URL   the online side is bloomchain-server at URL (http://HOST:PORT); the\n"
    "                 remote settings come from it too\n"
    "  --ads off      a player who paid for no ads: no interstitial is loaded or shown\n"
    "                 (rewarded videos stay)\n"
    "\n"
    "Commands: seed N | screen WxH | store KEY int|float|text VALUE | start |\n"
    "  level FILE [N] | pieces (rows follow) | press C,R | drag C,R | release |\n"
    "  chain C,R C,R ... | tap C,R | maptap N | mapdrag X,Y X,Y | wheel STEPS |\n"
    "  settle | wait S | key back|space|W|L|U |\n"
    "  click PATH | invoke PATH|@Component OPERATION [ARG...] | clock +S | clock =ISO |\n"
    "  online on|off | account signup|signin NAME PASSWORD | sync |\n"
    "  cloud KEY VALUE | cloud level N STARS SCORE | cloud refuse |\n"
    "  cloud invitable NAME [AVATAR] | cloud board LEVEL NAME SCORE [AVATAR] |\n"
    "  remote KEY VALUE | settings FILE | ads interstitial fill|none | ads video watch "
    "AMOUNT|skip|none |\n"
    "  pause | resume | restart [+S] |\n"
    "  dump [state|store|events|ui|device|online|ads] | require FIELD OP VALUE |\n"
    "  until FIELD OP VALUE (step frames until it holds, at most 120 s)\n"
    "\n"
    "Times are finite numbers: wait S takes 0 to 600 s of game time; clock +S and\n"
    "restart +S move the device clock forward by whole seconds, clock =ISO sets it within\n"
    "years 1 to 9999, and the clock stops at 9999-12-31T23:59:59.\n"
    "\n"
    "Exit status: 0 the scenario passed, 1 it failed (bad file, failed require), 2 wrong\n"
    "usage.\n";

void Report(std::ostream& out, std::ostream& err, bool json, const std::string& file, int line,
            const std::string& message) {
    err << file << ":" << line << ": error: " << message << "\n";
    if (json) {
        out << DumpLine(Json{{"file", file}, {"ok", false}, {"line", line}, {"error", message}})
            << "\n";
    }
}

// Declared ahead so that Run can call it; the unnamed namespace reopened below is the same one, so
// the definition there matches.
int RunScenario(const std::string& file, SessionOptions options, bool json, std::ostream& out,
                std::ostream& err);

}  // namespace

// Options and the scenario name may come in any order, and a repeated option keeps its last value.
// The loop returns at the first wrong argument or at `--help`, whichever comes first, so nothing
// is read or played until the whole command line has been accepted.
int Run(const Args& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    // Set by `--`, after which arguments count as file names: `run -- --json` plays a scenario
    // called `--json`.
    bool optionsDone = false;
    SessionOptions options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--json") {
            json = true;
        } else if (!optionsDone && arg == "--store") {
            if (i + 1 >= args.size()) {
                err << "bloomchain-cli run: error: --store needs a file\n" << kRunUsage;
                return 2;
            }
            // The next argument is taken as it stands, even if it looks like an option: `--store
            // --json` names a store file `--json` and leaves JSON output off.
            options.storePath = args[++i];
        } else if (!optionsDone && arg == "--server") {
            if (i + 1 >= args.size()) {
                err << "bloomchain-cli run: error: --server needs a URL\n" << kRunUsage;
                return 2;
            }
            options.serverUrl = args[++i];
        } else if (!optionsDone && arg == "--ads") {
            // The bounds test has to come first, since the two comparisons read `args[i + 1]`.
            if (i + 1 >= args.size() || (args[i + 1] != "on" && args[i + 1] != "off")) {
                err << "bloomchain-cli run: error: --ads takes on or off\n" << kRunUsage;
                return 2;
            }
            // Stepping `i` past the value keeps the loop from taking `on` or `off` for the
            // scenario name.
            options.interstitialsOff = args[++i] == "off";
        } else if (!optionsDone && (arg == "--help" || arg == "-h")) {
            out << kRunUsage;
            return 0;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "bloomchain-cli run: error: unknown option '" << arg << "'\n" << kRunUsage;
            return 2;
        } else {
            // A lone `-` ends up here too, because the test for unknown options needs at least two
            // characters.
            files.push_back(arg);
        }
    }
    if (files.size() != 1) {
        err << "bloomchain-cli run: error: "
            << (files.empty() ? "no scenario given" : "one scenario at a time") << "\n"
            << kRunUsage;
        return 2;
    }
    const std::string& file = files.front();

    try {
        // `options` is given away here, so the handlers below may use only `file` and the output
        // settings.
        return RunScenario(file, std::move(options), json, out, err);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stand first or it would
        // never be reached.
        Report(out, err, json, file, 0, "out of memory");
    } catch (const std::exception& e) {
        Report(out, err, json, file, 0, std::string("internal error: ") + e.what());
    }
    // Both handlers fall through to this status, so an exception counts as a failed scenario and
    // not as wrong usage.
    return 1;
}

namespace {

// Reads, parses and plays in that order, and the first stage that fails reports and returns 1.
// Exceptions are left to Run.
int RunScenario(const std::string& file, SessionOptions options, bool json, std::ostream& out,
                std::ostream& err) {
    std::string reason;
    const std::optional<std::string> text =
        engine::ReadTextFile(file, scenario::kMaxScenarioFileBytes, reason);
    if (!text) {
        Report(out, err, json, file, 0, reason);
        return 1;
    }
    // `runs/a.txt` gives `runs`; a bare `a.txt` gives an empty string, which the parser takes as
    // leave to keep relative paths unchanged.
    const std::string baseDir = std::filesystem::path(file).parent_path().string();
    auto parsed = scenario::Parse(*text, baseDir);
    // The whole text is parsed before a session exists, so a mistake on the last line stops the
    // run before the first command is played.
    if (const auto* bad = std::get_if<scenario::ParseError>(&parsed)) {
        Report(out, err, json, file, bad->line, bad->message);
        return 1;
    }
    // Refers into `parsed`, which therefore has to stay alive while the runner works.
    const scenario::Script& script = std::get<scenario::Script>(parsed);

    // Declared before the runner that is built on it, so it is also destroyed after the runner.
    Session session(std::move(options));
    scenario::Runner runner(session, out);
    // The runner is given the same `out`, so what it prints there comes before the final line
    // written below.
    if (const auto failure = runner.Run(script)) {
        Report(out, err, json, file, failure->line, failure->message);
        return 1;
    }
    if (json) {
        out << DumpLine(Json{{"file", file},
                             {"ok", true},
                             {"commands", runner.commandsRun()},
                             {"frames", session.totalFrames()}})
            << "\n";
    } else {
        out << file << ": ok: " << runner.commandsRun() << " commands, " << session.totalFrames()
            << " frames\n";
    }
    return 0;
}

}  // namespace

}  // namespace bloom::cli
