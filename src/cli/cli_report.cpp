// `bloomchain-cli report`: the difficulty curve of a level set, as a table and an SVG
// chart, with the set's pacing targets checked.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

#include "cli/autoplay.h"
#include "cli/cli.h"
#include "cli/level_set.h"

namespace bloom::cli {

namespace {

// Plays each level with the lookahead and the random policy and turns the two results into a
// table, a check of pacing targets and, on request, an SVG chart. Report settles the pacing marks
// first, then builds one Row per level that loads and plays; the table, the targets and the chart
// all draw on those rows. A level that fails is reported and left out, and the rest still run. A
// pacing file that cannot be used ends the command before any play.
constexpr int kDefaultReportPlays = 40;

constexpr std::string_view kReportUsage =
    "usage: bloomchain-cli report [--plays N] [--seed S] [--jobs J] [--svg FILE]\n"
    "                             [--pacing FILE] [--check] FILE...\n"
    "\n"
    "Plays every level N times with the lookahead policy (a good player) and N times\n"
    "with the random one (a careless one), as autoplay does, and prints the set's\n"
    "difficulty curve, one line per level in the order given:\n"
    "  level  goal  limit  best  stars  left  p5  random  mark\n"
    "best and random are the two policies' win rates, stars the lookahead's mean stars,\n"
    "left and p5 the mean and 5th percentile of the moves (or seconds) its won plays\n"
    "had left, mark the level's pacing (breather or wall). A file is played as the level\n"
    "its name gives (27.txt as level 27), else as its place in the list.\n"
    "Then the pacing targets, each missed one on its own line:\n"
    "  - the lookahead policy wins every level at least once;\n"
    "  - after level 10 the random policy wins at most half the plays of a level that\n"
    "    is not a breather;\n"
    "  - no level that is not a wall is won by the lookahead policy less than half as\n"
    "    often as the level before it.\n"
    "\n"
    "  --plays N      plays per level and policy (default 40)\n"
    "  --seed S       seed of play 0 (default 1); play k uses S + k\n"
    "  --jobs J       plays at once, each on a thread of its own (default: the number\n"
    "                 of processor cores); the figures are the same whatever J is\n"
    "  --svg FILE     also write the curve as an SVG chart: win rates as lines, mean\n"
    "                 stars as bars, breathers and walls shaded\n"
    "  --pacing FILE  the pacing marks (default: pacing.list beside the first level\n"
    "                 file, if there is one): lines 'breather N N ...' and 'wall N ...'\n"
    "  --check        exit with status 1 when a target is missed\n"
    "\n"
    "Exit status: 0 done, 1 a level or the pacing file failed to load (or, with\n"
    "--check, a target was missed), 2 wrong usage.\n";

// Prints the reason ahead of the usage text and hands back exit status 2, so the option loop can
// return the call itself.
int UsageError(std::ostream& err, const std::string& message) {
    err << "bloomchain-cli report: error: " << message << "\n" << kReportUsage;
    return 2;
}

// One played level: goal and limit as printed, the summaries of both policies, and the mark, which
// is "breather", "wall" or empty. PrintTable shows the mark as it is, while Svg compares it with
// those two words to pick a colour.
struct Row {
    int level = 0;
    std::string goal;
    std::string limit;
    autoplay::LevelSummary best;
    autoplay::LevelSummary random;
    std::string mark;
};

// Formats in a stream of its own so that std::fixed and the precision do not leak into the
// caller's stream. The result is a string, which also lets setw pad the figure and its percent
// sign as one item.
std::string Fixed(double value, int digits) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << value;
    return out.str();
}

// Takes a fraction, not a percentage: 0.5 gives "50%".
std::string Percent(double share) {
    return Fixed(share * 100, 0) + "%";
}

// Header and rows repeat the same widths by hand, so a column has to be changed in both places.
// setw pads but never cuts: a longer entry pushes the rest of its line to the right.
void PrintTable(std::ostream& out, const std::vector<Row>& rows) {
    out << std::left << std::setw(6) << "level" << std::setw(9) << "goal" << std::setw(12)
        << "limit" << std::right << std::setw(6) << "best" << std::setw(7) << "stars"
        << std::setw(7) << "left" << std::setw(5) << "p5" << std::setw(8) << "random"
        << "  mark\n";
    for (const Row& r : rows) {
        // left and right stay in force until changed, unlike setw, so each row switches back to
        // left for its first three columns. The two spaces before the mark are dropped when there
        // is none, which avoids trailing blanks.
        out << std::left << std::setw(6) << r.level << std::setw(9) << r.goal << std::setw(12)
            << r.limit << std::right << std::setw(6) << Percent(r.best.WinRate()) << std::setw(7)
            << Fixed(r.best.MeanStars(), 2) << std::setw(7) << Fixed(r.best.MeanMovesLeft(), 1)
            << std::setw(5) << r.best.MovesLeftP5() << std::setw(8) << Percent(r.random.WinRate())
            << (r.mark.empty() ? "" : "  ") << r.mark << "\n";
    }
}

// The curve as a chart: one column per level, win rates as lines over 0 ... 100 %, mean
// stars as bars over 0 ... 3 on the same height.
std::string Svg(const std::vector<Row>& rows, int plays) {
    // The plot is kPlot high and grows by kColumn per level; the margins hold the two scales, the
    // title and the legend. Ten levels give a width of 48 + 140 + 48 = 236 and a height of 40 +
    // 200 + 56 = 296.
    constexpr int kColumn = 14, kLeft = 48, kRight = 48, kTop = 40, kPlot = 200, kBottom = 56;
    const int n = static_cast<int>(rows.size());
    const int width = kLeft + n * kColumn + kRight, height = kTop + kPlot + kBottom;
    // The middle of a column, where the line points and the level numbers sit: column 0 gives 48 +
    // 7 = 55.
    auto x = [&](int i) { return kLeft + i * kColumn + kColumn / 2; };
    // SVG counts y downwards, so the share is turned over: 1 lands at 40.0, the top of the plot,
    // 0.5 at 140.0 and 0 at 240.0.
    auto y = [&](double share) { return Fixed(kTop + kPlot * (1 - share), 1); };
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height
        << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#fffdf7\"/>\n"
        << "<text x=\"" << kLeft << "\" y=\"18\" font-size=\"13\">Difficulty curve: " << n
        << (n == 1 ? " level, " : " levels, ") << plays
        << " plays each with the lookahead and the random policy</text>\n";
    for (int i = 0; i < n; ++i) {
        // Later shapes paint over earlier ones, so the bands come first and stay behind the grid,
        // the bars and the lines. A null colour means that the level has no mark and gets no band.
        const char* band = rows[static_cast<size_t>(i)].mark == "breather" ? "#dff2d8"
                           : rows[static_cast<size_t>(i)].mark == "wall"   ? "#f6d6d0"
                                                                           : nullptr;
        if (band != nullptr)
            svg << "<rect x=\"" << kLeft + i * kColumn << "\" y=\"" << kTop << "\" width=\""
                << kColumn << "\" height=\"" << kPlot << "\" fill=\"" << band << "\"/>\n";
    }
    // Five grid lines serve both scales: at q = 3 the left label is 75%, the right one 2.25 stars,
    // and both sit at y 90.0.
    for (int q = 0; q <= 4; ++q) {
        const double share = q / 4.0;
        svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + n * kColumn << "\" y1=\"" << y(share)
            << "\" y2=\"" << y(share) << "\" stroke=\"#ddd\"/>\n"
            << "<text x=\"" << kLeft - 6 << "\" y=\"" << y(share)
            << "\" text-anchor=\"end\" dy=\"4\">" << q * 25 << "%</text>\n"
            << "<text x=\"" << kLeft + n * kColumn + 6 << "\" y=\"" << y(share) << "\" dy=\"4\">"
            << Fixed(share * 3, 2) << "</text>\n";
    }
    for (int i = 0; i < n; ++i) {
        const Row& r = rows[static_cast<size_t>(i)];
        // Three stars fill the full height, which puts the bars on the scale of the win rates. A
        // mean of 2.4 gives 0.8: the bar starts at y 80.0 and is 160.0 high, so it ends on the
        // base line at 240.
        const double stars = r.best.MeanStars() / 3;
        svg << "<rect x=\"" << kLeft + i * kColumn + 3 << "\" y=\"" << y(stars) << "\" width=\""
            << kColumn - 6 << "\" height=\"" << Fixed(kPlot * stars, 1)
            << "\" fill=\"#f2c14e\" opacity=\"0.7\"/>\n";
        // Numbers appear under the first column and under levels divisible by 5, because a column
        // of 14 units is too narrow for a label on each. The test uses the level number, not the
        // position in the list.
        if (i == 0 || (r.level % 5 == 0))
            svg << "<text x=\"" << x(i) << "\" y=\"" << kTop + kPlot + 14
                << "\" text-anchor=\"middle\">" << r.level << "</text>\n";
    }
    // Draws one curve from whichever figure share picks out of a row. dash is pasted in as a ready
    // attribute and therefore brings its own leading space, or is empty for a solid line.
    auto line = [&](auto share, const char* colour, const char* dash) {
        svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\"" << dash
            << " points=\"";
        for (int i = 0; i < n; ++i)
            svg << (i > 0 ? " " : "") << x(i) << "," << y(share(rows[static_cast<size_t>(i)]));
        svg << "\"/>\n";
    };
    line([](const Row& r) { return r.best.WinRate(); }, "#2e7d32", "");
    line([](const Row& r) { return r.random.WinRate(); }, "#888", " stroke-dasharray=\"4 3\"");
    // The legend's text line: 40 + 200 + 36 = 276, below the level numbers at 254 and above the
    // lower edge at 296.
    const int legend = kTop + kPlot + 36;
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + 20 << "\" y1=\"" << legend - 4
        << "\" y2=\"" << legend - 4 << "\" stroke=\"#2e7d32\" stroke-width=\"2\"/>"
        << "<text x=\"" << kLeft + 26 << "\" y=\"" << legend << "\">lookahead win rate</text>\n"
        << "<line x1=\"" << kLeft + 150 << "\" x2=\"" << kLeft + 170 << "\" y1=\"" << legend - 4
        << "\" y2=\"" << legend - 4
        << "\" stroke=\"#888\" stroke-width=\"2\" stroke-dasharray=\"4 3\"/>"
        << "<text x=\"" << kLeft + 176 << "\" y=\"" << legend << "\">random win rate</text>\n"
        << "<rect x=\"" << kLeft + 290 << "\" y=\"" << legend - 9
        << "\" width=\"10\" height=\"10\" fill=\"#f2c14e\" opacity=\"0.7\"/>"
        << "<text x=\"" << kLeft + 306 << "\" y=\"" << legend
        << "\">lookahead mean stars (right scale)</text>\n"
        << "<rect x=\"" << kLeft + 510 << "\" y=\"" << legend - 9
        << "\" width=\"10\" height=\"10\" fill=\"#dff2d8\"/>"
        << "<text x=\"" << kLeft + 526 << "\" y=\"" << legend << "\">breather</text>\n"
        << "<rect x=\"" << kLeft + 590 << "\" y=\"" << legend - 9
        << "\" width=\"10\" height=\"10\" fill=\"#f6d6d0\"/>"
        << "<text x=\"" << kLeft + 606 << "\" y=\"" << legend << "\">wall</text>\n"
        << "</svg>\n";
    return svg.str();
}

// Prints its own error and returns nothing on failure, so the caller only has to stop.
std::optional<levelset::Pacing> ReadPacing(const std::string& path, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ":0: error: cannot read the pacing file\n";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing, which leaves text.str() empty; it still goes to ParsePacing,
    // which decides what that means.
    text << in.rdbuf();
    std::string error;
    std::optional<levelset::Pacing> pacing = levelset::ParsePacing(text.str(), error);
    // Puts "error" behind the line number in the parser's message, to match the form of the level
    // errors: "3: REASON" comes out as PATH:3: error: REASON.
    if (!pacing) err << path << ":" << error.replace(error.find(": "), 2, ": error: ") << "\n";
    return pacing;
}

}  // namespace

// Exit status 2 comes from the option loop or an empty file list, before anything is loaded. A
// level that fails later only sets anyFailed, so the table and the targets are still printed for
// the others.
int Report(const Args& args, std::ostream& out, std::ostream& err) {
    int plays = kDefaultReportPlays;
    uint64_t seed = 1;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool check = false;
    std::string svgPath, pacingPath;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--plays" || arg == "--seed" || arg == "--svg" ||
                                arg == "--pacing" || arg == "--jobs";
        if (arg == "--help" || arg == "-h") {
            out << kReportUsage;
            return 0;
        } else if (arg == "--check") {
            check = true;
        } else if (takesValue) {
            if (i + 1 >= args.size()) return UsageError(err, arg + " needs a value");
            const std::string& value = args[++i];
            // Each test names its own option, so at most one of these applies to a value.
            // ParseNumber writes into the variable directly, and a refused value ends the command
            // before it could be used.
            if (arg == "--plays" && (!ParseNumber(value, plays) || plays < 1))
                return UsageError(err,
                                  "--plays takes a whole number of 1 or more, not '" + value + "'");
            if (arg == "--seed" && !ParseNumber(value, seed))
                return UsageError(err,
                                  "--seed takes a whole number of 0 or more, not '" + value + "'");
            if (arg == "--jobs" && (!ParseNumber(value, jobs) || jobs < 1))
                return UsageError(err,
                                  "--jobs takes a whole number of 1 or more, not '" + value + "'");
            if (arg == "--svg") svgPath = value;
            if (arg == "--pacing") pacingPath = value;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(err, "unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return UsageError(err, "no level files given");

    // Stays without marks when no pacing file is named or found, so no level is then treated as a
    // breather or a wall.
    levelset::Pacing pacing;
    std::error_code ec;
    if (pacingPath.empty()) {
        const auto beside =
            std::filesystem::path(files.front()).parent_path() / levelset::kPacingFile;
        // The overload with ec reports trouble as false instead of throwing. A default file that
        // is missing is therefore passed over in silence, whereas one named with --pacing has to
        // be readable.
        if (std::filesystem::exists(beside, ec)) pacingPath = beside.string();
    }
    if (!pacingPath.empty()) {
        std::optional<levelset::Pacing> read = ReadPacing(pacingPath, err);
        if (!read) return 1;
        pacing = std::move(*read);
    }

    bool anyFailed = false;
    std::vector<Row> rows;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        LevelData data;
        if (const auto error = ReadLevelFile(file, data)) {
            err << FormatLoadError(*error) << "\n";
            anyFailed = true;
            continue;
        }
        Row row;
        // A name without a number falls back on the place in the argument list, counted from 1 and
        // including files that failed: the third file is level 3 even if the second did not load.
        row.level = levelset::LevelNumberOf(file).value_or(static_cast<int>(i) + 1);
        row.goal = ToString(data.target);
        row.limit =
            std::to_string(data.Limit) + (data.limitType == LIMIT::TIME ? " seconds" : " moves");
        if (pacing.breathers.count(row.level) > 0) row.mark = "breather";
        // Set after the breather test, so a level listed as both ends up as a wall.
        if (pacing.walls.count(row.level) > 0) row.mark = "wall";
        autoplay::PlayOptions options;
        // Both policies get the same seed and level number, so play k uses the same seed under
        // either of them and the two win rates can be compared.
        options.seed = seed;
        options.levelNumber = row.level;
        try {
            options.policy = autoplay::Policy::Lookahead;
            row.best = autoplay::PlayMany(file, plays, options, jobs);
            options.policy = autoplay::Policy::Random;
            row.random = autoplay::PlayMany(file, plays, options, jobs);
        } catch (const std::exception& e) {
            // An exception from either policy drops the whole row, since a level with only one of
            // its two results could not be charted or checked.
            err << FormatLoadError(LoadError{file, 0, e.what()}) << "\n";
            anyFailed = true;
            continue;
        }
        rows.push_back(std::move(row));
    }

    PrintTable(out, rows);
    std::vector<levelset::LevelFigures> figures;
    // Only levels that played under both policies are passed on, in the order of the table.
    for (const Row& r : rows) figures.push_back({r.level, r.best.WinRate(), r.random.WinRate()});
    const std::vector<levelset::Miss> missed = levelset::MissedTargets(figures, pacing);
    if (rows.empty()) {
        out << "targets: no level was played\n";  // nothing met, nothing to claim
    } else if (missed.empty()) {
        out << "targets: all met" << (anyFailed ? " by the levels played" : "") << "\n";
    }
    // Printed with or without --check, which affects only the exit status.
    for (const levelset::Miss& m : missed) out << "target missed: " << m.text << "\n";

    // By now the table and the targets are out, so a chart that cannot be written costs only the
    // chart and the exit status.
    if (!svgPath.empty()) {
        std::ofstream svg(svgPath, std::ios::binary);
        svg << Svg(rows, plays);
        if (!svg) {
            err << svgPath << ":0: error: cannot write the chart\n";
            anyFailed = true;
        }
    }
    // The conditional covers the whole expression: a failure gives 1 in any case, a missed target
    // only together with --check.
    return anyFailed || (check && !missed.empty()) ? 1 : 0;
}

}  // namespace bloom::cli
