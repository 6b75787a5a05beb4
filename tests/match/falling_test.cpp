// The falling routine: falls through holes, refill only from an open top, diagonal slides,
// stray pieces, thriving spread, ingredients on the bottom row, praise, determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "match/item.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

// Plays whole moves on small boards written as text and checks where the pieces end up. A test
// lays cells and pieces, draws and releases a chain, and lets Settle step the world until the
// falling routine is done; others call a single step of the fall directly. Cells and pieces point
// at each other through item and square, and much of the checking is about these two links and the
// positions on screen still agreeing afterwards.
class Falling : public GameFixture {
  protected:
    // Extra holds further level text, such as the collect mode. ASSERT_TRUE in a helper ends the
    // helper alone: after a failed build no pieces are laid, but the calling test runs on.
    void Board(const std::vector<std::string>& grid, const std::vector<std::string>& pieces,
               const std::string& extra = "", int colours = 5) {
        ASSERT_TRUE(BuildPlayingBoard(game, GridLevel(grid, colours, extra)));
        LayPieces(game, pieces);
    }
    // Every piece stands on the cell that holds it, and every cell holds what stands on it.
    void ExpectConsistentBoard() {
        for (Item* p : level().GetItems()) {
            ASSERT_TRUE(p->square);
            EXPECT_EQ(p->square->item, p) << "cell " << p->square->col << "," << p->square->row;
            EXPECT_NEAR(p->transform().position().y, p->square->transform().position().y, 0.01f);
            EXPECT_NEAR(p->transform().position().x, p->square->transform().position().x, 0.01f);
        }
        // Counts tagged objects in the world against the level's own list, which catches an object
        // left behind that the list doesn't know.
        EXPECT_EQ(static_cast<int>(game.world.FindGameObjectsWithTag("Item").size()),
                  static_cast<int>(level().GetItems().size()));
    }
};

TEST_F(Falling, PiecesFallThroughHolesOntoTheFirstRealCell) {
    Board({"10 10 10", "10 00 10", "10 00 10", "10 10 10"}, {"1 2 3", "4 . 1", "2 . 3", "0 0 0"});
    Item* top = PieceAt(game, 1, 0);
    // Clears the bottom row. In the middle column the two cells above it are holes (00), so the
    // top piece has to drop three rows, from (1,0) to (1,3), without stopping.
    DrawChain(game, {{0, 3}, {1, 3}, {2, 3}});
    ASSERT_TRUE(Settle(game));
    EXPECT_EQ(PieceAt(game, 1, 3), top);
    EXPECT_NE(PieceAt(game, 1, 0), nullptr);  // refilled from the top
    EXPECT_EQ(PieceAt(game, 1, 1), nullptr);
    ExpectConsistentBoard();
}

TEST_F(Falling, NewPiecesComeOutFromBehindTheTopOfTheirCell) {
    Board({"10 10 10", "10 10 10"}, {"1 2 3", "0 0 0"});
    DrawChain(game, {{0, 1}, {1, 1}, {2, 1}});
    ASSERT_TRUE(Settle(game));
    const Square& top = game.Cell(1, 0);
    const float cellY = top.transform().position().y;
    // The cell height is given in the board's local units and has to be scaled by the parent to
    // compare with world positions.
    const float spacing = level().squareHeight * top.transform().parent()->lossyScale().y;
    const Item* fresh = PieceAt(game, 1, 0);  // fell in from above the board and landed
    ASSERT_TRUE(fresh && fresh->sprRenderer);
    // An infinite clipTop means that nothing is cut off. It has to be back to infinite after
    // landing, or a later move could draw the piece with its top missing.
    EXPECT_TRUE(std::isinf(fresh->sprRenderer->clipTop));
    Square& emptied = game.Cell(0, 0);
    if (Item* old = emptied.item.get()) {
        // The link is cleared before the object is destroyed, so the cell counts as empty when
        // GenItem fills it.
        emptied.item = nullptr;
        game.world.Destroy(&old->gameObject());
    }
    const engine::Ref<Item> falling = emptied.GenItem(true);
    ASSERT_TRUE(falling && falling->sprRenderer);
    // The cut lies half a cell above the centre, on the cell's upper edge. The new piece starts
    // with its centre above that line and comes into view as it drops past it.
    EXPECT_NEAR(falling->sprRenderer->clipTop, cellY + spacing / 2, 1e-4f);
    EXPECT_GT(falling->transform().position().y, falling->sprRenderer->clipTop);
    ASSERT_TRUE(Settle(game));
    ASSERT_TRUE(falling);
    EXPECT_TRUE(std::isinf(falling->sprRenderer->clipTop));
    // Pieces laid at rest are never cut.
    Square& cell = game.Cell(2, 0);
    if (Item* old = cell.item.get()) {
        cell.item = nullptr;
        game.world.Destroy(&old->gameObject());
    }
    Item* still = cell.GenItem(false);
    ASSERT_TRUE(still && still->sprRenderer);
    EXPECT_TRUE(std::isinf(still->sprRenderer->clipTop));
}

TEST_F(Falling, RefillFromTheTopStopsUnderARoof) {
    Board({"10 14 10", "10 10 10", "10 10 10"}, {"0 . 1", "2 . 3", "4 . 2"});
    // With true, pieces come in from the top, and the cell with code 14 closes column 1, so (1,1)
    // and (1,2) stay empty. With false, the cells are filled where they are, roof or not.
    level().GenerateNewItems(true);
    game.world.Step();
    EXPECT_EQ(PieceAt(game, 1, 1), nullptr);
    EXPECT_EQ(PieceAt(game, 1, 2), nullptr);
    level().GenerateNewItems(false);
    game.world.Step();
    EXPECT_NE(PieceAt(game, 1, 1), nullptr);
    EXPECT_NE(PieceAt(game, 1, 2), nullptr);
}

TEST_F(Falling, CellsUnderARoofFillBySlidingDiagonally) {
    // Nothing comes down the column under the permanent block: its cells fill from the
    // upper left and upper right, and the routine runs on until they are full.
    Board({"10 17 10 10", "10 10 10 10", "10 10 10 10"}, {"1 . 2 3", "0 0 0 4", "2 3 4 1"});
    // Empties (0,1), (1,1) and (2,1). The block at (1,0) lets nothing down to (1,1), so that cell
    // depends on a slide from (0,0) or (2,0), and the routine must not end before it has come.
    DrawChain(game, {{0, 1}, {1, 1}, {2, 1}});
    ASSERT_TRUE(Settle(game));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if (col != 1 || row != 0) {
                EXPECT_NE(PieceAt(game, col, row), nullptr) << col << "," << row;
            }
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::UNDESTROYABLE);
    ExpectConsistentBoard();
}

TEST_F(Falling, ASlideCanGoRightDownAndThenLeftDown) {
    Board({"10 10 17", "10 10 10", "10 10 10"}, {"1 2 .", "3 4 .", "0 . 2"});
    Item* p = PieceAt(game, 1, 0);
    // The cell straight below holds a piece, so the way is (1,0) to (2,1) on the right, then to
    // (1,2) on the left. One call covers both steps.
    ASSERT_TRUE(p->GetNearEmptySquares());
    // The links move at once, before any frame has run; the piece on screen catches up during the
    // second stepped below. The cell passed on the way must end up empty, or it would block later
    // pieces.
    EXPECT_EQ(p->square, &game.Cell(1, 2));
    EXPECT_EQ(game.Cell(1, 2).item, p);
    EXPECT_EQ(game.Cell(2, 1).item, nullptr);
    EXPECT_EQ(game.Cell(1, 0).item, nullptr);
    game.world.StepSeconds(1);
    EXPECT_NEAR(p->transform().position().x, game.Cell(1, 2).transform().position().x, 0.01f);
    EXPECT_NEAR(p->transform().position().y, game.Cell(1, 2).transform().position().y, 0.01f);
    EXPECT_FALSE(p->falling);
    // A caged piece does not slide.
    Item* q = PieceAt(game, 0, 1);
    game.Cell(0, 1).type = SquareTypes::WIREBLOCK;
    EXPECT_FALSE(q->GetNearEmptySquares());
}

TEST_F(Falling, ThrivingBlocksSpreadAtMostOnceAMove) {
    Board({"18 10 10 10 10 18", "10 10 10 10 10 10", "10 10 10 10 10 10", "10 10 10 10 10 10"},
          {". 1 2 3 4 .", "2 3 4 1 2 3", "3 4 1 2 3 4", "0 0 0 0 0 0"});
    auto thriving = [&] {
        int n = 0;
        for (Square* s : level().GetSquares()) n += s->type == SquareTypes::THRIVING ? 1 : 0;
        return n;
    };
    int before = thriving();
    ASSERT_EQ(before, 2);
    int grew = 0;
    for (int move = 0; move < 8; ++move) {
        std::vector<std::string> rows = ReadPieces(game);
        // Lays a fresh row of zeros at the bottom, so that there is a chain to draw whatever
        // colours the last refill brought.
        rows[3] = "0 0 0 0 0 0";
        LayPieces(game, rows);
        std::vector<CellPos> chain;
        // Looks for three neighbouring columns that still hold a piece at the bottom, since
        // thriving blocks may have taken some. A gap starts the run again: with column 1 taken,
        // column 0 is dropped and the chain is 2, 3, 4.
        for (int col = 0; col < 6 && chain.size() < 3; ++col) {
            if (PieceAt(game, col, 3))
                chain.push_back({col, 3});
            else
                chain.clear();
        }
        ASSERT_EQ(chain.size(), 3u);
        DrawChain(game, chain);
        ASSERT_TRUE(Settle(game));
        const int now = thriving();
        // The baseline is renewed after each move, so this compares one move with the next and not
        // with the start.
        EXPECT_LE(now - before, 1) << "move " << move;
        grew += now > before ? 1 : 0;
        before = now;
    }
    // Without a lower bound the test would also pass if the blocks never spread.
    EXPECT_GE(grew, 2);
    for (Square* s : level().GetSquares())
        if (s->type == SquareTypes::THRIVING) {
            // A cell that turns thriving has to give up its piece, or the piece would stay under
            // the block.
            EXPECT_EQ(s->item, nullptr);
        }
}

TEST_F(Falling, APieceOnItsCellLandsAtOnceAndEndsAFallUnderWay) {
    Board({"10", "10", "10"}, {"1", "2", "3"});
    Item* piece = PieceAt(game, 0, 2);
    const engine::Vec3 rest = Item::RestPosition(game.Cell(0, 2));
    // Lifts the piece five units above its rest position, far enough for the fall to last several
    // frames.
    piece->transform().SetPosition({rest.x, rest.y + 5, rest.z});
    piece->StartFalling();
    EXPECT_TRUE(piece->falling);
    // Stops after 100 frames at the latest, so a flag that never clears fails the check below
    // instead of hanging the test.
    for (int k = 0; k < 100 && piece->falling; ++k) game.world.Step();
    ASSERT_FALSE(piece->falling);  // let go at 30 % of the way, still moving
    ASSERT_TRUE(piece->IsMoving());

    // Put back next to its cell, it lands there, and the fall under way no longer moves it.
    piece->transform().SetPosition({rest.x + 0.2f, rest.y + 0.2f, rest.z});
    // The piece already belongs to the cell beside it, so there is no distance to fall: it snaps
    // to rest and the earlier movement has to be cancelled, not just overtaken.
    piece->StartFalling();
    EXPECT_FALSE(piece->falling);
    EXPECT_FALSE(piece->IsMoving());
    const engine::Vec3 landed = piece->transform().position();
    EXPECT_NEAR(landed.x, rest.x, 1e-5f);
    EXPECT_NEAR(landed.y, rest.y, 1e-5f);
    // A fall still running would write its own position in the next frames, so these compare
    // exactly, without a tolerance.
    for (int k = 0; k < 3; ++k) {
        game.world.Step();
        EXPECT_EQ(piece->transform().position(), landed) << "after frame " << k + 1;
    }
    game.world.StepSeconds(1);
    EXPECT_EQ(piece->transform().position(), landed);

    // An inactive piece is not moved at all.
    Item* hidden = PieceAt(game, 0, 1);
    hidden->gameObject().SetActive(false);
    const engine::Vec3 aside = hidden->transform().position() + engine::Vec3{0.3f, 0, 0};
    hidden->transform().SetPosition(aside);
    hidden->StartFalling();
    EXPECT_EQ(hidden->transform().position(), aside);
}

TEST_F(Falling, StrayPiecesAreRemovedAtTheEndOfAMove) {
    Board({"10 10 10 10", "10 10 10 10", "10 10 10 10"}, {"1 2 3 4", "2 3 4 1", "0 0 0 4"});
    Item* liar = PieceAt(game, 3, 0);
    // Now the piece names (3,1) as its cell, but that cell names another piece. Column 3 isn't
    // part of the chain, so this mismatch is what gets the piece removed.
    liar->square = &game.Cell(3, 1);  // claims a cell that holds another piece
    engine::Ref<Item> watch = liar;
    DrawChain(game, {{0, 2}, {1, 2}, {2, 2}});
    ASSERT_TRUE(Settle(game));
    EXPECT_FALSE(watch);
    ExpectConsistentBoard();
}

TEST_F(Falling, AnIngredientOnTheBottomRowIsCollectedInTheSameMove) {
    Board({"10 10 10", "10 10 10", "10 10 10"}, {"1 2 3", "4 i0 1", "0 0 0"},
          "MODE 1\nCOLLECT COUNT 1\n");
    engine::Ref<Item> ingredient = PieceAt(game, 1, 1);
    DrawChain(game, {{0, 2}, {1, 2}, {2, 2}});
    // The ingredient stands on row 1 and reaches the bottom when the chain below it goes. The same
    // routine then collects it, so the limit drops by one, from 20 to 19.
    EXPECT_EQ(level().fallingRoutines, 1);
    ASSERT_TRUE(Settle(game));
    EXPECT_FALSE(ingredient);
    EXPECT_EQ(level().Limit, 19);
}

TEST_F(Falling, LongChainsArePraisedUnlessTheLimitIsNearlyGone) {
    std::vector<std::string> grid(4, "10 10 10 10"), pieces(4, "0 0 0 0");
    Board(grid, pieces);
    // The words start inactive, so an active one was switched on by the move. A chain of fourteen
    // picks the last of the three.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& word = game.world.CreateObject("Praise" + std::to_string(i));
        word.SetActive(false);
        level().gratzWords.emplace_back(&word);
    }
    const std::vector<CellPos> fourteen = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {1, 1},
                                           {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 3}, {2, 3}};
    DrawChain(game, fourteen);
    ASSERT_TRUE(Settle(game));
    EXPECT_TRUE(level().gratzWords[2]->activeSelf());
    EXPECT_FALSE(level().gratzWords[1]->activeSelf());
    bool excellent = false;
    for (const auto& p : game.audio().played) excellent |= p.clip == "sfxExcellent";
    EXPECT_TRUE(excellent);

    // Switched off by hand, so that the second round can't pass or fail on what the first one left
    // behind.
    level().gratzWords[2]->SetActive(false);
    level().Limit = 2;  // 1 after the release
    // The refill brought other colours, so the one-colour board is laid again for the same chain.
    // With 2 - 1 = 1 move left, the word stays off.
    LayPieces(game, pieces);
    DrawChain(game, fourteen);
    ASSERT_TRUE(Settle(game));
    EXPECT_FALSE(level().gratzWords[2]->activeSelf());
}

TEST_F(Falling, TheSameSeedGivesTheSameGame) {
    auto play = [](uint64_t seed) {
        GameWorld g(seed);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a lambda that
        // returns a vector can't compile.
        EXPECT_TRUE(BuildPlayingBoard(g, PlainLevel(7, 7, 4, 30)));
        g.level().GenerateNewItems(false);
        g.world.Step();
        std::vector<std::string> trace = ReadPieces(g);
        for (int move = 0; move < 4; ++move) {
            const std::vector<CellPos> chain = FindChain(g, 3);
            if (chain.empty()) break;
            DrawChain(g, chain);
            EXPECT_TRUE(Settle(g));
            for (const std::string& row : ReadPieces(g)) trace.push_back(row);
        }
        return trace;
    };
    const auto a = play(7);
    // Seven rows at the start and seven after each of four moves make 35. The size also proves
    // that the loop didn't break off early, which would leave less to compare.
    EXPECT_EQ(a.size(), 7u * 5);
    EXPECT_EQ(a, play(7));
    EXPECT_NE(a, play(8));
}

TEST_F(Falling, NothingWaitsForFallingPiecesBeforeTheWin) {
    Board({"10 10", "10 10"}, {"0 1", "2 3"});
    // Raised by hand and never lowered, so the later true comes from the game status and not from
    // the piece having landed.
    PieceAt(game, 0, 0)->falling = true;
    EXPECT_FALSE(level().IsAllItemsFallDown());
    level().GameStatus = GameState::PreWinAnimations;
    EXPECT_TRUE(level().IsAllItemsFallDown());
}

}  // namespace
}  // namespace bloom::test
