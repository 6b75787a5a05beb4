/*
 * Runs short level texts through the loader and then through CheckLevel, and compares the warnings
 * that come back. A text has to load without an error before it is checked. The LoadInfo filled by
 * the loader goes on to CheckLevel, which then blames a warning on a line of the text. The last
 * test spreads a level over two reads into the same data.
 */
#include "level/level_check.h"

#include <gtest/gtest.h>

#include "content/ingredients.h"

namespace bloom {
namespace {

struct CheckCase {
    const char* name;
    const char* text;
    int line;              // of the one warning; 0 for a warning about an earlier value
    const char* fragment;  // a part of its text; null when the level is clean
};

// GoogleTest finds this overload by itself and prints the case's name; without it a failure would
// show the bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(LevelCheckTest, WarnsOnceOrNotAtAll) {
    const CheckCase& c = GetParam();
    LevelData data;
    LoadInfo info;
    const auto error =
        ProcessGameDataFromString(data, c.text, IngredientCatalogue(), "l.txt", &info);
    ASSERT_FALSE(error) << FormatLoadError(*error);
    const std::vector<LevelWarning> warnings = CheckLevel(data, info);
    // A clean case reports each unexpected warning as its own failure, which tells more than a
    // wrong count.
    if (c.fragment == nullptr) {
        for (const LevelWarning& w : warnings) ADD_FAILURE() << FormatWarning("l.txt", w);
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].line, c.line) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(c.fragment), std::string::npos) << warnings[0].text;
}

// The expected line is where the blame falls. With CAGE 0 that is the CAGE line, but with no CAGE
// line it is the grid row that holds the cages. In the reach pair, 5 + 3 = 8 is still possible and
// 5 + 4 = 9 is not.
const CheckCase kCases[] = {
    {"ColourGoalInPlay",
     "MODE 2\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nCOLLECT COUNT 9/9\n"
     "COLLECT ITEMS 0/3\n",
     0, nullptr},
    {"ColourGoalNotInPlay",
     "MODE 2\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nCOLLECT COUNT 9/9\n"
     "COLLECT ITEMS 0/4\n",
     6, "colour 4 is a goal, but the board has only colours 0 to 3"},
    {"CagesWithHitPoints", "MODE 4\nSIZE 2/2\nLIMIT 0/20\nCAGE 2\n13 10\n", 0, nullptr},
    {"CagesWithoutCageLine", "MODE 4\nSIZE 2/2\nLIMIT 0/20\n10 10\n13 23\n", 5,
     "2 cages without hit points (no CAGE line)"},
    {"CagesWithZeroHitPoints", "MODE 4\nSIZE 2/2\nLIMIT 0/20\nCAGE 0\n13 10\n", 4,
     "1 cage without hit points (CAGE 0)"},
    {"IngredientsWithAnExit",
     "MODE 1\nSIZE 2/3\nLIMIT 0/20\nCOLLECT COUNT 2\n10 10\n17 10\n"
     "17 00\n",
     0, nullptr},
    {"IngredientsWithoutAnExit",
     "MODE 1\nSIZE 2/3\nLIMIT 0/20\nCOLLECT COUNT 2\n10 10\n10 17\n"
     "17 00\n",
     4, "no column has a bottom cell to leave by"},
    {"NoMoves", "MODE 0\nSIZE 2/2\nLIMIT 0/0\n", 3, "a limit of 0 moves"},
    {"NoSeconds", "MODE 0\nSIZE 2/2\nLIMIT 1/0\n", 3, "a limit of 0 seconds"},
    // Two moves over four cells clear at most eight pieces.
    {"ColourGoalWithinReach",
     "MODE 2\nSIZE 2/2\nLIMIT 0/2\nCOLOR LIMIT 3\nCOLLECT COUNT 5/3\n"
     "COLLECT ITEMS 0/1\n",
     0, nullptr},
    {"ColourGoalBeyondReach",
     "MODE 2\nSIZE 2/2\nLIMIT 0/2\nCOLOR LIMIT 3\nCOLLECT COUNT 5/4\n"
     "COLLECT ITEMS 0/1\n",
     5, "collecting 9 pieces needs more than the 2 moves"},
    // Seconds are not moves: no bound from the board.
    {"TimedColourGoal",
     "MODE 2\nSIZE 2/2\nLIMIT 1/2\nCOLOR LIMIT 3\nCOLLECT COUNT 50\n"
     "COLLECT ITEMS 0\n",
     0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Levels, LevelCheckTest, testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LevelCheckTest, ValueFromAnEarlierFileIsBlamedOnLineZero) {
    LevelData data;
    LoadInfo info;
    ASSERT_FALSE(ProcessGameDataFromString(data, "MODE 0\nLIMIT 0/0\n", {}, "a.txt", &info));
    ASSERT_FALSE(ProcessGameDataFromString(data, "SIZE 2/2\n", {}, "b.txt", &info));
    const std::vector<LevelWarning> warnings = CheckLevel(data, info);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(FormatWarning("b.txt", warnings[0]),
              "b.txt:0: warning: a limit of 0 moves ends the level before anything can be played");
}

}  // namespace
}  // namespace bloom
