// The win/lose decision for every goal kind, with limit left and with none.
#include <gtest/gtest.h>

#include "rules/win_lose.h"

namespace bloom {
namespace {

struct Case {
    const char* name;
    Target target;
    int limit;
    int score;
    int rest;      // what is left of COLLECT / ITEMS entries
    int progress;  // BLOCKS: targetBlocks, CAGES: TargetCages, BOMBS: TargetBombs
    int starsTarget;
    LevelOutcome expected;
};

LevelData Level(const Case& c) {
    LevelData d;
    d.target = c.target;
    d.Limit = c.limit;
    d.star1 = 100;
    d.star2 = 200;
    d.star3 = 300;
    d.bombsCollect = 3;
    d.targetBlocks = c.target == Target::BLOCKS ? c.progress : 0;
    d.TargetCages = c.target == Target::CAGES ? c.progress : 0;
    d.TargetBombs = c.target == Target::BOMBS ? c.progress : 0;
    d.starsTargetCount = static_cast<CollectStars>(c.starsTarget);
    return d;
}

int TargetScore(const LevelData& d) {
    switch (static_cast<int>(d.starsTargetCount)) {
        case 2:
            return d.star2;
        case 3:
            return d.star3;
        default:
            return d.star1;
    }
}

class JudgeLevelTest : public ::testing::TestWithParam<Case> {};

TEST_P(JudgeLevelTest, Decides) {
    const Case& c = GetParam();
    const LevelData d = Level(c);
    EXPECT_EQ(JudgeLevel(d, c.score, c.rest, TargetScore(d)), c.expected) << c.name;
}

using O = LevelOutcome;
using T = Target;
const Case kCases[] = {
    // A score goal with moves left goes on past its own threshold until three stars.
    {"score_at_star1_moves_left", T::SCORE, 5, 100, 0, 0, 1, O::GoOn},
    {"score_at_star2_moves_left", T::SCORE, 5, 250, 0, 0, 1, O::GoOn},
    {"score_at_star3_moves_left", T::SCORE, 5, 300, 0, 0, 1, O::Win},
    {"score_last_move_above_star1", T::SCORE, 0, 150, 0, 0, 1, O::Win},
    {"score_last_move_below_star1", T::SCORE, 0, 99, 0, 0, 1, O::Lose},
    {"score_last_move_below_target", T::SCORE, 0, 250, 0, 0, 3, O::Lose},
    {"score_two_stars_reached_on_last_move", T::SCORE, 0, 200, 0, 0, 2, O::Win},
    {"score_limit_overdrawn", T::SCORE, -1, 120, 0, 0, 1, O::Win},
    // Goals met below star1 go on while there is limit left, and then fail.
    {"items_met_below_star1", T::ITEMS, 4, 50, 0, 0, 0, O::GoOn},
    {"items_met_below_star1_last_move", T::ITEMS, 0, 50, 0, 0, 0, O::Lose},
    {"items_met", T::ITEMS, 4, 150, 0, 0, 0, O::Win},
    {"items_left", T::ITEMS, 4, 150, 2, 0, 0, O::GoOn},
    {"items_left_last_move", T::ITEMS, 0, 150, 2, 0, 0, O::Lose},
    {"items_met_last_move", T::ITEMS, 0, 150, 0, 0, 0, O::Win},
    {"collect_met", T::COLLECT, 1, 100, 0, 0, 0, O::Win},
    {"collect_left_last_move", T::COLLECT, 0, 500, 1, 0, 0, O::Lose},
    {"blocks_met", T::BLOCKS, 3, 120, 0, 0, 0, O::Win},
    {"blocks_left", T::BLOCKS, 3, 120, 0, 2, 0, O::GoOn},
    {"blocks_left_last_move", T::BLOCKS, 0, 120, 0, 2, 0, O::Lose},
    {"blocks_met_below_star1_last_move", T::BLOCKS, 0, 20, 0, 0, 0, O::Lose},
    {"cages_met", T::CAGES, 2, 200, 0, 0, 0, O::Win},
    {"cages_left_last_move", T::CAGES, 0, 200, 0, 1, 0, O::Lose},
    {"bombs_collected", T::BOMBS, 2, 150, 0, 3, 0, O::Win},
    {"bombs_collected_last_move", T::BOMBS, 0, 150, 0, 3, 0, O::Win},
    // Bombs left with no moves: the level waits for them or for a blast.
    {"bombs_left_last_move", T::BOMBS, 0, 150, 0, 1, 0, O::GoOn},
    {"bombs_left_last_move_below_star1", T::BOMBS, 0, 50, 0, 1, 0, O::Lose},
    {"bombs_collected_below_star1", T::BOMBS, 5, 50, 0, 3, 0, O::GoOn},
};

INSTANTIATE_TEST_SUITE_P(AllGoals, JudgeLevelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace bloom
