// Drawing chains: neighbours, colour, dragging back, release rules, the blocked board and
// the bonus marker.
#include <gtest/gtest.h>

#include "match/chain_line.h"
#include "match/flower.h"
#include "match/item.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

// Checks chain input by pressing, dragging and releasing over a laid board, then reading the
// level's state. The chain under the finger lives in destroyAnyway, and ChainOf copies it to raw
// pointers in the order the pieces joined, so front() is the first and back() the last. A released
// chain stays in that same list until the falling routine takes it. DrawChain lets go at the end
// unless its last argument is false, and Settle then runs the move to its end. Cells are written
// column first, with row 0 on top.
std::vector<Item*> ChainOf(LevelManager& lm) {
    std::vector<Item*> out;
    for (auto& r : lm.destroyAnyway) out.push_back(r.get());
    return out;
}

class ChainInput : public GameFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(BuildPlayingBoard(game, PlainLevel(5, 5, 5, 20)));
        // The zeros form one connected path, (0,0) (1,0) (1,1) (2,2) (2,3) (3,3) (4,4), with a
        // side branch at (0,2). The chains below are cut from it, so changing a digit here changes
        // what several tests can draw.
        LayPieces(game, {"0 0 1 2 3",  //
                         "1 0 2 3 4",  //
                         "0 2 0 4 1",  //
                         "2 3 0 0 2",  //
                         "3 4 1 2 0"});
    }
};

struct NeighbourCase {
    CellPos from, to;
    bool added;
};

// Lays a board of one colour, so that distance alone decides whether the second cell joins. SetUp
// replaces the base version instead of adding to it, which keeps the mixed-colour layout out.
class ChainNeighbours : public ChainInput, public ::testing::WithParamInterface<NeighbourCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(BuildPlayingBoard(game, PlainLevel(5, 5, 5, 20)));
        LayPieces(game, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"});
    }
};

TEST_P(ChainNeighbours, OnlyTheEightSurroundingCellsJoin) {
    const NeighbourCase c = GetParam();
    DrawChain(game, {c.from, c.to}, false);
    const std::vector<Item*> chain = ChainOf(level());
    // Fatal on purpose: front() on an empty vector below would be undefined behaviour.
    ASSERT_GE(chain.size(), 1u);
    EXPECT_EQ(chain.front(), PieceAt(game, c.from.first, c.from.second));
    // A refused second cell leaves the first piece in the chain, so the size is 1 and not 0.
    EXPECT_EQ(chain.size(), c.added ? 2u : 1u);
    if (c.added) {
        EXPECT_EQ(chain.back(), PieceAt(game, c.to.first, c.to.second));
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, ChainNeighbours,
                         ::testing::Values(NeighbourCase{{2, 2}, {3, 2}, true},   // right
                                           NeighbourCase{{2, 2}, {2, 1}, true},   // up
                                           NeighbourCase{{2, 2}, {3, 3}, true},   // diagonal
                                           NeighbourCase{{2, 2}, {1, 1}, true},   // diagonal
                                           NeighbourCase{{2, 2}, {4, 2}, false},  // two right
                                           NeighbourCase{{2, 2}, {2, 0}, false},  // two up
                                           NeighbourCase{{2, 2}, {4, 3}, false},  // knight
                                           NeighbourCase{{2, 2}, {0, 0}, false}));

TEST_F(ChainInput, AnotherColourIsNotAdded) {
    DrawChain(game, {{0, 0}, {0, 1}}, false);  // 0 then 1
    EXPECT_EQ(ChainOf(level()).size(), 1u);
    // The refused piece has colour 1; the chain keeps the colour taken from its first piece.
    EXPECT_EQ(level().selectedColor, 0);
}

TEST_F(ChainInput, JumpingOverACellAddsNothingAndTheChainGoesOn) {
    DrawChain(game, {{2, 2}, {2, 3}, {3, 3}}, false);
    ASSERT_EQ(ChainOf(level()).size(), 3u);
    DragTo(game, {1, 1});  // colour 0, but two cells from (3,3)
    EXPECT_EQ(ChainOf(level()).size(), 3u);
    // (2,2) touches the last piece (3,3) and has the right colour, so being in the chain already
    // is what stops it from joining twice. It is the first of three pieces, not the
    // second-to-last, so it doesn't undo anything either.
    DragTo(game, {2, 2});  // back onto an earlier chain piece: nothing removed
    EXPECT_EQ(ChainOf(level()).size(), 3u);
}

TEST_F(ChainInput, DraggingBackDropsOnlyTheLastPiece) {
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}, {2, 2}}, false);
    ASSERT_EQ(ChainOf(level()).size(), 4u);
    Item* last = PieceAt(game, 2, 2);
    EXPECT_TRUE(last->awaken);

    DragTo(game, {1, 1});  // the second-to-last piece
    std::vector<Item*> chain = ChainOf(level());
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain.back(), PieceAt(game, 1, 1));
    // Leaving the chain also has to put the piece back to sleep, or it would go on looking
    // selected.
    EXPECT_FALSE(last->awaken);

    DragTo(game, {0, 0});  // an earlier piece, not the second-to-last: nothing happens
    EXPECT_EQ(ChainOf(level()).size(), 3u);
    // The chain is now (0,0) (1,0) (1,1), which makes (1,0) the second-to-last piece; dragging
    // there drops (1,1) and leaves two.
    DragTo(game, {1, 0});
    EXPECT_EQ(ChainOf(level()).size(), 2u);
}

TEST_F(ChainInput, AChainOfTwoCostsNothing) {
    DrawChain(game, {{0, 0}, {1, 0}});
    // Two pieces are too few for a move, so the release gives the chain up: the limit stays at 20,
    // the colour goes back to -1 for none, and no falling routine starts.
    EXPECT_EQ(level().Limit, 20);
    EXPECT_TRUE(level().destroyAnyway.empty());
    EXPECT_FALSE(level().dragBlocked);
    EXPECT_EQ(level().selectedColor, -1);
    EXPECT_EQ(level().fallingRoutines, 0);
    EXPECT_FALSE(PieceAt(game, 0, 0)->awaken);
    EXPECT_FALSE(PieceAt(game, 1, 0)->awaken);
    // Two seconds give any delayed destruction time to show before the top row is compared.
    game.world.StepSeconds(2);
    EXPECT_EQ(ReadPieces(game)[0], "0 0 1 2 3");
}

TEST_F(ChainInput, ReleaseSpendsTheMoveBeforeTheBoardResolves) {
    level().Limit = 1;
    Item* first = PieceAt(game, 0, 0);
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}});
    // The move is paid at release, 1 - 1 = 0, while the three pieces still wait in the destroy
    // list. Code that looks at the limit during the fall therefore sees the reduced value.
    EXPECT_EQ(level().Limit, 0);
    EXPECT_TRUE(level().dragBlocked);
    ASSERT_EQ(level().destroyAnyway.size(), 3u);
    EXPECT_FALSE(first->destroying);  // the pieces are still there
    // The Ref turns false once the piece is destroyed. The raw pointer can't tell, and must not be
    // followed after Settle.
    engine::Ref<Item> watch = first;
    ASSERT_TRUE(Settle(game));
    EXPECT_FALSE(watch);
    EXPECT_EQ(level().Limit, 0);
    EXPECT_FALSE(level().dragBlocked);
}

TEST_F(ChainInput, TimeLevelsKeepTheirLimitOnRelease) {
    // The board was built with a move limit; switching the type here makes the same release leave
    // Limit alone, though it still blocks the board like any other move.
    level().limitType = LIMIT::TIME;
    level().Limit = 60;
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(level().Limit, 60);
    EXPECT_TRUE(level().dragBlocked);
}

TEST_F(ChainInput, NoChainWhileTheBoardIsBlocked) {
    level().SetDragBlocked(true);
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}}, false);
    EXPECT_TRUE(level().destroyAnyway.empty());
    EXPECT_EQ(level().selectedColor, 0);  // pressing only takes the colour
    // Letting go with a colour taken but no piece in the chain must not cost a move.
    Release(game);
    EXPECT_EQ(level().Limit, 20);
}

// The released chain waits in the destroy list for the falling routine; a tap meanwhile
// must neither release it a second time nor drop it.
TEST_F(ChainInput, ATapWhileTheBoardResolvesLeavesTheReleasedChainAlone) {
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_EQ(level().Limit, 19);
    ASSERT_EQ(level().destroyAnyway.size(), 3u);
    // (4,4) is a colour 0 piece, the same colour as the released chain, so the colour check would
    // not be what keeps this tap out.
    Press(game, {4, 4});
    Release(game);
    EXPECT_EQ(level().Limit, 19);
    EXPECT_EQ(level().fallingRoutines, 1);
    EXPECT_EQ(level().destroyAnyway.size(), 3u);
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(level().Limit, 19);
    // Three pieces bring 30, so the chain was scored a single time.
    EXPECT_EQ(LevelManager::Score, 30);
}

TEST_F(ChainInput, NoChainOutsidePlay) {
    level().GameStatus = GameState::Pause;
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}}, false);
    EXPECT_TRUE(level().destroyAnyway.empty());
}

TEST_F(ChainInput, IngredientsCannotStartOrJoinAChain) {
    // Replaces the board from SetUp, because this one needs a collect level. The vector
    // constructor repeats the row text five times.
    ASSERT_TRUE(BuildPlayingBoard(game, GridLevel(std::vector<std::string>(5, "10 10 10 10 10"), 5,
                                                  "MODE 1\nCOLLECT COUNT 1\n")));
    LayPieces(game, {"i0 0 1 2 3", "1 0 2 3 4", "0 2 0 4 1", "2 3 0 0 2", "3 4 1 2 0"});
    DrawChain(game, {{0, 0}, {1, 0}}, false);
    // The press on the ingredient at (0,0) adds nothing, and the chain begins at (1,0) once the
    // drag reaches it.
    ASSERT_EQ(ChainOf(level()).size(), 1u);
    EXPECT_EQ(ChainOf(level()).front(), PieceAt(game, 1, 0));
}

TEST_F(ChainInput, TheLineHasOneSegmentPerChainPiece) {
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}, {2, 2}}, false);
    game.world.StepFrames(4);  // at most one segment is made per frame
    ASSERT_TRUE(level().line);
    EXPECT_EQ(level().line->enabledSegments(), 4);
    const std::vector<engine::LineRenderer*> segs = level().line->Segments();
    ASSERT_GE(segs.size(), 4u);
    // Four pieces give segments 0 to 3; the second point of the last one sits on the last piece.
    // Only x and y are compared, so the line may be drawn at another depth.
    ASSERT_EQ(segs[3]->positions.size(), 2u);
    EXPECT_EQ(segs[3]->positions[1].xy(), PieceAt(game, 2, 2)->transform().position().xy());
    Release(game);
    game.world.Step();
    // The line follows the chain, not the finger: while the board is blocked the released pieces
    // still wait, and their four segments stay until the move has ended.
    EXPECT_EQ(level().line->enabledSegments(), level().dragBlocked ? 4 : 0);
    ASSERT_TRUE(Settle(game));
    game.world.Step();
    EXPECT_EQ(level().line->enabledSegments(), 0);
}

// A landing flower frees the board; in the middle of a later move it must not let a second
// chain start (and a second falling routine run) before the first one ends.
TEST_F(ChainInput, AFlowerLandingDuringAMoveKeepsTheBoardBlocked) {
    DrawChain(game, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_EQ(level().fallingRoutines, 1);
    game.world.StepSeconds(0.3f);
    ASSERT_TRUE(level().dragBlocked);
    Flower* flower = level().GetFlowerFromPool();
    ASSERT_NE(flower, nullptr);
    // Calls the landing callback directly, so the test needs no flight to finish at the right
    // moment.
    flower->AnimCallBack();
    EXPECT_TRUE(level().dragBlocked);

    level().SetDragBlocked(false);  // even if something else frees it, input waits
    DrawChain(game, {{3, 0}, {3, 1}, {2, 1}}, false);
    // The routine has taken the first chain out of the list by now, so even one entry here would
    // mean that the press got through.
    EXPECT_TRUE(level().destroyAnyway.empty());
    Release(game);
    EXPECT_EQ(level().fallingRoutines, 1);
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(level().Limit, 19);
}

class BonusMarker : public GameFixture {
  protected:
    // A snake over a 5 x 4 board of one colour: every cell is a neighbour of the next.
    std::vector<CellPos> Snake(int length) {
        std::vector<CellPos> out;
        // The length is tested in both loops, so the snake can stop in the middle of a row; beyond
        // 20 it just ends with the board. Odd rows run backwards: piece 5 is (4,0) and piece 6 is
        // (4,1), directly below it.
        for (int row = 0; row < 4 && static_cast<int>(out.size()) < length; ++row)
            for (int i = 0; i < 5 && static_cast<int>(out.size()) < length; ++i)
                out.push_back({row % 2 == 0 ? i : 4 - i, row});
        return out;
    }
    bool Lit(CellPos c) {
        Item* p = PieceAt(game, c.first, c.second);
        return p && p->light && p->light->activeSelf();
    }
    // Takes the caged cell as "col,row" text; an empty string equals no cell, so the board then
    // has no cage. 13 is the code of a caged cell and 10 of a plain one.
    void Build(const std::string& cageCell) {
        std::string text =
            "MODE 0\nSIZE 5/4\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100000/200000/300000\nCAGE 4\n";
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 5; ++col) {
                const std::string pos = std::to_string(col) + "," + std::to_string(row);
                if (col) text += ' ';
                text += pos == cageCell ? "13" : "10";
            }
            text += "\n";
        }
        ASSERT_TRUE(BuildPlayingBoard(game, text));
        LayPieces(game, {"0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"});
    }
};

TEST_F(BonusMarker, EverySixthPieceIsMarked) {
    Build("");
    // Thirteen pieces reach one past the second marker, so pieces 6 and 12 are lit and 13 shows
    // that the marking stops again.
    const std::vector<CellPos> snake = Snake(13);
    DrawChain(game, snake, false);
    ASSERT_EQ(level().destroyAnyway.size(), 13u);
    for (size_t i = 0; i < snake.size(); ++i)
        EXPECT_EQ(Lit(snake[i]), (i + 1) % 6 == 0) << "piece " << i + 1;
}

TEST_F(BonusMarker, ACagedSixthPieceShiftsTheMarkerToEverySeventh) {
    const std::vector<CellPos> snake = Snake(15);
    const CellPos sixth = snake[5];
    Build(std::to_string(sixth.first) + "," + std::to_string(sixth.second));
    DrawChain(game, snake, false);
    ASSERT_EQ(level().destroyAnyway.size(), 15u);
    // The cage at piece 6, cell (4,1), adds one to the interval: 6 + 1 = 7, so pieces 7 and 14 are
    // lit, and 6 and 12 are not.
    EXPECT_EQ(level().extraCageAddItem, 1);
    for (size_t i = 0; i < snake.size(); ++i)
        EXPECT_EQ(Lit(snake[i]), i + 1 == 7 || i + 1 == 14) << "piece " << i + 1;

    // Taking pieces back down to the caged one brings the interval back to six.
    for (int k = 14; k >= 5; --k) DragTo(game, snake[static_cast<size_t>(k - 1)]);
    // Each drag goes to the piece before the last: k = 14 drops the fifteenth, and k = 5 drops the
    // sixth, the caged one, leaving five.
    EXPECT_EQ(level().destroyAnyway.size(), 5u);
    EXPECT_EQ(level().extraCageAddItem, 0);
    EXPECT_FALSE(Lit(snake[6]));
}

}  // namespace
}  // namespace bloom::test
