// Building the board: cells and their pictures, layers, the outline, the slide-in and the
// camera zoom.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui.h"
#include "match/item.h"
#include "support/game_fixture.h"

namespace bloom {
namespace {

using test::GameFixture;
using test::GameWorld;

// These tests generate level text, build it and inspect the resulting objects: cell pictures,
// obstacle layers, outline sprites and the board's slide-in. Board puts the header lines in front
// of a grid of two-digit cell tokens, with extra header lines between them, and Plain fills such a
// grid with ordinary cells. Several tests build one board after another in the same world and step
// it in between. The camera tests need no board: they create a world with a given screen size and
// read the camera and the canvas scaler after calling the controller.
std::string Board(int cols, int rows, const std::string& grid, const std::string& extra = "") {
    return "MODE 0\nSIZE " + std::to_string(cols) + "/" + std::to_string(rows) +
           "\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\n" + extra + grid;
}

// Tokens are separated by single spaces and each row ends in a newline, so Plain(3, 2) gives two
// rows of "10 10 10".
std::string Plain(int cols, int rows) {
    std::string grid;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) grid += c ? " 10" : "10";
        grid += "\n";
    }
    return Board(cols, rows, grid);
}

// The reference points into the cell's sprite renderer, so it must not be kept once the board is
// rebuilt.
const std::string& Picture(const Square& s) {
    return s.sprite()->sprite;
}

// --- cells ---------------------------------------------------------------------------

TEST_F(GameFixture, ChessPatternOnOddAndEvenWidths) {
    // Odd and even widths are both needed because the pattern starts at the right. With 7 columns
    // the top-left cell is six steps away and light; with 8 it is seven steps away and dark. A
    // pattern started at the left would fail on the even widths.
    for (int cols : {7, 8, 5, 6}) {
        SCOPED_TRACE(cols);
        ASSERT_TRUE(game.BuildBoard(Plain(cols, 3)));
        EXPECT_EQ(Picture(game.Cell(cols - 1, 0)), "cell_light") << "top-right: template";
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < cols; ++col) {
                // Counted from the top-right cell, the pictures alternate both ways.
                const bool alternate = (cols - 1 - col + row) % 2 == 1;
                EXPECT_EQ(Picture(game.Cell(col, row)), alternate ? "cell_dark" : "cell_light")
                    << col << "," << row;
            }
        }
        game.world.Step();
    }
}

TEST_F(GameFixture, CellsArePlacedOnTheGridUnderTheBoardRoot) {
    ASSERT_TRUE(game.BuildBoard(Plain(3, 2)));
    Square& cell = game.Cell(2, 1);
    EXPECT_EQ(cell.gameObject().parent(), level().GameField.get());
    // Cells are 1.2 apart in the board's own units and rows run downwards, so column 2 of row 1
    // lies at (2.4, -1.2).
    EXPECT_FLOAT_EQ(cell.transform().localPosition.x, 2.4f);
    EXPECT_FLOAT_EQ(cell.transform().localPosition.y, -1.2f);
    EXPECT_EQ(cell.gameObject().layer, engine::Layers::Default);
    EXPECT_NE(cell.GetComponent<engine::BoxCollider2D>(), nullptr);
}

TEST_F(GameFixture, HoleHasNoPictureAndNoLayers) {
    // A first digit of 0 makes a hole whatever the second digit is, so the 3 and the 5 build no
    // obstacle.
    ASSERT_TRUE(game.BuildBoard(Board(3, 1, "03 05\n")));
    Square& hole = game.Cell(0, 0);
    EXPECT_EQ(hole.type, SquareTypes::NONE);
    EXPECT_FALSE(hole.sprite()->enabled());
    EXPECT_TRUE(hole.block.empty());
}

// The three lists run in parallel, one entry per layer from the lowest up. Only the length of
// layers is checked against the cell, so pictures and orders must be just as long.
struct LayerCase {
    const char* token;
    SquareTypes type;
    std::vector<SquareTypes> layers;
    std::vector<std::string> pictures;
    std::vector<int> orders;
};

TEST_F(GameFixture, LayersOfEveryCellToken) {
    using T = SquareTypes;
    // The first digit gives the block layers and the second the obstacle on top, and the cell
    // takes the type of its topmost layer. For "63", the 6 builds two blocks and the 3 adds a
    // cage, so there are three layers and the type is WIREBLOCK.
    const LayerCase cases[] = {
        {"10", T::EMPTY, {}, {}, {}},
        {"20", T::BLOCK, {T::BLOCK}, {"block_1"}, {1}},
        {"60", T::BLOCK, {T::BLOCK, T::BLOCK}, {"block_1", "block_2"}, {1, 1}},
        {"13", T::WIREBLOCK, {T::WIREBLOCK}, {"cage"}, {3}},
        {"23", T::WIREBLOCK, {T::BLOCK, T::WIREBLOCK}, {"block_1", "cage"}, {1, 3}},
        {"14", T::SOLIDBLOCK, {T::SOLIDBLOCK}, {"solid_1"}, {3}},
        {"15", T::SOLIDBLOCK, {T::SOLIDBLOCK, T::SOLIDBLOCK}, {"solid_1", "solid_2"}, {3, 4}},
        {"17", T::UNDESTROYABLE, {T::UNDESTROYABLE}, {"undestroyable"}, {3}},
        {"18", T::THRIVING, {T::THRIVING}, {"thriving"}, {3}},
        {"63",
         T::WIREBLOCK,
         {T::BLOCK, T::BLOCK, T::WIREBLOCK},
         {"block_1", "block_2", "cage"},
         {1, 1, 3}},
        {"33", T::EMPTY, {}, {}, {}},  // block digit 3 is a plain cell; its obstacle is ignored
        {"90", T::EMPTY, {}, {}, {}},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.token);
        // The CAGE line goes into every case, but its value is checked only on cells that end up
        // as a cage.
        ASSERT_TRUE(game.BuildBoard(Board(2, 1, std::string(c.token) + "\n", "CAGE 4\n")));
        Square& cell = game.Cell(0, 0);
        EXPECT_EQ(cell.type, c.type);
        // A wrong count must end the test here, since the loop below indexes the cell's layers by
        // the expected count.
        ASSERT_EQ(cell.block.size(), c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) {
            Square& layer = *cell.block[i];
            EXPECT_EQ(layer.type, c.layers[i]);
            EXPECT_EQ(layer.sprite()->sprite, c.pictures[i]);
            EXPECT_EQ(layer.sprite()->sortingOrder, c.orders[i]);
            EXPECT_EQ(layer.gameObject().parent(), &cell.gameObject());
            // Depth depends only on whether the layer is a block. The two solid layers of "15"
            // therefore share -0.5 and are told apart by their sorting orders 3 and 4.
            const float depth = c.layers[i] == T::BLOCK ? -0.01f : -0.5f;
            EXPECT_FLOAT_EQ(layer.transform().localPosition.z, depth);
        }
        if (c.type == T::WIREBLOCK) {
            EXPECT_EQ(cell.cageHP, 4);
        }
        game.world.Step();
    }
}

TEST_F(GameFixture, ThrivingObstacleTakesTheCellsPiece) {
    ASSERT_TRUE(game.BuildBoard(Plain(2, 1)));
    Square& cell = game.Cell(0, 0);
    engine::GameObject& obj = game.world.CreateObject("Piece", level().GameField.get());
    Item& piece = obj.AddComponent<Item>();
    piece.Preset(1, ItemsTypes::NONE);
    piece.square = &cell;
    cell.item = &piece;
    // The Ref becomes empty once the object is destroyed, so it can still be asked after the step,
    // when a plain pointer would dangle.
    engine::Ref<engine::GameObject> pieceRef = &obj;

    level().CreateObstacles(0, 0, cell.gameObject(), SquareTypes::THRIVING);
    EXPECT_EQ(cell.type, SquareTypes::THRIVING);
    ASSERT_EQ(cell.block.size(), 1u);
    EXPECT_EQ(cell.block[0]->type, SquareTypes::THRIVING);
    // The cell lets go of its piece during the call itself, while the destroyed object is looked
    // for only after a step.
    EXPECT_FALSE(cell.item);
    game.world.Step();
    EXPECT_FALSE(pieceRef);
    // Built on a cell whatever its file digit says.
    EXPECT_EQ(level().FileSquare(0, 0).obstacle, SquareTypes::NONE);
}

// --- outline -------------------------------------------------------------------------

struct Piece {
    std::string sprite;
    float rotation;
    float x, y;
    bool operator==(const Piece& o) const {
        // Positions are computed in single precision, hence the tolerance. Rotations are compared
        // as plain numbers, so -90 and 270 count as different although they look alike; expected
        // values must use the form the builder writes.
        auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
        return sprite == o.sprite && near(rotation, o.rotation) && near(x, o.x) && near(y, o.y);
    }
};

// With this operator in the type's own namespace, a failed comparison prints readable pieces
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << p.sprite << " rot " << p.rotation << " at (" << p.x << ", " << p.y << ")";
}

// Collects the outline pieces directly under a cell in child order, so the expected lists depend
// on the order in which the pieces were made. Obstacle layers are children too and are left out by
// name. Scale and sorting order are the same for every piece and are checked here once for all
// tests.
std::vector<Piece> OutlineOf(const Square& cell) {
    std::vector<Piece> out;
    for (const auto& child : cell.gameObject().children()) {
        if (child->name != "outline") continue;
        const engine::Transform& t = child->transform();
        EXPECT_EQ(t.localScale, (engine::Vec3{2, 2, 2}));
        EXPECT_EQ(child->GetComponent<engine::SpriteRenderer>()->sortingOrder, 1);
        out.push_back({child->GetComponent<engine::SpriteRenderer>()->sprite, t.localRotation,
                       t.localPosition.x, t.localPosition.y});
    }
    return out;
}

const char* const kEdge = "outline_edge";
const char* const kInner = "outline_inner";
const char* const kOuter = "outline_outer";

TEST_F(GameFixture, FullBoardOutline) {
    ASSERT_TRUE(game.BuildBoard(Plain(4, 3)));
    // A straight edge lies 0.83 from the cell's centre towards the side without a neighbour, and
    // its rotation names that side: 0 left, 90 below, 180 right and 270 above.
    EXPECT_EQ(OutlineOf(game.Cell(1, 0)), (std::vector<Piece>{{kEdge, 270, 0, 0.83f}}));
    EXPECT_EQ(OutlineOf(game.Cell(0, 1)), (std::vector<Piece>{{kEdge, 0, -0.83f, 0}}));
    EXPECT_EQ(OutlineOf(game.Cell(2, 2)), (std::vector<Piece>{{kEdge, 90, 0, -0.83f}}));
    EXPECT_EQ(OutlineOf(game.Cell(3, 1)), (std::vector<Piece>{{kEdge, 180, 0.83f, 0}}));
    // Corners are visited twice, so each gets its outer corner twice.
    const Piece topLeft{kOuter, 180, -0.01f, 0.01f};
    const Piece topRight{kOuter, 90, 0.01f, 0.01f};
    const Piece bottomLeft{kOuter, -90, -0.01f, -0.01f};
    const Piece bottomRight{kOuter, 0, 0.01f, -0.01f};
    EXPECT_EQ(OutlineOf(game.Cell(0, 0)), (std::vector<Piece>{topLeft, topLeft}));
    EXPECT_EQ(OutlineOf(game.Cell(3, 0)), (std::vector<Piece>{topRight, topRight}));
    EXPECT_EQ(OutlineOf(game.Cell(0, 2)), (std::vector<Piece>{bottomLeft, bottomLeft}));
    EXPECT_EQ(OutlineOf(game.Cell(3, 2)), (std::vector<Piece>{bottomRight, bottomRight}));
    // Cells with real neighbours on all sides get no outline at all.
    EXPECT_TRUE(OutlineOf(game.Cell(1, 1)).empty());
    EXPECT_TRUE(OutlineOf(game.Cell(2, 1)).empty());
}

TEST_F(GameFixture, HoleOutlines) {
    struct Case {
        const char* grid;
        std::vector<Piece> centre;
        const char* what;
    };
    // The pieces belong to the hole in the middle and depend on which of its four neighbours are
    // real. In the third grid the left and upper neighbours are real and the right and lower ones
    // are holes, which gives a single inner corner. Straight edges of a hole lie at 0.79, not at
    // the 0.83 used for real cells.
    const Case cases[] = {
        {"10 10 10\n10 00 10\n10 10 10\n",
         {{kInner, 0, 0, 0}, {kInner, 180, 0, 0}, {kInner, 270, 0, 0}, {kInner, 90, 0, 0}},
         "all four neighbours real: four inner corners"},
        {"10 00 10\n10 00 10\n10 00 10\n",
         {{kEdge, 0, -0.79f, 0}, {kEdge, 0, 0.79f, 0}},
         "real only left and right: two straight edges"},
        {"10 10 10\n10 00 00\n10 00 00\n",
         {{kInner, 0, 0, 0}},
         "real left and above: one inner corner"},
        {"10 10 10\n00 00 00\n10 10 10\n",
         {{kEdge, 90, 0, 0.79f}, {kEdge, 90, 0, -0.79f}},
         "real only above and below"},
        {"00 00 00\n00 00 00\n00 00 00\n", {}, "nothing real around"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fourth, plain column keeps the all-holes board a loadable level.
        ASSERT_TRUE(game.BuildBoard(Board(4, 3, c.grid)));
        EXPECT_EQ(OutlineOf(game.Cell(1, 1)), c.centre);
        game.world.Step();
    }
}

TEST_F(GameFixture, RealCellJuttingIntoHolesGetsOuterCorners) {
    ASSERT_TRUE(game.BuildBoard(Board(5, 5,
                                      "10 10 10 10 10\n"
                                      "10 00 00 10 10\n"
                                      "10 00 10 10 10\n"
                                      "10 10 10 10 10\n"
                                      "10 10 10 10 10\n")));
    // The cell has holes to its left, above it and diagonally between them, so it gets the same
    // corner as the board's top left. Here it appears once and is shifted by 0.015 instead of
    // 0.01.
    EXPECT_EQ(OutlineOf(game.Cell(2, 2)), (std::vector<Piece>{{kOuter, 180, -0.015f, 0.015f}}));
    EXPECT_TRUE(OutlineOf(game.Cell(3, 3)).empty());
}

TEST_F(GameFixture, EdgeHoleLooksAtItsClampedSelf) {
    // A hole on the left edge: its clamped left neighbour is itself, a hole.
    ASSERT_TRUE(game.BuildBoard(Board(2, 3, "00 10\n00 10\n00 10\n")));
    // The cells above and below are holes as well, so only the real cell on the right produces an
    // edge.
    EXPECT_EQ(OutlineOf(game.Cell(0, 1)), (std::vector<Piece>{{kEdge, 0, 0.79f, 0}}));
}

// --- slide-in ------------------------------------------------------------------------

TEST_F(GameFixture, BoardSlidesInFromTheRightAndStartsTheBoosts) {
    ASSERT_TRUE(game.BuildBoard(Plain(7, 9)));
    engine::Transform& field = level().GameField->transform();
    // For 7 columns this is -5.6 + 0.8 = -4.8, half of the six gaps of 1.6 between the outer
    // cells, so the board ends up centred. For 9 rows y is about 5.78. The slide starts 15 units
    // further right, at 10.2.
    const float x = -7 * 1.6f * 0.5f + 0.8f;
    const float y = 9 / 1.4f - 0.65f;
    EXPECT_FLOAT_EQ(field.localPosition.x, x + 15);
    EXPECT_FLOAT_EQ(field.localPosition.y, y);
    // The three steps add up: at 0.7 s the board is about 0.2 past its place, at 0.85 s it rests
    // there with the state still Map, and by 1.05 s the state has moved on. Changing the slide's
    // timing means changing these steps too.
    game.world.StepSeconds(0.7f);
    EXPECT_NEAR(field.localPosition.x, x - 0.2f, 0.05f) << "overshoots";
    game.world.StepSeconds(0.15f);
    EXPECT_NEAR(field.localPosition.x, x, 1e-3f);
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    game.world.StepSeconds(0.2f);
    // The end event moves the level on; with no pre-game boost play starts at once.
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
}

TEST_F(GameFixture, SettledBoardIsCentredOnTheCamera) {
    for (int cols : {5, 6, 7, 8}) {
        SCOPED_TRACE(cols);
        ASSERT_TRUE(game.BuildBoard(Plain(cols, 9)));
        // One second is enough for the slide, which the previous test finds at rest after 0.85 s.
        game.world.StepSeconds(1.0f);
        const float left = game.Cell(0, 0).transform().position().x;
        const float right = game.Cell(cols - 1, 0).transform().position().x;
        EXPECT_NEAR(left + right, 0, 1e-3f);
        // In world units the cells are 1.6 apart against 1.2 in the board's own units, so the
        // board is drawn at a scale of 4/3.
        EXPECT_NEAR(right - left, 1.6f * static_cast<float>(cols - 1), 1e-3f);
    }
}

// --- camera --------------------------------------------------------------------------

TEST(AspectValue, SinglePrecisionTwoDecimals) {
    // The value is height divided by width, rounded to two decimals: 1920 / 1080 = 1.777...
    // becomes 1.78. The comparison is exact, so the result must be the very float that the literal
    // gives.
    EXPECT_EQ(LevelManager::AspectValue(1080, 1920), 1.78f);
    EXPECT_EQ(LevelManager::AspectValue(1080, 2160), 2.0f);
    EXPECT_EQ(LevelManager::AspectValue(1536, 2048), 1.33f);
    // A width of zero gives 0 instead of a division by zero.
    EXPECT_EQ(LevelManager::AspectValue(0, 100), 0.0f);
}

// The tall flag says whether the canvas scaler's match is expected to change; in the cases below
// it goes with an aspect of 2.0 or more.
struct MapFit {
    int width, height;
    float size;
    bool tall;
};

class MapCameraFit : public ::testing::TestWithParam<MapFit> {};

TEST_P(MapCameraFit, SizeForTheAspect) {
    const MapFit f = GetParam();
    GameWorld game(1, f.width, f.height);
    LevelManager& lm = game.level();
    // 0.25 differs from the 0.6 set for tall screens, so an untouched value can be told from a
    // written one.
    lm.cScaler->matchWidthOrHeight = 0.25f;
    lm.MapCameras();
    EXPECT_FLOAT_EQ(lm.GetComponent<engine::Camera>()->orthographicSize, f.size);
    EXPECT_FLOAT_EQ(lm.cScaler->matchWidthOrHeight, f.tall ? 0.6f : 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MapCameraFit,
    ::testing::Values(MapFit{1536, 2048, 10.2f, false}, MapFit{640, 960, 11.2f, false},
                      MapFit{1200, 1920, 12.2f, false}, MapFit{1080, 1800, 12.5f, false},
                      MapFit{800, 1368, 13.2f, false}, MapFit{1080, 1912, 13.5f, false},
                      MapFit{1080, 1920, 13.5f, false}, MapFit{1080, 2009, 14.15f, false},
                      MapFit{1080, 2128, 15.1f, false}, MapFit{1080, 2160, 15.3f, true},
                      MapFit{1080, 2280, 16.0f, true}, MapFit{1080, 2340, 15.4f, true},
                      MapFit{1000, 1000, 11.0f, false}, MapFit{1000, 2300, 15.7f, true},
                      MapFit{1080, 2000, 11.0f, false}));

struct PlayFit {
    int cols, rows, width, height;
    float size;
};

class PlayCameraFit : public ::testing::TestWithParam<PlayFit> {};

TEST_P(PlayCameraFit, SizeForTheBoard) {
    const PlayFit f = GetParam();
    GameWorld game(1, f.width, f.height);
    LevelManager& lm = game.level();
    // The map size is set first because GamePlayCamera leaves it in place for some boards; without
    // this call those cases would read whatever size the camera had before.
    lm.MapCameras();
    lm.GamePlayCamera(f.cols, f.rows);
    EXPECT_FLOAT_EQ(lm.GetComponent<engine::Camera>()->orthographicSize, f.size);
}

// Both board and screen count: with 5 columns, going from 7 to 8 rows raises the size from 10 to
// 11, and a 7x9 board goes from 11 to 12.4 when the aspect rises from 1.78 to 2.0.
INSTANTIATE_TEST_SUITE_P(
    Boards, PlayCameraFit,
    ::testing::Values(PlayFit{5, 7, 1080, 1920, 10}, PlayFit{5, 8, 1080, 1920, 11},
                      PlayFit{3, 9, 1080, 1920, 11}, PlayFit{6, 9, 1080, 1920, 11},
                      PlayFit{7, 9, 1080, 1920, 11}, PlayFit{7, 9, 1080, 2160, 12.4f},
                      // Wider boards keep the map's zoom.
                      PlayFit{9, 9, 1080, 1920, 13.5f}, PlayFit{8, 9, 1080, 2160, 15.3f}));

TEST(PlayCamera, TallScreenSetsTheScalerMatch) {
    GameWorld game(1, 1080, 2160);
    LevelManager& lm = game.level();
    // The match is cleared and MapCameras is not called, so the 0.6 can only come from
    // GamePlayCamera, even for a board 9 columns wide.
    lm.cScaler->matchWidthOrHeight = 0;
    lm.GamePlayCamera(9, 9);
    EXPECT_FLOAT_EQ(lm.cScaler->matchWidthOrHeight, 0.6f);
}

}  // namespace
}  // namespace bloom
