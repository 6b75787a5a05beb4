/*
 * Feeds level texts to the loader and checks the fields that a good text sets, the counts derived
 * from its grid and the error that a bad text gives. MustLoad covers the good path, and Cell reads
 * a grid cell back as its two file digits. A LevelData can be read into more than once: values
 * whose lines are absent stay from the read before, while the goal list starts again, so some
 * tests load twice into one object. The bad texts form a table, and each of them runs against data
 * that already holds a loaded level, to show that a failed read changes nothing.
 */
#include "level/level_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "content/ingredients.h"

namespace bloom {
namespace {

// With two kinds only, a test can tell what happens to a goal count that has no kind to go with
// it.
const std::vector<IngredientKind> kTwoKinds = {{"Acorn", "ingredient_0"},
                                               {"Mushroom", "ingredient_1"}};

// Loads `text` into `data`; fails the test with the loader's message if it does not load.
void MustLoad(LevelData& data, std::string_view text,
              const std::vector<IngredientKind>& catalogue = IngredientCatalogue()) {
    const std::optional<LoadError> error =
        ProcessGameDataFromString(data, text, catalogue, "test.txt");
    // ASSERT_FALSE returns from this helper only, so the calling test carries on after a failed
    // load and may report further failures that follow from the first.
    ASSERT_FALSE(error) << FormatLoadError(*error);
}

// Gives the cell as the file writes it, block digit first: block 2 with obstacle 3 reads "23". The
// arguments are column and then row, in the order of the SIZE values.
std::string Cell(const LevelData& data, int col, int row) {
    const SquareBlocks& cell = data.FileSquare(col, row);
    return std::to_string(static_cast<int>(cell.block)) +
           std::to_string(static_cast<int>(cell.obstacle));
}

TEST(LevelLoaderTest, StartValues) {
    const LevelData data;
    EXPECT_EQ(data.maxRows, 8);
    EXPECT_EQ(data.maxCols, 7);
    EXPECT_EQ(data.Limit, 30);
    EXPECT_EQ(data.currentLevel, 1);
    EXPECT_EQ(data.NumIngredients, 4);
    EXPECT_EQ(data.target, Target::SCORE);
    EXPECT_EQ(data.limitType, LIMIT::MOVES);
    EXPECT_EQ(static_cast<int>(data.starsTargetCount), 0);
    for (CollectItems item : data.collectItems) EXPECT_EQ(item, CollectItems::None);
    // The grid has its full size before any SIZE line is read.
    EXPECT_EQ(data.levelSquaresFile.size(), 7u * 8u);
}

TEST(LevelLoaderTest, EveryKeywordLineSetsItsFields) {
    LevelData data;
    MustLoad(data,
             "MODE 5\n"
             "SIZE 6/9\n"
             "LIMIT 1/90\n"
             "COLOR LIMIT 4\n"
             "STARS 1500/3000/4500\n"
             "CAGE 2\n"
             "BOMBS 3/12\n"
             "GETSTARS 2\n");
    EXPECT_EQ(data.target, Target::BOMBS);
    // SIZE gives columns first and rows second. The two numbers differ, so a swap would show.
    EXPECT_EQ(data.maxCols, 6);
    EXPECT_EQ(data.maxRows, 9);
    EXPECT_EQ(data.limitType, LIMIT::TIME);
    EXPECT_EQ(data.Limit, 90);
    EXPECT_EQ(data.colorLimit, 4);
    EXPECT_EQ(data.star1, 1500);
    EXPECT_EQ(data.star2, 3000);
    EXPECT_EQ(data.star3, 4500);
    EXPECT_EQ(data.cageHP, 2);
    EXPECT_EQ(data.bombsCollect, 3);
    EXPECT_EQ(data.bombTimer, 12);
    EXPECT_EQ(data.starsTargetCount, CollectStars::STARS_2);
    // The size line makes a plain grid of the new size.
    ASSERT_EQ(data.levelSquaresFile.size(), 54u);
    for (const SquareBlocks& cell : data.levelSquaresFile) EXPECT_EQ(cell, SquareBlocks{});
}

TEST(LevelLoaderTest, ValueParsing) {
    LevelData data;
    // No blank after MODE; sign and white space around values; empty list pieces dropped;
    // further pieces ignored even when they are not numbers.
    MustLoad(data,
             "MODE3\n"
             "SIZE  7 / 9 /junk\n"
             "LIMIT\t+0//25\t\n"
             "STARS 1//2///3/4\n"
             "CAGE -3   \n");
    EXPECT_EQ(data.target, Target::BLOCKS);
    EXPECT_EQ(data.maxCols, 7);
    EXPECT_EQ(data.maxRows, 9);
    EXPECT_EQ(data.limitType, LIMIT::MOVES);
    // In +0//25 the empty piece between the slashes is dropped, which makes 25 the second value. A
    // piece made of blanks is not empty in this sense: the failure table has SIZE 7/ /9 as an
    // error.
    EXPECT_EQ(data.Limit, 25);
    EXPECT_EQ(data.star1, 1);
    EXPECT_EQ(data.star2, 2);
    EXPECT_EQ(data.star3, 3);
    // A negative CAGE value loads, unlike a negative LIMIT amount, STARS threshold or BOMBS count,
    // which the failure table expects to be refused.
    EXPECT_EQ(data.cageHP, -3);
}

TEST(LevelLoaderTest, BoundaryValuesThatCanBePlayedStillLoad) {
    LevelData data;
    // No moves, zero thresholds, a bomb on every cell that takes a piece, a timer that
    // shows the limit (0 or less): odd, but a level can be built from each.
    MustLoad(data, "MODE 5\nSIZE 3/1\nLIMIT 0/0\nSTARS 0/0/0\nBOMBS 2/-4\n10 17 13\n");
    EXPECT_EQ(data.Limit, 0);
    EXPECT_EQ(data.bombsCollect, 2);
    EXPECT_EQ(data.bombTimer, -4);
    // The 17 takes no piece, but the caged 13 does, so 2 is the highest bomb count this board
    // accepts.
    EXPECT_EQ(CellsTakingAPiece(data), 2);
}

TEST(LevelLoaderTest, MissingLinesKeepThePreviousLevel) {
    LevelData data;
    MustLoad(data, "MODE 4\nSIZE 5/5\nLIMIT 0/20\nCOLOR LIMIT 5\nSTARS 10/20/30\nCAGE 3\n");
    MustLoad(data, "MODE 3\nSIZE 7/9\nLIMIT 1/60\n10 20\n");
    EXPECT_EQ(data.target, Target::BLOCKS);
    EXPECT_EQ(data.limitType, LIMIT::TIME);
    EXPECT_EQ(data.Limit, 60);
    EXPECT_EQ(data.colorLimit, 5);
    EXPECT_EQ(data.star3, 30);
    EXPECT_EQ(data.cageHP, 3);
    // Counts do not carry over as the other values do. They are taken from the new grid, where the
    // single 20 gives 1.
    EXPECT_EQ(data.targetBlocks, 1);
}

TEST(LevelLoaderTest, GridRowsAndTokens) {
    LevelData data;
    LoadInfo info;
    const std::optional<LoadError> error = ProcessGameDataFromString(data,
                                                                     "SIZE 4/5\n"
                                                                     "20 60 13 10\n"
                                                                     "MODE 3\n"  // not a row
                                                                     "  01    203\t71  \n"
                                                                     "10\n"
                                                                     "   \n"
                                                                     "99 55 48 00\n",
                                                                     {}, "grid.txt", &info);
    ASSERT_FALSE(error) << FormatLoadError(*error);
    EXPECT_TRUE(info.sizeRead);
    // The line of blanks counts as a row and the MODE line does not, so five rows fill SIZE 4/5
    // exactly. One more would be an error.
    EXPECT_EQ(info.gridRows, 5);
    // Row 0 is the first grid line, token k is column k.
    EXPECT_EQ(Cell(data, 0, 0), "20");
    EXPECT_EQ(Cell(data, 1, 0), "60");
    EXPECT_EQ(Cell(data, 2, 0), "13");
    EXPECT_EQ(Cell(data, 3, 0), "10");
    // Leading blanks, runs of blanks and tabs separate; characters after the two digits
    // are ignored; cells a line does not mention stay plain.
    EXPECT_EQ(Cell(data, 0, 1), "01");
    EXPECT_EQ(Cell(data, 1, 1), "20");
    EXPECT_EQ(Cell(data, 2, 1), "71");
    EXPECT_EQ(Cell(data, 3, 1), "10");
    EXPECT_EQ(Cell(data, 0, 2), "10");
    EXPECT_EQ(Cell(data, 3, 2), "10");
    // A line of blanks is a row with no tokens.
    EXPECT_EQ(Cell(data, 0, 3), "10");
    // The loader asks for a digit, not for a known kind, so 99 loads although ToString has no name
    // for 9.
    EXPECT_EQ(Cell(data, 0, 4), "99");
    EXPECT_EQ(Cell(data, 3, 4), "00");
    EXPECT_EQ(data.levelSquaresFile.size(), 20u);
}

TEST(LevelLoaderTest, LastRowOfTheGridIsTheLastGridLine) {
    LevelData data;
    // The last line differs from the others and the grid is not square, so a lost final row or
    // swapped dimensions would show.
    MustLoad(data, "SIZE 2/3\n10 10\n10 10\n99 55\n");
    EXPECT_EQ(Cell(data, 0, 2), "99");
    EXPECT_EQ(Cell(data, 1, 2), "55");
}

TEST(LevelLoaderTest, PlainBoardCountsNothing) {
    std::string text = "SIZE 7/9\n";
    for (int r = 0; r < 9; ++r) text += "10 10 10 10 10 10 10\n";
    LevelData data;
    data.targetBlocks = 99;  // recomputed, not added to
    MustLoad(data, text);
    EXPECT_EQ(data.levelSquaresFile.size(), 63u);
    EXPECT_EQ(data.targetBlocks, 0);
    EXPECT_EQ(data.TargetCages, 0);
}

TEST(LevelLoaderTest, DerivedCounts) {
    LevelData data;
    // Blocks count by block digit whatever the obstacle; a cage counts where one is built.
    MustLoad(data, "SIZE 7/2\n20 60 13 10 23 63 64\n03 33 93 10\n");
    // The terms stand for 20, 60, 23, 63 and 64. A block digit of 2 adds 1 and a 6 adds 2, also
    // under a cage or a solid obstacle. The digits 0, 1, 3 and 9 add nothing.
    EXPECT_EQ(data.targetBlocks, 1 + 2 + 1 + 2 + 2);
    EXPECT_EQ(data.TargetCages, 3);  // 13, 23, 63; not the hole 03 nor 33 and 93
}

TEST(LevelLoaderTest, CollectCountInCollectModeTakesCatalogueKinds) {
    LevelData data;
    // Three counts meet two kinds: 5 goes with kind 0, 7 with kind 1, and 9 is dropped without an
    // error. The flag in the entries stays false until a COLLECT ITEMS line picks a kind for them.
    MustLoad(data, "MODE 1\nCOLLECT COUNT 5/7/9\n", kTwoKinds);
    ASSERT_EQ(data.ingrTarget.size(), 2u);
    EXPECT_EQ(data.ingrTarget[0], (CollectedIngredients{"Acorn", "ingredient_0", false, 5}));
    EXPECT_EQ(data.ingrTarget[1], (CollectedIngredients{"Mushroom", "ingredient_1", false, 7}));
}

TEST(LevelLoaderTest, CollectCountInOtherModesMakesFreshEntries) {
    LevelData data;
    MustLoad(data, "MODE 3\nCOLLECT COUNT 10\nCOLLECT COUNT 1/2/3/4/5/6\n", kTwoKinds);
    // The second COLLECT COUNT line adds to the list instead of replacing it, so 1 + 6 gives 7
    // entries. The size of the catalogue sets no limit in this mode.
    ASSERT_EQ(data.ingrTarget.size(), 7u);
    EXPECT_EQ(data.ingrTarget[0], (CollectedIngredients{"", "", false, 10}));
    EXPECT_EQ(data.ingrTarget[6].count, 6);
}

TEST(LevelLoaderTest, CollectItemsInItemsModeSetsColours) {
    LevelData data;
    MustLoad(data, "MODE 2\nCOLLECT COUNT 10/12\nCOLLECT ITEMS 0/3\n");
    // Colours count from 0 in the file and from 1 in the enumerator names, so 0 gives Item1 and 3
    // gives Item4. Slots without a value keep None.
    EXPECT_EQ(data.collectItems[0], CollectItems::Item1);
    EXPECT_EQ(data.collectItems[1], CollectItems::Item4);
    EXPECT_EQ(data.collectItems[2], CollectItems::None);
    EXPECT_EQ(data.ingrTarget.size(), 2u);
}

TEST(LevelLoaderTest, CollectItemsInCollectModeRenamesEntries) {
    LevelData data;
    // The value beyond the two goal entries is ignored, even though 7 names no kind.
    MustLoad(data, "MODE 1\nCOLLECT COUNT 3/4\nCOLLECT ITEMS 3/1/7\n");
    ASSERT_EQ(data.ingrTarget.size(), 2u);
    // Entry 0 takes the name and picture key of kind 3 but keeps its count of 3 from the line
    // before, and its flag turns true.
    EXPECT_EQ(data.ingrTarget[0], (CollectedIngredients{"Pinecone", "ingredient_3", true, 3}));
    EXPECT_EQ(data.ingrTarget[1], (CollectedIngredients{"Mushroom", "ingredient_1", true, 4}));
}

TEST(LevelLoaderTest, CollectItemsInOtherModesDoesNothing) {
    LevelData data;
    MustLoad(data, "MODE 4\nCOLLECT COUNT 3\nCOLLECT ITEMS 2/9/x\n");
    // The expected level starts from the defaults, so a field changed by the COLLECT ITEMS line
    // would break the comparison. The line's values are not even parsed in this mode, or the x
    // would stop the load.
    LevelData expected;
    expected.target = Target::CAGES;
    expected.ingrTarget.push_back({"", "", false, 3});
    EXPECT_EQ(data, expected);
}

TEST(LevelLoaderTest, GoalLinesUseTheModeInForceWhenRead) {
    LevelData data;
    // Mode 3 is in force at both goal lines, so the entries get no name and colour 1 is ignored.
    // The later MODE 2 changes the target but does not go back over lines already read.
    MustLoad(data, "MODE 3\nCOLLECT COUNT 5/6\nCOLLECT ITEMS 1\nMODE 2\n");
    EXPECT_EQ(data.target, Target::ITEMS);
    ASSERT_EQ(data.ingrTarget.size(), 2u);
    EXPECT_EQ(data.ingrTarget[0].name, "");
    EXPECT_EQ(data.collectItems[0], CollectItems::None);
}

TEST(LevelLoaderTest, EachReadStartsANewGoalList) {
    LevelData data;
    MustLoad(data, "MODE 1\nCOLLECT COUNT 5/6\n");
    MustLoad(data, "MODE 0\n");
    // Within one read, COLLECT COUNT lines add up. Without a fresh list for each read, the goals 5
    // and 6 would still be here, and a further level would pile its own on top.
    EXPECT_TRUE(data.ingrTarget.empty());
}

TEST(LevelLoaderTest, CrlfLoadsLikeLf) {
    // The empty line matters. It is not a grid row, but with CRLF a carriage return is left on it.
    // Taken for a row of blanks, it would make three rows, one too many for SIZE 3/2.
    const std::string lf =
        "MODE 2\nSIZE 3/2\nLIMIT 0/25\nCOLOR LIMIT 5\nSTARS 1/2/3\n\nCOLLECT COUNT 4/5\n"
        "COLLECT ITEMS 0/2\nGETSTARS 1\n20 60 13\n10 00\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    LevelData a;
    LevelData b;
    MustLoad(a, lf);
    MustLoad(b, crlf);
    EXPECT_EQ(a, b);
    // This is the last token of its row, the one that stands right before the carriage return.
    EXPECT_EQ(Cell(b, 2, 0), "13");
}

struct BadFile {
    const char* name;
    const char* text;
    int line;
    const char* reason;  // a part of the message
};

class LevelLoaderFailureTest : public testing::TestWithParam<BadFile> {};

TEST_P(LevelLoaderFailureTest, ReportsTheLineAndLeavesTheDataAlone) {
    const BadFile& bad = GetParam();
    LevelData data;
    // The first level sets a mode, a size, a goal with a picked kind, a block and a cage, so a
    // field that is reset or half written would differ from the copy taken next.
    MustLoad(data, "MODE 1\nSIZE 3/3\nLIMIT 0/20\nCOLLECT COUNT 4\nCOLLECT ITEMS 2\n20 13\n");
    const LevelData before = data;

    // The text comes from memory. The file name is only a label that the loader copies into the
    // error.
    const std::optional<LoadError> error =
        ProcessGameDataFromString(data, bad.text, IngredientCatalogue(), "levels/7.txt");
    ASSERT_TRUE(error) << "loaded: " << bad.text;
    EXPECT_EQ(error->file, "levels/7.txt");
    EXPECT_EQ(error->line, bad.line) << error->reason;
    EXPECT_NE(error->reason.find(bad.reason), std::string::npos) << error->reason;
    EXPECT_EQ(data, before);
}

// Each text starts with valid lines that change the data, so a partial commit would show.
const BadFile kBadFiles[] = {
    {"ModeNotInteger", "MODE 2\nSIZE 4/4\nMODE x\n", 3, "'x' is not an integer"},
    {"TrailingJunk", "LIMIT 0/25x\n", 1, "'25x' is not an integer"},
    {"SignOnly", "CAGE -\n", 1, "not an integer"},
    {"SpaceAfterSign", "CAGE - 3\n", 1, "not an integer"},
    {"SingleValueIsNotAList", "MODE 0\nCAGE 3/4\n", 2, "'3/4' is not an integer"},
    {"EmptyValue", "MODE\n", 1, "not an integer"},
    {"BlankListPiece", "SIZE 7/ /9\n", 1, "not an integer"},
    {"Overflow", "LIMIT 0/99999999999\n", 1, "out of range"},
    {"GoalCountNotInteger", "MODE 3\nCOLLECT COUNT 4/a\n", 2, "'a' is not an integer"},
    {"SizeOneValue", "SIZE 7\n", 1, "SIZE needs 2 values"},
    {"SizeEmptyPiecesDropped", "SIZE 7//\n", 1, "found 1"},
    {"LimitOneValue", "LIMIT 25\n", 1, "LIMIT needs 2 values"},
    {"StarsTwoValues", "STARS 1/2\n", 1, "STARS needs 3 values"},
    {"BombsOneValue", "BOMBS 3\n", 1, "BOMBS needs 2 values"},
    {"GridBeforeSize", "MODE 3\n10 10\nSIZE 3/3\n", 2, "before the SIZE line"},
    {"SizeInTheMiddle", "SIZE 3/3\n10 10\nSIZE 3/3\n", 3, "after grid rows"},
    {"TooManyRows", "SIZE 2/2\n10 10\n\n10 10\n10 10\n", 5, "more grid rows"},
    {"BlankLineIsARow", "SIZE 2/1\n10 10\n  \n", 3, "more grid rows"},
    {"TooManyTokens", "SIZE 2/2\n10 10 10\n", 2, "3 cells, SIZE allows 2"},
    {"BlockNotDigit", "SIZE 2/2\n10 x0\n", 2, "cell 1 'x0': block digit"},
    {"ObstacleNotDigit", "SIZE 2/2\n1a\n", 2, "obstacle digit"},
    {"OneCharacterToken", "SIZE 2/2\n10 1\n", 2, "needs two digits"},
    {"MisspeltKeyword", "SIZE 7/9\nCOLOUR LIMIT 4\n", 2, "not a keyword line"},
    {"SizeWithoutBlank", "SIZE7/9\n", 1, "before the SIZE line"},
    {"ControlByteShown", "SIZE 2/2\n1\x01\n", 2, "'1\\x01'"},
    {"IngredientKindTooLarge", "MODE 1\nCOLLECT COUNT 3/3\nCOLLECT ITEMS 0/4\n", 3,
     "4 is not an ingredient kind"},
    {"IngredientKindNegative", "MODE 1\nCOLLECT COUNT 3\nCOLLECT ITEMS -1\n", 3,
     "not an ingredient kind"},
    {"IngredientKindNotInteger", "MODE 1\nCOLLECT COUNT 3\nCOLLECT ITEMS q\n", 3, "not an integer"},
    {"SevenColourGoals", "MODE 2\nCOLLECT ITEMS 0/1/2/3/4/5/0\n", 2, "at most 6"},
    {"ColourTooLarge", "MODE 2\nCOLLECT ITEMS 0/6\n", 2, "colour 6 is not a piece colour"},
    {"ColourNegative", "MODE 2\nCOLLECT ITEMS -1\n", 2, "not a piece colour"},
    {"SizeZero", "SIZE 0/9\n", 1, "must be 1 to 20"},
    {"SizeNegative", "SIZE 7/-9\n", 1, "must be 1 to 20"},
    {"SizeHuge", "SIZE 100000/100000\n", 1, "must be 1 to 20"},
    {"ModeUnknown", "MODE 6\n", 1, "not a goal kind"},
    {"ModeNegative", "MODE -1\n", 1, "not a goal kind"},
    {"LimitTypeUnknown", "LIMIT 2/30\n", 1, "neither 0 (MOVES) nor 1 (TIME)"},
    {"NoColours", "COLOR LIMIT 0\n", 1, "must be 1 to 6"},
    {"TooManyColours", "COLOR LIMIT 7\n", 1, "must be 1 to 6"},
    {"GetStarsZero", "GETSTARS 0\n", 1, "must be 1, 2 or 3"},
    {"GetStarsFour", "GETSTARS 4\n", 1, "must be 1, 2 or 3"},
    {"CrlfLineNumbers", "MODE 3\r\n\r\nSIZE 2/2\r\n1y\r\n", 4, "obstacle digit"},
    // Values the format allows, but from which no playable level comes.
    {"LimitNegative", "MODE 0\nLIMIT 0/-5\n", 2, "LIMIT amount -5 is negative"},
    {"StarsNegative", "MODE 0\nSTARS 10/-20/30\n", 2, "STARS threshold -20 is negative"},
    {"BombCountNegative", "MODE 0\nBOMBS -1/5\n", 2, "BOMBS count -1 is negative"},
    {"MoreBombsThanCells", "MODE 5\nSIZE 2/2\nBOMBS 4/3\n10 00\n", 3,
     "BOMBS count 4 is more than the 3 cells that take a piece"},
    {"NoCellTakesAPiece", "MODE 0\nSIZE 3/2\n00 17 14\n15 18 03\n", 2,
     "no cell of the board takes a piece"},
};

// The last part of each test's name comes from the table, so a single row can be run with a
// filter. GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(BadFiles, LevelLoaderFailureTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& param) {
                             return std::string(param.param.name);
                         });

TEST(LevelLoaderTest, FormatLoadError) {
    EXPECT_EQ(FormatLoadError({"Levels/3.txt", 12, "bad cell"}),
              "Levels/3.txt:12: error: bad cell");
}

// The casts start from raw digits because the numeric values are the file format. An enumerator
// inserted in the middle would change the meaning of existing level files and fail here.
TEST(SquareTypesTest, NamesMatchTheFileDigits) {
    EXPECT_STREQ(ToString(SquareTypes::NONE), "NONE");
    EXPECT_STREQ(ToString(static_cast<SquareTypes>(3)), "WIREBLOCK");
    EXPECT_STREQ(ToString(static_cast<SquareTypes>(6)), "DOUBLEBLOCK");
    EXPECT_STREQ(ToString(static_cast<SquareTypes>(8)), "THRIVING");
    // The last named kind is 8, but a grid may contain a 9, so ToString has to give a text for it
    // too.
    EXPECT_STREQ(ToString(static_cast<SquareTypes>(9)), "UNKNOWN");
}

}  // namespace
}  // namespace bloom
