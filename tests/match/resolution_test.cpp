// Resolving a released chain and destroying pieces: cages, bonus flowers, the gathered
// lines, sweeps through striped pieces, one destruction per piece, hits on cells.
#include <gtest/gtest.h>

#include "match/flower.h"
#include "match/item.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

// Builds small boards from text grids, then draws a chain or fires a sweep in a running game world
// and checks what is left. Board sets up the level, the pieces and the score; RunPass stops right
// after the destroy pass, while flowers and stripes can still be counted, and Settle lets the
// whole move play out. Pieces to be checked are mostly gathered before the move, because
// afterwards the same cells may hold other pieces. Positions are column first, then row, counted
// from zero in the order the text lists them. The score, ten points a piece, shows how many
// destructions were counted.
const std::vector<std::string> kPlain5 = {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                          "10 10 10 10 10", "10 10 10 10 10"};

int CountStriped(const GameWorld& game) {
    int n = 0;
    for (Item* p : game.level().GetItems()) n += p->IsExtraItem() ? 1 : 0;
    return n;
}

// Walks the tree below root and counts root itself too, so a match at the top adds one.
int CountObjectsNamed(engine::GameObject& root, const std::string& name) {
    int n = root.name == name ? 1 : 0;
    for (const auto& c : root.children()) n += CountObjectsNamed(*c, name);
    return n;
}

class Resolution : public GameFixture {
  protected:
    // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on. Score
    // is static and is set back to zero here, or points from an earlier test would spoil the
    // totals.
    void Board(const std::vector<std::string>& grid, const std::vector<std::string>& pieces,
               const std::string& extra = "", int colours = 5) {
        ASSERT_TRUE(BuildPlayingBoard(game, GridLevel(grid, colours, extra)));
        LayPieces(game, pieces);
        LevelManager::Score = 0;
    }
    // Steps until the destroy pass of the move has run.
    void RunPass() {
        // An empty destroyAnyway is the sign that the pass is over. It is also empty when nothing
        // was drawn, so a chain has to be drawn before this wait means anything.
        ASSERT_TRUE(game.world.RunUntil([&] { return level().destroyAnyway.empty(); }, 2));
    }
};

TEST_F(Resolution, APlainChainIsDestroyedWithoutBonusOrLine) {
    Board(kPlain5, {"0 0 0 1 2", "1 2 3 0 4", "0 3 4 1 2", "2 1 0 4 3", "3 4 1 2 1"});
    const auto chain = RefsOf(PiecesAt(game, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 3}}));
    // Splits the board into the five pieces of colour 0 and the rest before anything moves, so
    // that losses in either group show up separately.
    std::vector<Item*> others = level().GetItems();
    std::erase_if(others,
                  [&](Item* p) { return std::find(chain.begin(), chain.end(), p) != chain.end(); });
    const auto rest = RefsOf(others);
    DrawChain(game, {{0, 0}, {1, 0}, {2, 0}, {3, 1}});  // (2,3) is not a neighbour
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(Alive(chain), 1);  // only (2,3), which never joined
    EXPECT_EQ(Alive(rest), static_cast<int>(rest.size()));
    // Four pieces joined, and 4 x 10 = 40; a chain this short sends no flower, hence no striped
    // piece below.
    EXPECT_EQ(LevelManager::Score, 40);
    EXPECT_EQ(CountStriped(game), 0);
    EXPECT_FALSE(level().CheckFlowerStillFly());
}

TEST_F(Resolution, TwelvePiecesLaunchTwoFlowersThatMakeTwoStripedPieces) {
    Board({"10 10 10 10", "10 10 10 10", "10 10 10 10", "10 10 10 10"},
          {"0 0 0 0", "0 0 0 0", "0 0 0 0", "1 2 3 1"});
    // The path snakes through three full rows, so that each piece is next to the one before it.
    // Twelve pieces give two flowers, one for every six.
    DrawChain(game, {{0, 0},
                     {1, 0},
                     {2, 0},
                     {3, 0},
                     {3, 1},
                     {2, 1},  //
                     {1, 1},
                     {0, 1},
                     {0, 2},
                     {1, 2},
                     {2, 2},
                     {3, 2}});
    RunPass();
    int flying = 0;
    // A pool slot may be null, so the pointer is tested before the component is asked for.
    for (const auto& f : level().flowersPool)
        if (f && f->GetComponent<Flower>()->InFlight()) ++flying;
    EXPECT_EQ(flying, 2);
    EXPECT_TRUE(level().dragBlocked);
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(CountStriped(game), 2);
    EXPECT_FALSE(level().dragBlocked);
}

TEST_F(Resolution, ACagedSixthPieceWhoseCageHoldsSendsNoFlower) {
    Board({"10 10 10 10", "10 10 13 10", "10 10 10 10"}, {"0 0 0 0", "0 2 0 1", "2 1 2 1"},
          "CAGE 9\n");
    Item* caged = PieceAt(game, 2, 1);
    DrawChain(game, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}});
    ASSERT_TRUE(Settle(game));
    // The cage outlives the hit, so the sixth piece is not destroyed and earns no flower, although
    // six pieces were drawn.
    EXPECT_EQ(game.Cell(2, 1).cageHP, 3);  // nine less the chain's six
    EXPECT_EQ(PieceAt(game, 2, 1), caged);
    EXPECT_EQ(CountStriped(game), 0);
}

TEST_F(Resolution, ABreakingCageLetsItsSixthPieceSendAFlower) {
    Board({"10 10 10 10", "10 10 13 10", "10 10 10 10"}, {"0 0 0 0", "0 2 0 1", "2 1 2 1"},
          "CAGE 6\n");
    // Held by Ref, since the piece is destroyed during the move: the Ref then tests false, where a
    // raw pointer would dangle.
    engine::Ref<Item> caged = PieceAt(game, 2, 1);
    DrawChain(game, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 1}});
    ASSERT_TRUE(Settle(game));
    EXPECT_FALSE(caged);
    // A cage of 6 less a chain of 6 leaves 0. The cage opens, its piece goes with the chain, and
    // the flower makes the one striped piece counted next.
    EXPECT_EQ(game.Cell(2, 1).type, SquareTypes::EMPTY);
    EXPECT_EQ(CountStriped(game), 1);
}

TEST_F(Resolution, TheGatheredLineFiresFromTheLastPiece) {
    Board(kPlain5, {"0 1 2 3 4", "1 h0 3 4 1", "2 3 0 1 2", "3 4 1 0 3", "4 1 2 3 4"});
    // The striped piece at (1,1) is left out because the chain destroys it anyway. The other four
    // show whether its own row was swept; they must live, as the line moves to row 3, where the
    // chain ends.
    const auto row1 = RefsOf(
        {PieceAt(game, 0, 1), PieceAt(game, 2, 1), PieceAt(game, 3, 1), PieceAt(game, 4, 1)});
    const auto row3 = RefsOf(level().GetRow(3));
    DrawChain(game, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(Alive(row3), 0);
    EXPECT_EQ(Alive(row1), 4);
}

TEST_F(Resolution, TwoStripedPiecesFireRowAndColumnThenEachLineAgain) {
    Board(kPlain5, {"h0 1 2 3 4", "1 v0 3 4 1", "2 3 0 1 2", "3 4 1 2 3", "4 1 2 3 4"});
    const auto row2 = RefsOf(level().GetRow(2));
    const auto col2 = RefsOf(level().GetColumn(2));
    // Leaves out (0,0), which is in the chain, and (2,0), which the sweep of column 2 takes. Only
    // the other three can tell whether row 0 fired.
    const auto row0 = RefsOf({PieceAt(game, 1, 0), PieceAt(game, 3, 0), PieceAt(game, 4, 0)});
    DrawChain(game, {{0, 0}, {1, 1}, {2, 2}});
    RunPass();
    // One row and one column, each fired twice, make four stripe objects.
    EXPECT_EQ(CountObjectsNamed(game.world.sceneRoot(), "Stripes"), 4);
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(Alive(row2), 0);
    EXPECT_EQ(Alive(col2), 0);
    EXPECT_EQ(Alive(row0), 3);  // the striped chain pieces do not fire their own lines
    // Chain 3 + row 2 + column 2 without their shared cell: 11 pieces, each counted once.
    EXPECT_EQ(LevelManager::Score, 110);
}

TEST_F(Resolution, ALastPieceInAHoldingCageStaysAndStillFiresTheLines) {
    Board({"10 10 10 10", "10 10 10 10", "10 10 13 10"}, {"h0 1 2 3", "1 0 3 1", "2 3 0 1"},
          "CAGE 5\n");
    Item* last = PieceAt(game, 2, 2);
    const auto row2 = RefsOf({PieceAt(game, 0, 2), PieceAt(game, 1, 2), PieceAt(game, 3, 2)});
    DrawChain(game, {{0, 0}, {1, 1}, {2, 2}});
    ASSERT_TRUE(Settle(game));
    // Five less a chain of three is 2. The line fired from this cell takes nothing more from its
    // own cage, or no hit points would be left.
    EXPECT_EQ(game.Cell(2, 2).cageHP, 2);
    EXPECT_EQ(PieceAt(game, 2, 2), last);
    EXPECT_FALSE(last->awaken);
    EXPECT_EQ(Alive(row2), 0);
}

TEST_F(Resolution, ASweepTakesFiveCageHitPointsAndBreaksTheCageTheSecondTime) {
    Board({"10 10 10 10", "10 10 13 10"}, {"1 2 3 4", "0 1 2 3"}, "CAGE 8\n");
    Item* caged = PieceAt(game, 2, 1);
    Item* source = PieceAt(game, 0, 1);
    source->DestroyHorizontal(true);
    game.world.StepSeconds(1);
    // Eight less five leaves 3, so the cage holds and its piece is not even marked as being
    // destroyed.
    EXPECT_EQ(game.Cell(2, 1).cageHP, 3);
    EXPECT_EQ(PieceAt(game, 2, 1), caged);
    EXPECT_FALSE(caged->destroying);
    // The cell is read again because the first sweep may have destroyed the piece that started it.
    source = PieceAt(game, 0, 1);
    ASSERT_NE(source, nullptr);
    source->DestroyHorizontal(true);
    game.world.StepSeconds(1);
    // Three less five stops at 0 and does not go negative.
    EXPECT_EQ(game.Cell(2, 1).cageHP, 0);
    EXPECT_EQ(game.Cell(2, 1).type, SquareTypes::EMPTY);
    EXPECT_EQ(PieceAt(game, 2, 1), nullptr);
}

TEST_F(Resolution, ARowSweepThroughAVerticalStripedPieceClearsItsColumnToo) {
    Board(kPlain5, {"0 1 2 3 4", "1 2 3 4 1", "0 3 4 v1 2", "3 4 1 2 3", "4 1 2 3 4"});
    const auto col3 = RefsOf(level().GetColumn(3));
    // Column 1 without (1,2), which lies in the swept row. These four guard against an unstriped
    // piece setting off its own column.
    const auto col1 = RefsOf(
        {PieceAt(game, 1, 0), PieceAt(game, 1, 1), PieceAt(game, 1, 3), PieceAt(game, 1, 4)});
    PieceAt(game, 0, 2)->DestroyHorizontal(false);
    game.world.StepSeconds(1.5f);
    EXPECT_EQ(Alive(col3), 0);
    EXPECT_EQ(Alive(col1), 4);
    // Reads the row after the sweep, so it covers old pieces and any that might have dropped in
    // since.
    EXPECT_EQ(Alive(RefsOf(level().GetRow(2))), 0);
}

TEST_F(Resolution, CrossingSweepsDestroyAPieceOnce) {
    Board(kPlain5, {"0 1 2 3 4", "1 2 3 4 1", "0 3 h4 v2 2", "3 4 1 2 3", "4 1 2 3 4"});
    // Row 2 from (0,2) sets off both striped pieces: row 2 is swept three times, columns 2
    // and 3 once each, and the source is reached by a later sweep before its own end.
    PieceAt(game, 0, 2)->DestroyHorizontal(false);
    game.world.StepSeconds(1.5f);
    // Row 2 and columns 2 and 3: 5 + 4 + 4 pieces, ten points each.
    EXPECT_EQ(LevelManager::Score, 130);
}

TEST_F(Resolution, ClearingAPieceHitsItsBlockAndTheSolidNeighbours) {
    Board({"20 14 10 17", "10 10 10 10", "10 10 10 10"}, {"0 . 0 .", "0 0 2 3", "1 2 3 1"});
    const int blocks = level().targetBlocks;
    DrawChain(game, {{0, 0}, {0, 1}, {1, 1}, {2, 0}});
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(game.Cell(0, 0).type, SquareTypes::EMPTY);  // block layer gone
    // Two cells open up but the count falls by one: the broken solid cell is not among the target
    // blocks.
    EXPECT_EQ(level().targetBlocks, blocks - 1);
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::EMPTY);  // solid neighbour broken
    EXPECT_EQ(game.Cell(3, 0).type, SquareTypes::UNDESTROYABLE);
}

TEST_F(Resolution, SweepsHitEmptyBlockCellsOnceEach) {
    Board({"10 60 10 10", "10 10 10 10"}, {"0 . 2 3", "1 2 3 1"});
    ASSERT_EQ(game.Cell(1, 0).type, SquareTypes::BLOCK);
    PieceAt(game, 0, 0)->DestroyHorizontal(true);
    game.world.StepSeconds(0.5f);
    // A sweep takes a single layer. One is left after the first pass, so the cell is still a BLOCK
    // until the second.
    EXPECT_EQ(game.Cell(1, 0).block.size(), 1u);
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::BLOCK);
    PieceAt(game, 0, 0)->DestroyHorizontal(true);
    game.world.StepSeconds(0.5f);
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::EMPTY);
}

TEST_F(Resolution, SweepsLeaveIngredients) {
    Board(kPlain5, {"0 1 2 3 4", "1 i0 3 4 1", "2 3 0 1 2", "3 4 1 2 3", "4 1 2 3 4"},
          "MODE 1\nCOLLECT COUNT 2\n");
    Item* ingredient = PieceAt(game, 1, 1);
    // The ingredient is the next piece in the path of this sweep along row 1, and it must be
    // passed over.
    PieceAt(game, 0, 1)->DestroyHorizontal(false);
    game.world.StepSeconds(1);
    EXPECT_EQ(PieceAt(game, 1, 1), ingredient);
    EXPECT_FALSE(ingredient->destroying);
}

TEST_F(Resolution, APendingStripedKindSurvivesItsPiece) {
    Board(kPlain5, {"0 1 2 3 4", "1 2 3 4 1", "2 3 4 1 2", "3 4 1 2 3", "4 1 2 3 4"});
    Item* p = PieceAt(game, 2, 2);
    // The kind has to be set before the piece is destroyed, since the destruction is what creates
    // the heir.
    p->SetNextType(ItemsTypes::VERTICAL_STRIPPED);
    p->DestroyItem(true);
    game.world.StepSeconds(1);
    Item* heir = PieceAt(game, 2, 2);
    ASSERT_NE(heir, nullptr);
    // From here p serves only as an address to compare with; the piece it pointed to has been
    // destroyed.
    EXPECT_NE(heir, p);
    EXPECT_EQ(heir->CurrentType, ItemsTypes::VERTICAL_STRIPPED);
    EXPECT_EQ(heir->COLOR, 4);
    EXPECT_FALSE(heir->falling);
    // The heir stands in its cell at once instead of dropping in from above, and it keeps colour 4
    // of the old piece.
    EXPECT_NEAR(heir->transform().position().y, game.Cell(2, 2).transform().position().y, 1e-3);
}

TEST_F(Resolution, AFlowerIsNotLostWhenTheWholePoolIsInTheAir) {
    Board(kPlain5, {"0 0 0 1 2", "0 0 0 3 4", "1 2 3 4 1", "2 3 4 1 2", "3 4 1 2 3"});
    const size_t pool = level().flowersPool.size();
    ASSERT_EQ(pool, 20u);
    // An enabled sprite is what makes a flower count as in flight, so this makes all twenty look
    // busy without launching them.
    for (const auto& obj : level().flowersPool)
        obj->GetComponent<Flower>()->sprite->SetEnabled(true);
    DrawChain(game, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
    RunPass();
    // With no flower free, the six-piece chain adds a twenty-first at the back of the pool.
    ASSERT_EQ(level().flowersPool.size(), pool + 1);
    Flower* extra = level().flowersPool.back()->GetComponent<Flower>();
    EXPECT_TRUE(extra->InFlight());
    // Waits for the new flower alone, because the twenty marked ones have no flight that could
    // end.
    ASSERT_TRUE(game.world.RunUntil(
        [&] { return !extra->InFlight() && level().fallingRoutines == 0; }, 10));
    EXPECT_EQ(CountStriped(game), 1);
}

}  // namespace
}  // namespace bloom::test
