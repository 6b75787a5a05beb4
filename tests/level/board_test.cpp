// Board queries of the level controller and reading level files into it.

#include <string>

#include <gtest/gtest.h>

#include "match/item.h"
#include "support/game_fixture.h"

namespace bloom {
namespace {

using test::GameFixture;

// These tests build small boards from level text and check the controller's cell lookups, piece
// lists and level loading against them. The queries differ mainly at the edges and at gaps: some
// return null, some clamp to the nearest cell, some keep an empty entry and some skip it. Where
// pieces matter, PutPiece places them by hand, so their positions are known. The loading tests go
// through the store's OpenLevel key or hand the text over directly. The shared 3x3 board has holes
// in the centre and in both bottom corners.
const char* const k3x3 =
    "MODE 0\nSIZE 3/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\n"
    "10 10 10\n10 00 10\n00 10 00\n";

// Places a piece without going through the game's own generation. An earlier piece on the cell
// would merely lose its link, so use it on empty cells. The world owns the piece.
Item& PutPiece(engine::World& world, Square& cell, ItemsTypes kind = ItemsTypes::NONE) {
    engine::GameObject& obj = world.CreateObject("Piece", cell.gameObject().parent());
    obj.tag = "Item";
    Item& item = obj.AddComponent<Item>();
    item.Preset(0, kind);
    // Piece and cell point at each other, and both links must be set: the board queries start from
    // cells, while the piece needs its own way back.
    item.square = &cell;
    cell.item = &item;
    return item;
}

TEST_F(GameFixture, GetSquareOutsideTheBoard) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    EXPECT_EQ(level().GetSquare(-1, 0), nullptr);
    EXPECT_EQ(level().GetSquare(3, 0), nullptr);
    EXPECT_EQ(level().GetSquare(0, 3), nullptr);
    EXPECT_EQ(level().GetSquare(-1, 0, true), &game.Cell(0, 0));
    // Column and row are clamped separately: 5 becomes 2 and -4 becomes 0, which gives the
    // top-right cell.
    EXPECT_EQ(level().GetSquare(5, -4, true), &game.Cell(2, 0));
    EXPECT_EQ(level().GetSquare(1, 9, true), &game.Cell(1, 2));
}

TEST_F(GameFixture, CellTableHoldsEveryCellInRowOrder) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    const std::vector<Square*> all = level().GetSquares();
    ASSERT_EQ(all.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(all[static_cast<size_t>(i)], nullptr);
        // The index is row * 3 + column, so entry 5 is column 2 of row 1.
        EXPECT_EQ(all[static_cast<size_t>(i)]->col, i % 3);
        EXPECT_EQ(all[static_cast<size_t>(i)]->row, i / 3);
    }
    EXPECT_EQ(all[4]->type, SquareTypes::NONE) << "holes are cells too";
}

TEST_F(GameFixture, RowsAndColumnsAreClamped) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    // The first and last cells of this row are holes, and they stay in the list.
    const std::vector<Square*> row{&game.Cell(0, 2), &game.Cell(1, 2), &game.Cell(2, 2)};
    EXPECT_EQ(level().GetRowSquare(2), row);
    EXPECT_EQ(level().GetRowSquare(7), row);
    const std::vector<Square*> col{&game.Cell(0, 0), &game.Cell(0, 1), &game.Cell(0, 2)};
    EXPECT_EQ(level().GetColumnSquare(-3), col);
}

TEST_F(GameFixture, PieceListsKeepEmptyEntries) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    Item& a = PutPiece(game.world, game.Cell(0, 0));
    Item& b = PutPiece(game.world, game.Cell(2, 0));
    Item& c = PutPiece(game.world, game.Cell(2, 1));
    // Row and column lists hold a null for each empty cell, so the index still tells the position.
    // GetItems drops the empty cells and keeps row order.
    EXPECT_EQ(level().GetRow(0), (std::vector<Item*>{&a, nullptr, &b}));
    EXPECT_EQ(level().GetColumn(2), (std::vector<Item*>{&b, &c, nullptr}));
    EXPECT_EQ(level().GetItems(), (std::vector<Item*>{&a, &b, &c}));
}

TEST_F(GameFixture, AroundTheCornerGivesNineClampedCells) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    Square& corner = game.Cell(0, 0);
    const std::vector<Square*> around = level().GetSquaresAround(corner);
    ASSERT_EQ(around.size(), 9u);
    // Around (0, 0) the offsets -1 and 0 both clamp to 0 on each axis, so two columns times two
    // rows name the corner four times.
    EXPECT_EQ(std::count(around.begin(), around.end(), &corner), 4);
    const std::vector<Square*> expected{&corner,          &corner,          &game.Cell(1, 0),
                                        &corner,          &corner,          &game.Cell(1, 0),
                                        &game.Cell(0, 1), &game.Cell(0, 1), &game.Cell(1, 1)};
    EXPECT_EQ(around, expected);

    Item& piece = PutPiece(game.world, game.Cell(1, 1));
    const std::vector<Item*> items = level().GetItemsAround(corner);
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(std::count(items.begin(), items.end(), nullptr), 8);
    // The last of the nine entries is the offset of one right and one down, which is the centre
    // cell.
    EXPECT_EQ(items[8], &piece);
}

TEST_F(GameFixture, BottomRowSkipsHoles) {
    ASSERT_TRUE(
        game.BuildBoard("MODE 0\nSIZE 4/3\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\n"
                        "10 10 00 10\n10 00 00 14\n00 00 00 10\n"));
    // Each column gives its lowest real cell: row 1, row 0 and row 2 for columns 0, 1 and 3.
    // Column 2 is all holes and gives no entry, so the index in the result is not a column number.
    const std::vector<Square*> expected{&game.Cell(0, 1), &game.Cell(1, 0), &game.Cell(3, 2)};
    EXPECT_EQ(level().GetBottomRow(), expected);
}

TEST_F(GameFixture, ExtraItemsAreTheSpecialPiecesTaggedItem) {
    ASSERT_TRUE(game.BuildBoard(k3x3));
    PutPiece(game.world, game.Cell(0, 0));
    Item& striped = PutPiece(game.world, game.Cell(1, 0), ItemsTypes::VERTICAL_STRIPPED);
    Item& bomb = PutPiece(game.world, game.Cell(2, 0), ItemsTypes::BOMB);
    const std::vector<Item*> extra = level().GetAllExtraItems();
    EXPECT_EQ(extra, (std::vector<Item*>{&striped, &bomb}));
    EXPECT_TRUE(game.Cell(1, 0).IsExtraItem());
    EXPECT_FALSE(game.Cell(0, 0).IsExtraItem());
    // This cell is a hole without a piece, so the query must cope with an empty item link.
    EXPECT_FALSE(game.Cell(1, 1).IsExtraItem());
}

// --- reading level files ---------------------------------------------------------------

TEST_F(GameFixture, LoadLevelReadsTheOpenLevel) {
    game.SetLevelText(4, k3x3);
    game.world.store().SetInt("OpenLevel", 4);
    ASSERT_TRUE(level().LoadLevel());
    EXPECT_EQ(level().currentLevel, 4);
    EXPECT_EQ(level().maxCols, 3);
    EXPECT_EQ(level().squaresArray.size(), 9u) << "the size line recreates the cell table";
    EXPECT_FALSE(level().loadError);
}

TEST_F(GameFixture, NoOpenLevelMeansLevelOne) {
    game.SetLevelText(1, k3x3);
    ASSERT_TRUE(level().LoadLevel());
    EXPECT_EQ(level().currentLevel, 1);
}

TEST_F(GameFixture, ShippedLevelsAreFound) {
    game.world.store().SetInt("OpenLevel", 3);
    ASSERT_TRUE(level().LoadLevel()) << (level().loadError ? level().loadError->reason : "");
    EXPECT_EQ(level().target, Target::BLOCKS);
}

TEST_F(GameFixture, FailedLoadKeepsTheErrorAndTheData) {
    // A good board is loaded first, so that the failed loads below have something to preserve.
    ASSERT_TRUE(level().ProcessGameDataFromString(k3x3));
    game.world.store().SetInt("OpenLevel", 999);
    EXPECT_FALSE(level().LoadLevel());
    ASSERT_TRUE(level().loadError);
    EXPECT_EQ(level().loadError->line, 0);

    game.SetLevelText(5, "MODE 0\nSIZE 2/2\nLIMIT 0/x\n10 10\n");
    game.world.store().SetInt("OpenLevel", 5);
    EXPECT_FALSE(level().LoadLevel());
    ASSERT_TRUE(level().loadError);
    EXPECT_EQ(level().loadError->line, 3);
    // The bad file's SIZE 2/2 comes before the faulty line, yet the width stays 3: nothing read
    // before an error is applied.
    EXPECT_EQ(level().maxCols, 3) << "a bad file changes nothing";
    EXPECT_EQ(level().squaresArray.size(), 9u);
}

TEST_F(GameFixture, CollectLevelsUseTheProfileCatalogue) {
    ASSERT_TRUE(level().ProcessGameDataFromString(
        "MODE 1\nSIZE 2/2\nLIMIT 0/20\nCOLLECT COUNT 2/3\nCOLLECT ITEMS 1/0\n10 10\n10 10\n"));
    ASSERT_EQ(level().ingrTarget.size(), 2u);
    // The numbers in COLLECT ITEMS pick the sprites, and the targets keep the file's order, so 1/0
    // puts ingredient_1 first.
    EXPECT_EQ(level().ingrTarget[0].sprite, "ingredient_1");
    EXPECT_EQ(level().ingrTarget[1].sprite, "ingredient_0");
}

}  // namespace
}  // namespace bloom
