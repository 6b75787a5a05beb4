// Every goal kind played to its end on a known board: one move that meets the goal wins
// the level, one that does not loses it.
#include <gtest/gtest.h>

#include "profile/init_script.h"
#include "rules/rules_test_util.h"

namespace bloom::test {
namespace {

struct GoalCase {
    const char* name;
    std::string extra;  // keyword lines of the level
    std::vector<std::string> grid;
    std::vector<std::string> pieces;
    std::vector<CellPos> winChain;
    std::vector<CellPos> loseChain;
    std::string loseExtra;                // when losing needs other thresholds
    std::vector<std::string> losePieces;  // when losing needs another board
};

const std::vector<std::string> kPlain = {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                         "10 10 10 10 10", "10 10 10 10 10"};
const std::vector<CellPos> kRowChain = {{0, 4}, {1, 4}, {2, 4}};
// The anti-diagonal of 3s in the top-left corner of the mixed board: touches no goal.
const std::vector<CellPos> kOtherChain = {{2, 0}, {1, 1}, {0, 2}};

std::vector<GoalCase> Cases() {
    const std::string oneMove = "LIMIT 0/1\nSTARS 10/20/30\n";
    return {
        {"Score",
         "MODE 0\nGETSTARS 1\n" + oneMove,
         kPlain,
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 1"},
         kRowChain,
         kRowChain,
         "MODE 0\nGETSTARS 1\nLIMIT 0/1\nSTARS 40/50/60\n",
         {}},
        {"Items",
         "MODE 2\nCOLLECT COUNT 3\nCOLLECT ITEMS 0\n" + oneMove,
         kPlain,
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 1"},
         kRowChain,
         kOtherChain,
         "",
         {}},
        {"Collect",
         "MODE 1\nCOLLECT COUNT 1\nCOLLECT ITEMS 0\n" + oneMove,
         kPlain,
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "i0 2 3 1 2", "0 0 0 3 1"},
         kRowChain,
         kOtherChain,
         "",
         {}},
        {"Blocks",
         "MODE 3\n" + oneMove,
         {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "20 10 10 10 10"},
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 1"},
         kRowChain,
         kOtherChain,
         "",
         {}},
        {"Cages",
         "MODE 4\nCAGE 1\n" + oneMove,
         {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 13"},
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "3 1 0 0 0"},
         {{2, 4}, {3, 4}, {4, 4}},
         kOtherChain,
         "",
         {}},
        {"Bombs",
         "MODE 5\nBOMBS 1/5\n" + oneMove,
         kPlain,
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "b0:5 0 0 3 1"},
         kRowChain,
         kOtherChain,
         "",
         // A bomb one move from its end: any other move blows it up.
         {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "b0:1 0 0 3 1"}},
    };
}

class GoalOutcomeTest : public ::testing::TestWithParam<GoalCase> {};

TEST_P(GoalOutcomeTest, MetGoalWins) {
    const GoalCase& c = GetParam();
    GameWorld game;
    ASSERT_TRUE(StartWithPieces(game, Level5(c.extra, c.grid), c.pieces));
    DrawChain(game, c.winChain);
    EXPECT_TRUE(game.RunUntilState(GameState::Win, 60)) << ToString(game.level().gameStatus());
    EXPECT_GE(game.level().stars, 1);
    EXPECT_TRUE(game.IsActive("CanvasGlobal/MenuComplete"));
}

TEST_P(GoalOutcomeTest, MissedGoalLoses) {
    const GoalCase& c = GetParam();
    GameWorld game;
    const std::string extra = c.loseExtra.empty() ? c.extra : c.loseExtra;
    const auto& pieces = c.losePieces.empty() ? c.pieces : c.losePieces;
    ASSERT_TRUE(StartWithPieces(game, Level5(extra, c.grid), pieces));
    DrawChain(game, c.loseChain);
    EXPECT_TRUE(game.RunUntilState(GameState::GameOver, 30)) << ToString(game.level().gameStatus());
    EXPECT_TRUE(game.IsActive("CanvasGlobal/MenuFailed"));
    // No result is saved for a lost level.
    EXPECT_EQ(game.world.store().GetInt(keys::LevelStarsKey(1), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryGoal, GoalOutcomeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoalCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace bloom::test
