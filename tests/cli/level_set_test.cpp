/*
 * Checks level pacing from the marks file up to the shipped levels. ParsePacing turns text into
 * sets of breathers and walls, and MissedTargets judges win rates against them. Its rules are
 * first pinned down with hand-made rates, then exercised through the report command on small
 * generated levels, and last applied to rates measured by playing the shipped set. The shipped-set
 * tests read the assets below BLOOM_SOURCE_DIR, and the number of level files found there decides
 * how many tests the last suite has.
 */
#include "cli/level_set.h"

#include <gtest/gtest.h>

#include "support/cli_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/autoplay.h"
#include "cli/cli.h"

namespace bloom::levelset {
namespace {

namespace fs = std::filesystem;

TEST(Pacing, ReadsMarksAndRefusesWhatIsNotOne) {
    std::string error;
    // A mark takes several numbers on a line, in any order, and repeated marks add up: wall 8 and
    // wall 12 3 give {3, 8, 12}.
    const std::optional<Pacing> pacing =
        ParsePacing("# marks\nbreather 4 9  # after the walls\n\nwall 8\nwall 12 3\n", error);
    ASSERT_TRUE(pacing) << error;
    EXPECT_EQ(pacing->breathers, (std::set<int>{4, 9}));
    EXPECT_EQ(pacing->walls, (std::set<int>{3, 8, 12}));

    // The first three faults belong to one line and are reported with its number. The last shows
    // only when both sets are compared, since each of its lines is valid alone.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"breather 4\nrest 5\n", "2: 'rest' is not a mark"},
        {"wall 4 five\n", "1: 'five' is not a level number"},
        {"wall 0\n", "1: '0' is not a level number"},
        {"wall 4\nbreather 4\n", "level 4 is marked both breather and wall"},
    };
    for (const auto& [text, says] : bad) {
        EXPECT_FALSE(ParsePacing(text, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

// The number is the file name without directory and extension. Zero is refused like a word,
// because levels count from 1.
TEST(Pacing, LevelNumberOfAFile) {
    EXPECT_EQ(LevelNumberOf("assets/levels/27.txt"), 27);
    EXPECT_EQ(LevelNumberOf("7.txt"), 7);
    EXPECT_EQ(LevelNumberOf("levels/easy.txt"), std::nullopt);
    EXPECT_EQ(LevelNumberOf("0.txt"), std::nullopt);
}

TEST(Targets, EachRuleAndItsExemption) {
    Pacing pacing;
    // Spares level 12 the limit on random wins: its 0.9 passes although 0.6 is already a miss at
    // level 11.
    pacing.breathers = {12};
    // Spares level 14 the cliff rule: 0.2 is less than half of the 0.5 before it. The wall still
    // counts as the level before 15, where 0.09 is below half of 0.2 and so a miss.
    pacing.walls = {14};
    // level, best, random: the messages expected for it.
    const std::vector<std::pair<LevelFigures, std::string>> levels = {
        {{10, 1.0, 0.9}, ""},  // among the first ten: random may win
        {{11, 0.9, 0.6}, "level 11: the random policy wins 60 %"},
        {{12, 1.0, 0.9}, ""},  // a breather
        {{13, 0.5, 0.1}, ""},  // exactly half as often is no cliff
        {{14, 0.2, 0.0}, ""},  // a wall may be a cliff
        {{15, 0.09, 0.0}, "level 15: a cliff: the best policy wins 9 % of its plays against 20 %"},
        {{16, 0.0, 0.0}, "level 16: the best policy never wins it"},
    };
    // The figures are judged in one call and in level order, because the cliff rule compares a
    // level with its predecessor.
    std::vector<LevelFigures> figures;
    for (const auto& [f, says] : levels) figures.push_back(f);
    const std::vector<Miss> missed = MissedTargets(figures, pacing);
    for (const auto& [f, says] : levels) {
        // Joins the messages of one level, as a level can miss more than one target.
        std::string got;
        for (const Miss& m : missed)
            if (m.level == f.level) got += m.text;
        // An empty expectation means no miss at all. It needs its own comparison, since a search
        // for an empty text succeeds in whatever was reported.
        if (says.empty())
            EXPECT_EQ(got, "") << f.level;
        else
            EXPECT_NE(got.find(says), std::string::npos) << got;
    }
    // Level 16 also falls off the cliff after level 15: two misses.
    EXPECT_EQ(
        std::count_if(missed.begin(), missed.end(), [](const Miss& m) { return m.level == 16; }),
        2);
}

// ---- the report command ------------------------------------------------------------------

class ReportCli : public testing_support::CliTest {
  protected:
    // Writes a 5 by 5 board with three moves. Only the star scores vary, and they decide the
    // outcome: the tests count on 10/20/30 being won and on 90000 and up being out of reach.
    std::string Level(const std::string& name, const std::string& stars) {
        return Write(name, "MODE 0\nSIZE 5/5\nLIMIT 0/3\nCOLOR LIMIT 4\nSTARS " + stars +
                               "\nGETSTARS 1\n10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n"
                               "10 10 10 10 10\n10 10 10 10 10\n");
    }
    int Cli(cli::Args args) { return RunCli("report", std::move(args)); }
};

TEST_F(ReportCli, TableChartAndTargets) {
    const std::string easy = Level("1.txt", "10/20/30");
    const std::string never = Level("2.txt", "90000/95000/100000");
    // Placed beside the levels and not named on the command line, so the wall mark expected below
    // shows that the report finds it by itself.
    Write("pacing.list", "wall 2\n");
    const std::string svg = (dir_ / "curve.svg").string();
    // Level 2 misses its target here, yet the status is 0: without --check a miss is only printed.
    ASSERT_EQ(Cli({"--plays", "2", "--jobs", "1", "--svg", svg, easy, never}), 0) << err_.str();
    std::istringstream table(out_.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) lines.push_back(line);
    // A heading, one line for each of the two levels, and one missed target.
    ASSERT_EQ(lines.size(), 4u) << out_.str();
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_EQ(lines[0].rfind("level", 0), 0u);
    EXPECT_EQ(lines[1].rfind("1     SCORE    3 moves", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("100%"), std::string::npos);
    EXPECT_NE(lines[2].find("0%"), std::string::npos);
    EXPECT_NE(lines[2].find("wall"), std::string::npos) << "marked from pacing.list";
    // Being a wall excuses a cliff, not a level that is never won.
    EXPECT_NE(lines[3].find("target missed: level 2: the best policy never wins it"),
              std::string::npos);

    std::ifstream in(svg);
    std::ostringstream chart;
    chart << in.rdbuf();
    EXPECT_EQ(chart.str().rfind("<svg ", 0), 0u);
    EXPECT_NE(chart.str().find("2 levels, 2 plays each"), std::string::npos);
    EXPECT_NE(chart.str().find("fill=\"#f6d6d0\""), std::string::npos) << "the wall's band";
    EXPECT_NE(chart.str().find("</svg>"), std::string::npos);

    // --check turns a missed target into a failed run.
    EXPECT_EQ(Cli({"--plays", "1", "--check", easy, never}), 1);
    // The same option with only the winnable level, which shows that the status of 1 above came
    // from the missed target.
    EXPECT_EQ(Cli({"--plays", "1", "--check", easy}), 0);
    EXPECT_NE(out_.str().find("targets: all met"), std::string::npos);
}

TEST_F(ReportCli, BadFilesAreReportedAndTheRestIsPlayed) {
    const std::string easy = Level("1.txt", "10/20/30");
    const std::string pacing = Write("marks.list", "breather 1\nwall x\n");
    EXPECT_EQ(Cli({"--plays", "1", "--pacing", pacing, easy}), 1);
    EXPECT_NE(err_.str().find(pacing + ":2: error: 'x' is not a level number"), std::string::npos)
        << err_.str();
    EXPECT_EQ(Cli({"--plays", "1", (dir_ / "missing.txt").string(), easy}), 1);
    EXPECT_NE(err_.str().find("missing.txt:0: error: no such file"), std::string::npos);
    EXPECT_NE(out_.str().find("1     SCORE"), std::string::npos) << "the rest is still played";
    EXPECT_NE(out_.str().find("targets: all met by the levels played"), std::string::npos)
        << out_.str();

    // With no level that loads, no target is claimed as met.
    EXPECT_EQ(Cli({"--plays", "1", (dir_ / "missing.txt").string(), "/dev/zero"}), 1);
    // /dev/zero exists and can be opened but has no end, so it has to be refused by its file type
    // and not by reading it.
    EXPECT_NE(err_.str().find("/dev/zero:0: error: is not a regular file"), std::string::npos);
    EXPECT_NE(out_.str().find("targets: no level was played"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("all met"), std::string::npos) << out_.str();
}

// ---- the shipped set ---------------------------------------------------------------------

const fs::path kShipped = fs::path(BLOOM_SOURCE_DIR) / "assets" / "levels";

// Counts 1.txt, 2.txt and so on up to the first gap. With 1, 2 and 4 present the answer is 2, and
// with no 1.txt it is 0.
int ShippedLevelCount() {
    int n = 0;
    while (fs::exists(kShipped / (std::to_string(n + 1) + ".txt"))) ++n;
    return n;
}

Pacing ShippedPacing() {
    std::ifstream in(kShipped / std::string(kPacingFile));
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<Pacing> pacing = ParsePacing(text.str(), error);
    // A fatal assertion cannot be used in a function that returns a value, so a parse error is
    // recorded here and the caller goes on with no marks.
    EXPECT_TRUE(pacing) << error;
    return pacing.value_or(Pacing{});
}

TEST(ShippedPacing, MarksOnlyLevelsOfTheSet) {
    const Pacing pacing = ShippedPacing();
    const int count = ShippedLevelCount();
    // A wrong assets path would give a count of 0; the floor turns that into a failure.
    EXPECT_GE(count, 60);
    for (const std::set<int>* marks : {&pacing.breathers, &pacing.walls}) {
        // The loop below would pass without checking anything if a set were empty.
        EXPECT_FALSE(marks->empty());
        // Only the upper end needs a check, since ParsePacing already refuses 0.
        for (const int level : *marks) EXPECT_LE(level, count) << level;
    }
}

// Plays per level and policy. The sanitizer builds run the same targets on the first
// plays only (the same seeds, fewer of them) and on every fifth level of the set: there
// they look for memory faults along the way, which a sample of the levels shows as well as
// all of them, while the plain build checks the whole set's pacing.
#if defined(__SANITIZE_ADDRESS__)
#define BLOOM_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That query sits in
// an #if of its own because a preprocessor without it could not parse the call.
#define BLOOM_SANITIZED_BUILD 1
#endif
#endif
#ifdef BLOOM_SANITIZED_BUILD
constexpr int kTargetPlays = 10;
constexpr int kLevelStride = 5;
#else
constexpr int kTargetPlays = 30;
constexpr int kLevelStride = 1;
#endif

std::vector<int> CheckedLevels() {
    std::vector<int> levels;
    // With a stride of 5 this gives 1, 6, 11 and so on; with 1 it gives the whole set.
    for (int level = 1; level <= ShippedLevelCount(); level += kLevelStride)
        levels.push_back(level);
    return levels;
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

double WinRate(int level, autoplay::Policy policy) {
    autoplay::PlayOptions options;
    options.policy = policy;
    // A fixed seed gives a level the same plays whether it is the one tested or the predecessor in
    // the next level's test.
    options.seed = 1;
    options.levelNumber = level;
    const std::string file = (kShipped / (std::to_string(level) + ".txt")).string();
    return autoplay::PlayMany(file, kTargetPlays, options).WinRate();
}

// Each level against its targets, with the level before it for the cliff.
TEST_P(ShippedLevel, MeetsThePacingTargets) {
    const int level = GetParam();
    std::vector<LevelFigures> figures;
    // Level 1 has no predecessor and so no cliff to check. The predecessor's random rate is set to
    // 0 without playing, as only its best rate matters here.
    if (level > 1)
        figures.push_back({level - 1, WinRate(level - 1, autoplay::Policy::Lookahead), 0});
    figures.push_back({level, WinRate(level, autoplay::Policy::Lookahead),
                       WinRate(level, autoplay::Policy::Random)});
    // Misses of the predecessor are dropped: it is in the figures only for comparison.
    for (const Miss& m : MissedTargets(figures, ShippedPacing()))
        if (m.level == level) ADD_FAILURE() << m.text;
}

// Names each test by its level number, so one level can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Set, ShippedLevel, ::testing::ValuesIn(CheckedLevels()),
                         [](const auto& p) { return std::to_string(p.param); });

}  // namespace
}  // namespace bloom::levelset
