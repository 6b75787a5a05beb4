// The hint search over the board, the hint display, and the reshuffle of a board without
// any possible chain.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "match/item.h"
#include "rules/rules_test_util.h"
#include "rules/tips_manager.h"

namespace bloom::test {
namespace {

// No two cells of one colour touch, not even diagonally: there is no chain at all.
const std::vector<std::string> kNoMoves = {"0 1 0 1 0", "2 3 2 3 2", "0 1 0 1 0", "2 3 2 3 2",
                                           "0 1 0 1 0"};

// Gives {column, row} in the order of the input, so a comparison checks the order of the hint as
// well as its cells. Every piece must sit on a square, as the square is read without a check.
std::vector<CellPos> CellsOf(const std::vector<Item*>& pieces) {
    std::vector<CellPos> out;
    for (const Item* p : pieces) out.emplace_back(p->square->col, p->square->row);
    return out;
}

// One board and the hint expected from it. The grid holds the cell types and the pieces hold what
// lies on them, so the same pieces can be tried with and without cages. The tip lists cells in the
// order in which the search returns them, which need not be the order in which a finger would draw
// them.
struct TipCase {
    const char* name;
    std::vector<std::string> grid;
    std::vector<std::string> pieces;
    std::vector<CellPos> tip;  // empty: none
};

class TipSearchTest : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipSearchTest, FindsTheFirstDrawableTrio) {
    const TipCase& c = GetParam();
    GameWorld game;
    // The CAGE line goes to every case but matters just to the grid with 13 in it.
    ASSERT_TRUE(BuildPlayingBoard(game, Level5("CAGE 3\n", c.grid)));
    LayPieces(game, c.pieces);
    ASSERT_NE(TipsManager::THIS, nullptr);
    // The search is called directly, so the result does not depend on the idle time before a hint
    // is shown. An empty result matches an empty tip.
    const std::vector<Item*> tip = TipsManager::THIS->FindTip();
    EXPECT_EQ(CellsOf(tip), c.tip);
}

const std::vector<std::string> kPlain = {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                         "10 10 10 10 10", "10 10 10 10 10"};

// CagedStarts has the same pieces as Row, so the cages alone explain the missing hint. In Diagonal
// the 3 in the middle touches four others, and the expected trio fixes which one the search meets
// first. In Cross the anchor has another colour and is not part of the hint; the trio can be drawn
// with {1, 2} in the middle, since it touches the other two diagonally.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TipSearchTest,
    ::testing::Values(TipCase{"None", kPlain, kNoMoves, {}},
                      // Three of colour 3 in a row: the row shape from its left end.
                      TipCase{"Row",
                              kPlain,
                              {"0 1 0 1 0", "2 3 2 3 2", "0 1 0 1 0", "3 3 3 2 3", "0 1 0 1 0"},
                              {{0, 3}, {1, 3}, {2, 3}}},
                      TipCase{"Diagonal",
                              kPlain,
                              {"0 1 0 1 0", "2 3 2 3 2", "0 1 3 1 0", "2 3 2 3 2", "0 1 0 1 0"},
                              {{1, 1}, {2, 2}, {3, 3}}},
                      // Colour 0 below, above and left of the anchor (2, 2): a cross.
                      TipCase{"Cross",
                              kPlain,
                              {"1 2 1 2 1", "3 1 0 1 3", "2 0 2 3 2", "3 1 0 1 3", "1 2 1 2 1"},
                              {{2, 3}, {2, 1}, {1, 2}}},
                      // The trio's only starting cells are cages: no hint.
                      TipCase{"CagedStarts",
                              {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                               "13 13 13 10 10", "10 10 10 10 10"},
                              {"0 1 0 1 0", "2 3 2 3 2", "0 1 0 1 0", "3 3 3 2 3", "0 1 0 1 0"},
                              {}}),
    [](const ::testing::TestParamInfo<TipCase>& param) { return std::string(param.param.name); });

// The reshuffle is reached in three ways below: through CheckPossibleCombines on a stuck board, by
// setting RegenLevel and calling ReGenLevel directly, and with the Space key.
class ReshuffleTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
};

TEST_F(ReshuffleTest, HintWobblesTheTrioWhileThePlayerIsIdle) {
    ASSERT_TRUE(StartWithPieces(game, Level5(""),
                                {"0 1 0 1 0", "2 3 2 3 2", "0 1 0 1 0", "3 3 3 2 3", "0 1 0 1 0"}));
    // Starts the search by hand, since laying the pieces does not go through a move.
    lm().CheckPossibleCombines();
    const std::vector<engine::Ref<Item>> trio = RefsOf(PiecesAt(game, {{0, 3}, {1, 3}, {2, 3}}));
    // The hint comes after some idle time, so it is waited for. The animation pointer is checked
    // first because this condition runs every step.
    bool tipped =
        game.world.RunUntil([&] { return trio[0]->anim && trio[0]->anim->IsPlaying("tip"); }, 4);
    EXPECT_TRUE(tipped);
    EXPECT_TRUE(trio[2]->anim->IsPlaying("tip"));
    EXPECT_FALSE(PieceAt(game, 0, 0)->anim->IsPlaying("tip"));
    // A board that has a chain must lead to a hint and not to a reshuffle.
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
}

TEST_F(ReshuffleTest, BoardWithoutChainsIsReshuffledKeepingStripedAndIngredients) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 1\nCOLLECT COUNT 3\nCOLLECT ITEMS 0\n"),
                        {"0 1 0 1 0", "2 3 v2 3 2", "0 1 0 1 0", "2 i0 2 3 2", "0 1 0 1 0"}));
    // References are taken before the reshuffle. They turn false if a piece is destroyed, and
    // comparing them with the piece found later proves that the same object stayed, not a new one
    // that looks alike.
    const engine::Ref<Item> striped = PieceAt(game, 2, 1);
    const engine::Ref<Item> ingredient = PieceAt(game, 1, 3);
    const std::vector<engine::Ref<Item>> plain = RefsOf(PiecesAt(game, {{0, 0}, {4, 4}, {3, 3}}));
    lm().CheckPossibleCombines();
    ASSERT_TRUE(game.RunUntilState(GameState::RegenLevel, 4));
    EXPECT_TRUE(game.IsActive("Level/Canvas/NoMoreMatches"));
    ASSERT_TRUE(game.RunUntilState(GameState::Playing, 3));
    // Time for the old pieces to vanish; play resumes before this is counted on. After it, the
    // three sampled plain pieces must be gone.
    game.world.StepSeconds(1.1f);
    EXPECT_EQ(Alive(plain), 0);
    ASSERT_TRUE(striped);
    ASSERT_TRUE(ingredient);
    EXPECT_EQ(PieceAt(game, 2, 1), striped.get());
    EXPECT_EQ(PieceAt(game, 1, 3), ingredient.get());
    EXPECT_EQ(striped->CurrentType, ItemsTypes::VERTICAL_STRIPPED);
    // Every cell has a piece again.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_NE(PieceAt(game, c, r), nullptr) << c << "," << r;
}

TEST_F(ReshuffleTest, OldAndNewPiecesNeverShowInOneCellAtOnce) {
    ASSERT_TRUE(StartWithPieces(game, Level5(""), kNoMoves));
    // The cell is copied along with the piece because the piece may be destroyed during the
    // reshuffle, while its old cell still has to be looked up.
    struct Leaving {
        engine::Ref<Item> piece;
        CellPos cell;
    };
    std::vector<Leaving> leaving;
    for (Item* p : lm().GetItems()) leaving.push_back({p, {p->square->col, p->square->row}});
    // A piece can be hidden by fading or by shrinking, so it counts as visible when both its alpha
    // and its horizontal scale are above 0.05. The world scale is used, so a shrunken parent hides
    // it as well.
    auto shows = [](const Item* p) {
        const engine::Vec3 s = p->sprRenderer->transform().lossyScale();
        return p->sprRenderer->color.a > 0.05f && s.x > 0.05f;
    };
    lm().SetGameStatus(GameState::RegenLevel);
    lm().ReGenLevel();
    bool newShown = false;
    // Ninety frames cover a second and a half. Every frame compares each leaving piece with the
    // piece now in its cell, because an overlap could last for a single frame.
    for (int frame = 0; frame < 90; ++frame) {
        game.world.Step();
        for (const Leaving& old : leaving) {
            const Item* now = PieceAt(game, old.cell.first, old.cell.second);
            ASSERT_NE(now, nullptr);
            newShown = newShown || shows(now);
            // Once the old piece is destroyed nothing is left to overlap, and it must not be
            // touched.
            if (old.piece) {
                EXPECT_FALSE(shows(old.piece.get()) && shows(now)) << "frame " << frame;
            }
        }
    }
    // Without this the overlap check would also pass if no new piece ever became visible.
    EXPECT_TRUE(newShown);
    EXPECT_EQ(Alive(RefsOf(lm().GetItems())), 25);
}

TEST_F(ReshuffleTest, BombsComeBackWithTheirSavedTimers) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 2/9\n"),
                        {"b0:7 1 0 1 0", "2 3 2 3 2", "0 1 0 1 0", "2 3 2 3 2", "0 1 0 1 b1:4"}));
    lm().bombTimers = {7, 4};  // as the last move left them
    lm().SetGameStatus(GameState::RegenLevel);
    lm().ReGenLevel();
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
    // The status is back to Playing as soon as ReGenLevel returns, but the bombs may take longer,
    // so both are waited for.
    ASSERT_TRUE(game.world.RunUntil(
        [&] {
            int bombs = 0;
            for (Item* p : lm().GetItems()) bombs += p->CurrentType == ItemsTypes::BOMB;
            return bombs == 2;
        },
        5));
    // New bombs need not return to their old cells, so the timers are compared without regard to
    // order. A multiset also keeps equal timers apart, where a set would merge them.
    std::multiset<int> timers;
    for (Item* p : lm().GetItems())
        if (p->CurrentType == ItemsTypes::BOMB) timers.insert(p->bombTimer);
    EXPECT_EQ(timers, (std::multiset<int>{4, 7}));
}

TEST_F(ReshuffleTest, SpaceStartsTheNoMovesRoutine) {
    ASSERT_TRUE(StartWithPieces(game, Level5(""), {}));
    game.world.input().QueueKey(engine::Key::Space, true);
    // The press gets a frame of its own before the release is queued, so the game can see the key
    // go down.
    game.world.Step();
    game.world.input().QueueKey(engine::Key::Space, false);
    game.world.Step();
    EXPECT_EQ(lm().gameStatus(), GameState::RegenLevel);
    EXPECT_TRUE(game.RunUntilState(GameState::Playing, 3));
}

}  // namespace
}  // namespace bloom::test
