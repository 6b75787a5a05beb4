/*
 * Reads a designer's marks into two sets of level numbers and checks a list of win rates against
 * limits, with those sets as the exceptions. The result of ParsePacing is meant to be handed to
 * MissedTargets together with the figures in playing order. Marks and level file names go through
 * the same strict number reader, so both accept the same spellings. No state is kept between
 * calls, and bad input comes back as an empty optional.
 */
#include "cli/level_set.h"

#include <charconv>
#include <filesystem>
#include <sstream>

namespace bloom::levelset {

namespace {

// The end pointer must reach the end of the text, so `12a` is refused, as are an empty text, a
// leading `+` and a number too big for int. `0` fails the last test, while `007` reads as 7.
std::optional<int> ParseLevel(std::string_view text) {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// Rounds to whole percents for display only: 0.504 and 0.5 both print as `50 %`, though the checks
// compare the exact shares.
std::string Percent(double share) {
    std::ostringstream out;
    out.precision(0);
    out << std::fixed << share * 100 << " %";
    return out.str();
}

}  // namespace

std::optional<Pacing> ParsePacing(std::string_view text, std::string& error) {
    Pacing pacing;
    std::istringstream in{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Cutting before the split lets a comment follow the numbers: `wall 12 # hard` is read as
        // `wall 12`.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        std::set<int>* into = kind == "breather" ? &pacing.breathers
                              : kind == "wall"   ? &pacing.walls
                                                 : nullptr;
        if (into == nullptr) {
            error =
                std::to_string(lineNumber) + ": '" + kind + "' is not a mark (breather or wall)";
            return std::nullopt;
        }
        for (std::string word; words >> word;) {
            const std::optional<int> level = ParseLevel(word);
            if (!level) {
                error = std::to_string(lineNumber) + ": '" + word + "' is not a level number";
                return std::nullopt;
            }
            // A level listed twice under the same mark is harmless, as the set keeps one entry.
            into->insert(*level);
        }
    }
    for (const int level : pacing.breathers) {
        if (pacing.walls.count(level) > 0) {
            error = "0: level " + std::to_string(level) + " is marked both breather and wall";
            return std::nullopt;
        }
    }
    return pacing;
}

std::optional<int> LevelNumberOf(const std::string& path) {
    // stem() drops the folder and the last extension only, so `27.old.txt` becomes `27.old` and is
    // no level number.
    return ParseLevel(std::filesystem::path(path).stem().string());
}

std::vector<Miss> MissedTargets(const std::vector<LevelFigures>& levels, const Pacing& pacing,
                                const Targets& targets) {
    std::vector<Miss> missed;
    const LevelFigures* before = nullptr;
    for (const LevelFigures& f : levels) {
        const std::string name = "level " + std::to_string(f.level) + ": ";
        if (f.bestWinRate <= 0) missed.push_back({f.level, name + "the best policy never wins it"});
        // Both comparisons are strict: with the default targets level 10 is exempt, and level 11
        // passes at exactly 0.5.
        if (f.level > targets.easyLevels && f.randomWinRate > targets.randomMax &&
            pacing.breathers.count(f.level) == 0) {
            missed.push_back({f.level, name + "the random policy wins " + Percent(f.randomWinRate) +
                                           " of its plays, more than " +
                                           Percent(targets.randomMax) +
                                           ", and it is not a breather"});
        }
        // Multiplying avoids a division by a zero win rate. With a cliff of 2 after a level won at
        // 0.8, a rate of 0.4 passes, while 0.35 gives 0.7 and is a miss.
        if (before != nullptr && f.bestWinRate * targets.cliff < before->bestWinRate &&
            pacing.walls.count(f.level) == 0) {
            missed.push_back({f.level, name + "a cliff: the best policy wins " +
                                           Percent(f.bestWinRate) + " of its plays against " +
                                           Percent(before->bestWinRate) + " on level " +
                                           std::to_string(before->level) +
                                           ", and it is not a wall"});
        }
        // Updated for breathers and walls as well, so the level after a breather is measured
        // against the breather's own rate.
        before = &f;
    }
    return missed;
}

}  // namespace bloom::levelset
