// The line preview while a chain with striped pieces is drawn.
#include <gtest/gtest.h>

#include "match/highlight_manager.h"
#include "match/item.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

// Draws chains with striped pieces on a 5 x 5 board and reads back which cells are highlighted.
// Lit turns the flags into a picture of the board, top row first, so an expected preview can be
// written as it looks. The finger stays down while the preview is checked, because Release
// switches it off.
class LinePreview : public GameFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(BuildPlayingBoard(game, PlainLevel(5, 5, 5, 20))); }
    // "x" for a highlighted cell, "." otherwise, one string per row.
    std::vector<std::string> Lit() {
        std::vector<std::string> out;
        for (int row = 0; row < 5; ++row) {
            std::string line;
            for (int col = 0; col < 5; ++col) line += game.Cell(col, row).hightlighted ? 'x' : '.';
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(LinePreview, OneStripedPieceLightsItsLineThroughTheLastPiece) {
    LayPieces(game, {"h0 1 2 3 4", "0 2 3 4 1", "1 0 4 1 2", "2 3 1 2 3", "3 4 2 3 4"});
    DrawChain(game, {{0, 0}, {0, 1}}, false);
    // The striped piece stands in row 0, but the lit row is that of the last piece, (0,1). It
    // moves along with each piece added.
    EXPECT_EQ(Lit(), (std::vector<std::string>{".....", "xxxxx", ".....", ".....", "....."}));
    DragTo(game, {1, 2});
    EXPECT_EQ(Lit(), (std::vector<std::string>{".....", ".....", "xxxxx", ".....", "....."}));
    DragTo(game, {0, 1});  // back: the line follows the hovered piece
    EXPECT_EQ(Lit(), (std::vector<std::string>{".....", "xxxxx", ".....", ".....", "....."}));
    Release(game);
    // After dragging back the chain has two pieces, so this release makes no move; the preview and
    // its list of extra pieces still have to be cleared.
    EXPECT_EQ(Lit(), (std::vector<std::string>{".....", ".....", ".....", ".....", "....."}));
    EXPECT_TRUE(HighlightManager::extraItems.empty());
}

TEST_F(LinePreview, SwitchingOffLeavesEveryCellWhite) {
    LayPieces(game, {"h0 1 2 3 4", "0 2 3 4 1", "1 0 4 1 2", "2 3 1 2 3", "3 4 2 3 4"});
    // (3,3) lies outside the lit row, so its turning white shows that drawing a preview resets the
    // colour of unlit cells too.
    game.Cell(3, 3).sprite()->color = engine::Color{0.2f, 0.2f, 0.2f, 1};  // before any preview
    DrawChain(game, {{0, 0}, {0, 1}}, false);
    EXPECT_EQ(game.Cell(3, 3).sprite()->color, engine::Color::White());
    // Waits until the pulse is visibly off white, 0.4 in red, so that the check after Release
    // can't pass on cells that were white anyway.
    game.world.StepSeconds(0.35f);  // the lit row's pulse is dimmed now
    EXPECT_FLOAT_EQ(game.Cell(2, 1).sprite()->color.r, 0.4f);
    Release(game);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
            EXPECT_FALSE(game.Cell(col, row).hightlighted);
            EXPECT_EQ(game.Cell(col, row).sprite()->color, engine::Color::White());
        }
}

TEST_F(LinePreview, TwoStripedPiecesLightACross) {
    LayPieces(game, {"h0 v0 2 3 4", "1 2 0 4 1", "1 3 4 1 2", "2 3 v1 2 3", "3 4 2 3 4"});
    // Two striped pieces in the chain light both directions through the last piece, whatever their
    // own directions are.
    DrawChain(game, {{0, 0}, {1, 0}, {2, 1}}, false);
    // Row 1 and column 2 through (2,1); the vertical piece on column 2 adds the same column.
    EXPECT_EQ(Lit(), (std::vector<std::string>{"..x..", "xxxxx", "..x..", "..x..", "..x.."}));
}

TEST_F(LinePreview, AStripedPieceOnThePreviewedLineAddsItsOwnLine) {
    LayPieces(game, {"h0 1 2 3 4", "1 0 2 3 4", "1 3 0 v1 2", "2 3 1 2 3", "3 4 2 3 4"});
    // The last piece (2,2) lights row 2. The vertical piece at (3,2) has another colour and isn't
    // in the chain, but it lies on that row and so adds column 3.
    DrawChain(game, {{0, 0}, {1, 1}, {2, 2}}, false);
    EXPECT_EQ(Lit(), (std::vector<std::string>{"...x.", "...x.", "xxxxx", "...x.", "...x."}));
}

}  // namespace
}  // namespace bloom::test
