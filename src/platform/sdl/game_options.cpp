/*
 * Turns the argument list into a GameOptions in one left-to-right pass and supplies the help text.
 * ParseGameOptions matches each argument against the known names, pulls the following argument
 * when an option takes a value, and hands numbers to ParseNumber and window sizes to ParseSize.
 * The first problem ends the pass with a message in the result's error, so callers must check that
 * before using the options, which may be partly filled by then.
 */
#include "platform/sdl/game_options.h"

#include <charconv>
#include <limits>

namespace bloom::sdl {

namespace {
// Accepts text only if all of it is one decimal number within min and max, both inclusive;
// otherwise out keeps its old value. Empty text, leading spaces and a leading plus sign fail, and
// so does a minus sign when T is unsigned.
template <class T>
bool ParseNumber(const std::string& text, T& out, T min, T max) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use, so "12abc" gives 12 with no
    // error; comparing end with the end of the text rejects it. A number too large for T is
    // reported through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < min || value > max) return false;
    out = value;
    return true;
}
}  // namespace

bool ParseSize(const std::string& text, int& width, int& height) {
    // For "540x960" x is 3, giving "540" and "960". The split is at the first lowercase x, so
    // "1x2x3" leaves "2x3" as the height and fails.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // Both sides are parsed into locals so that a good width with a bad height leaves the caller's
    // values unchanged.
    int w = 0, h = 0;
    constexpr int kMax = 16384;
    if (!ParseNumber(text.substr(0, x), w, 1, kMax) || !ParseNumber(text.substr(x + 1), h, 1, kMax))
        return false;
    width = w;
    height = h;
    return true;
}

// The text is independent of the parser's chain of names, so adding or renaming an option means
// editing both.
std::string GameUsage() {
    return "usage: bloomchain [options]\n"
           "  --level N                 start straight into level N (without it, or --map,\n"
           "                            the game opens on its loading screen and main menu)\n"
           "  --seed N                  seed of the game's random generator\n"
           "  --store PATH              profile file (default: the user's data folder)\n"
           "  --settings FILE           remote settings (ads) from this JSON file\n"
           "  --ads on|off              off: no interstitials, as for a player who paid for\n"
           "                            that (rewarded videos stay)\n"
           "  --ad-fail-every N         the game's own ad network fails every N-th load, to\n"
           "                            see the \"no ads\" paths\n"
           "  --server URL              sign in to bloomchain-server at URL (default: offline)\n"
           "  --level-file FILE         play this level file (as level N of --level)\n"
           "  --pieces FILE             put this token grid on the first board\n"
           "  --dump-state-on-exit PATH write the game state as JSON when the game quits\n"
           "  --state-file PATH         keep the state, the start's times and the buttons on\n"
           "                            screen in PATH while the game runs (for scripts)\n"
           "  --window WxH              window size (default: as it was last closed, first "
           "540x960)\n"
           "  --fullscreen              fill the screen\n"
           "  --online                  report the network as reachable\n"
           "  --bench-frames N          run N frames, print frame figures and quit\n"
           "  --bench-idle              with --bench-frames: leave the board alone\n"
           "  --renderer NAME           auto (default: the GPU where there is one, else the\n"
           "                            software renderer), gpu or software\n"
           "  --demo                    draw the renderer's test scene\n"
           "  --map                     open on the level map instead of a level\n"
           "  --dev                     level makers' keys: W wins, L leaves one move,\n"
           "                            Space reshuffles, Left Ctrl+U gives map stars\n"
           "  --help                    this text\n";
}

// args must not include the program name, since element 0 is already read as an option. When an
// option is repeated, the last value wins.
ParsedOptions ParseGameOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    GameOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument by advancing the loop's own i, so the loop won't read it
        // again as an option. Whatever follows is taken, even if it starts with dashes: "--store
        // --map" sets the path to "--map".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a later bad argument can still set error alongside
            // help.
            o.help = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--map") {
            o.map = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--bench-idle") {
            o.benchIdle = true;
        } else if (a == "--renderer") {
            if (!value(v)) return r;
            if (v != "auto" && v != "gpu" && v != "software")
                r.error = "--renderer: auto, gpu or software, not " + v;
            o.renderer = v;
        } else if (a == "--dev") {
            o.developer = true;
        } else if (a == "--level") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.level, 1, 100000)) r.error = "--level: not a level number: " + v;
            // Lets callers tell an explicit "--level 1" from the default, which is also 1.
            o.levelGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            // The type is spelled out because the literal 0 is an int and would conflict with
            // uint64_t in deduction.
            if (!ParseNumber<uint64_t>(v, o.seed, 0, std::numeric_limits<uint64_t>::max()))
                r.error = "--seed: not a number: " + v;
            o.seedGiven = true;
        } else if (a == "--bench-frames") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.benchFrames, 1, 10000000))
                r.error = "--bench-frames: not a positive number: " + v;
        } else if (a == "--window") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.windowWidth, o.windowHeight))
                r.error = "--window: expected WIDTHxHEIGHT, got " + v;
            o.windowGiven = true;
        } else if (a == "--store") {
            if (!value(o.storePath)) return r;
        } else if (a == "--settings") {
            if (!value(o.settingsPath)) return r;
        } else if (a == "--ads") {
            if (!value(v)) return r;
            if (v != "on" && v != "off") r.error = "--ads: on or off, not " + v;
            o.adsOff = v == "off";
        } else if (a == "--ad-fail-every") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.adFailEvery, 1, 1000000))
                r.error = "--ad-fail-every: not a positive number: " + v;
        } else if (a == "--server") {
            if (!value(o.serverUrl)) return r;
        } else if (a == "--level-file") {
            if (!value(o.levelFile)) return r;
        } else if (a == "--pieces") {
            if (!value(o.piecesFile)) return r;
        } else if (a == "--dump-state-on-exit") {
            if (!value(o.dumpStatePath)) return r;
        } else if (a == "--state-file") {
            if (!value(o.stateFilePath)) return r;
        } else {
            r.error = "unknown option: " + a;
        }
        // Stops before the next argument, so a later error can't overwrite the first one.
        if (!r.error.empty()) return r;
    }
    return r;
}

}  // namespace bloom::sdl
