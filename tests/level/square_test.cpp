// The cell: what each kind allows, hits on every kind of layer, cage damage and falling
// across holes.

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "match/item.h"
#include "support/game_fixture.h"

namespace bloom {
namespace {

using test::GameFixture;

// Builds a level text for BuildBoard. `extra` takes keyword lines such as CAGE and has to end in a
// line break, or the first grid row would run into it. `grid` has one line for each row; cells
// that a line leaves out become plain, so "14\n" on two columns gives a solid cell and a plain
// one.
std::string Board(int cols, int rows, const std::string& grid, const std::string& extra = "") {
    return "MODE 0\nSIZE " + std::to_string(cols) + "/" + std::to_string(rows) +
           "\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\n" + extra + grid;
}

// --- predicates ----------------------------------------------------------------------

struct KindRow {
    SquareTypes type;
    bool goInto, goOut, fallInto, destroyable, roof;
};

// Going in, going out and falling in are separate questions. A hole lets a piece out but not in. A
// cage counts as enterable, yet nothing falls into it or leaves it, and it also acts as a roof for
// the cells below.
constexpr KindRow kKinds[] = {
    {SquareTypes::NONE, false, true, false, false, false},
    {SquareTypes::EMPTY, true, true, true, false, false},
    {SquareTypes::BLOCK, true, true, true, false, false},
    {SquareTypes::WIREBLOCK, true, false, false, false, true},
    {SquareTypes::SOLIDBLOCK, false, true, false, true, true},
    {SquareTypes::DOUBLESOLIDBLOCK, true, true, true, false, false},
    {SquareTypes::DOUBLEBLOCK, true, true, true, false, false},
    {SquareTypes::UNDESTROYABLE, false, true, false, false, true},
    {SquareTypes::THRIVING, false, true, false, true, true},
};

class KindTable : public GameFixture, public ::testing::WithParamInterface<KindRow> {};

TEST_P(KindTable, PredicatesFollowTheKind) {
    const KindRow k = GetParam();
    ASSERT_TRUE(game.BuildBoard(Board(1, 3, "10\n10\n10\n")));
    Square& top = game.Cell(0, 0);
    Square& below = game.Cell(0, 2);
    // The board is built plain and the kind is set afterwards, since a one-column board of holes
    // or blockers would have cells that take no piece. No layers are made this way, so the answers
    // depend on `type` alone.
    top.type = k.type;
    SCOPED_TRACE(ToString(k.type));
    EXPECT_EQ(top.IsNone(), k.type == SquareTypes::NONE);
    EXPECT_EQ(top.CanGoInto(), k.goInto);
    EXPECT_EQ(top.CanGoOut(), k.goOut);
    EXPECT_EQ(top.CanFallInto(), k.fallInto);
    EXPECT_EQ(top.IsHaveDestroybleObstacle(), k.destroyable);
    // A roof two rows up still shuts the bottom cell off from new pieces.
    EXPECT_EQ(below.IsHaveSolidAbove(), k.roof);
    // The cell itself is part of the search, so a roof kind answers true for its own cell.
    EXPECT_EQ(top.IsHaveSolidAbove(), k.roof);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, KindTable, ::testing::ValuesIn(kKinds));

TEST_F(GameFixture, SolidBelowIsNoRoof) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 2, "10\n14\n")));
    // The search goes upwards only: the solid cell below does not count for the top cell.
    EXPECT_FALSE(game.Cell(0, 0).IsHaveSolidAbove());
    EXPECT_TRUE(game.Cell(0, 1).IsHaveSolidAbove());
}

TEST_F(GameFixture, NeighboursStopAtEdgesUnlessClamped) {
    ASSERT_TRUE(game.BuildBoard(Board(2, 2, "10 10\n10 10\n")));
    Square& corner = game.Cell(0, 0);
    EXPECT_EQ(corner.GetNeighborLeft(), nullptr);
    EXPECT_EQ(corner.GetNeighborTop(), nullptr);
    // With the flag set, a neighbour beyond the edge is replaced by the cell itself, so the result
    // is not null here.
    EXPECT_EQ(corner.GetNeighborLeft(true), &corner);
    EXPECT_EQ(corner.GetNeighborRight(), &game.Cell(1, 0));
    EXPECT_EQ(corner.GetNeighborBottom(), &game.Cell(0, 1));
    // Below, above, left, right: only those that exist.
    const std::vector<Square*> expected{&game.Cell(0, 1), &game.Cell(1, 0)};
    EXPECT_EQ(corner.GetAllNeghbors(), expected);
}

// --- hits ----------------------------------------------------------------------------

TEST_F(GameFixture, TwoLayerBlockNeedsTwoHits) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "60\n")));
    Square& cell = game.Cell(0, 0);
    // A 60 starts with two layers and adds 2 to the goal. Each hit has to bring the kind, the
    // layer list and the goal count down together: 2 layers, then 1, then none with the kind
    // EMPTY.
    ASSERT_EQ(cell.block.size(), 2u);
    ASSERT_EQ(level().targetBlocks, 2);
    const int score = LevelManager::Score;

    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::BLOCK);
    EXPECT_EQ(cell.block.size(), 1u);
    EXPECT_EQ(level().targetBlocks, 1);
    EXPECT_EQ(LevelManager::Score, score + level().scoreForBlock);

    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::EMPTY);
    EXPECT_TRUE(cell.block.empty());
    EXPECT_EQ(level().targetBlocks, 0);

    cell.DestroyBlock();  // nothing left: no more goal or score
    EXPECT_EQ(level().targetBlocks, 0);
    EXPECT_EQ(LevelManager::Score, score + 2 * level().scoreForBlock);
}

TEST_F(GameFixture, BlockLayerIsHiddenAtOnceAndGoneLater) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "20\n")));
    Square& cell = game.Cell(0, 0);
    // The reference is taken before the hit because DestroyBlock drops the layer from `block` at
    // once, while the object lives on for a while. A Ref tests false when its object is gone,
    // which a plain pointer could not show.
    engine::Ref<Square> layer = cell.block.back();
    cell.DestroyBlock();
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->sprite()->enabled());
    EXPECT_EQ(layer->GetComponent<engine::Rigidbody2D>(), nullptr) << "blocks are not thrown";
    game.world.StepSeconds(1.4f);
    EXPECT_TRUE(layer);
    // Together with the step before, this makes 1.6 seconds, so the layer has to disappear between
    // 1.4 and 1.6 seconds after the hit.
    game.world.StepSeconds(0.2f);
    EXPECT_FALSE(layer);
}

TEST_F(GameFixture, SolidLayerIsThrownAndSounds) {
    // The second column is needed although the test does not look at it. A 14 takes no piece, and
    // the loader refuses a board on which no cell does.
    ASSERT_TRUE(game.BuildBoard(Board(2, 1, "14\n")));
    Square& cell = game.Cell(0, 0);
    engine::Ref<Square> layer = cell.block.back();
    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::EMPTY);
    ASSERT_TRUE(layer);
    auto* body = layer->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(layer->sprite()->sortingOrder, 4);
    ASSERT_FALSE(game.audio().played.empty());
    EXPECT_EQ(game.audio().played.back().clip, "block_destroy");
    // Some time has to pass before the speed is read. The layer must still be rising after it.
    game.world.StepSeconds(0.1f);
    EXPECT_GT(body->velocity.y, 0) << "thrown upwards";
}

TEST_F(GameFixture, ClearingAPieceCellHitsSolidAndThrivingNeighbours) {
    // A solid block to the left, a thriving block above, a two-layer solid block to the
    // right and a permanent blocker below the plain centre.
    ASSERT_TRUE(game.BuildBoard(Board(3, 3, "10 18 10\n14 10 15\n10 17 10\n")));
    Square& centre = game.Cell(1, 1);
    // The plain centre has no layer to lose, so the changes below come from the hit being passed
    // to the neighbours.
    centre.DestroyBlock();
    EXPECT_EQ(centre.type, SquareTypes::EMPTY);
    EXPECT_EQ(game.Cell(0, 1).type, SquareTypes::EMPTY);
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::EMPTY);
    EXPECT_EQ(game.Cell(2, 1).type, SquareTypes::SOLIDBLOCK);
    // One hit takes one layer: the 15 had two and is now an ordinary solid block.
    EXPECT_EQ(game.Cell(2, 1).block.size(), 1u);
    EXPECT_EQ(game.Cell(1, 2).type, SquareTypes::UNDESTROYABLE);
    // The two solid scores are for the 14 and for the upper layer of the 15. The permanent blocker
    // adds nothing.
    EXPECT_EQ(LevelManager::Score, level().scoreForSolidBlock * 2 + level().scoreForThrivingBlock);
}

TEST_F(GameFixture, SolidBlocksDoNotChainToEachOther) {
    ASSERT_TRUE(game.BuildBoard(Board(4, 1, "14 14 14\n")));
    // The cell hit here is a solid block itself, and its hit stays with it. If it were passed on
    // as from a plain cell, a hit could run through the whole row.
    game.Cell(1, 0).DestroyBlock();
    EXPECT_EQ(game.Cell(1, 0).type, SquareTypes::EMPTY);
    EXPECT_EQ(game.Cell(0, 0).type, SquareTypes::SOLIDBLOCK);
    EXPECT_EQ(game.Cell(2, 0).type, SquareTypes::SOLIDBLOCK);
}

TEST_F(GameFixture, PermanentBlockerSurvivesEveryHit) {
    ASSERT_TRUE(game.BuildBoard(Board(2, 1, "17 10\n")));
    for (int i = 0; i < 5; ++i) {
        game.Cell(0, 0).DestroyBlock();
        // The plain neighbour is hit as well, so the blocker is tried both directly and by the way
        // that clears solid blocks beside a cell.
        game.Cell(1, 0).DestroyBlock();
    }
    EXPECT_EQ(game.Cell(0, 0).type, SquareTypes::UNDESTROYABLE);
    EXPECT_EQ(game.Cell(0, 0).block.size(), 1u);
    EXPECT_EQ(LevelManager::Score, 0);
}

TEST_F(GameFixture, ThrivingBlockExplodesInsteadOfFlying) {
    ASSERT_TRUE(game.BuildBoard(Board(2, 1, "18\n")));
    Square& cell = game.Cell(0, 0);
    engine::Ref<Square> layer = cell.block.back();
    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::EMPTY);
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->sprite()->enabled());
    EXPECT_EQ(layer->GetComponent<engine::Rigidbody2D>(), nullptr);
    EXPECT_NE(game.world.Find("ThrivingExplosion"), nullptr);
    // The explosion is an object of its own that goes away by itself, within 1.1 seconds.
    game.world.StepSeconds(1.1f);
    EXPECT_EQ(game.world.Find("ThrivingExplosion"), nullptr);
}

// --- cages ---------------------------------------------------------------------------

TEST_F(GameFixture, CageTakesDamageThenBreaksOnTheNextHit) {
    // Breaking a cage takes two calls. CheckDamage lowers the hit points and tells whether the
    // cage gives way; DestroyBlock then removes it, but only when no hit points are left. Kind,
    // goal count and score do not change before that second call.
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "13\n", "CAGE 3\n")));
    Square& cell = game.Cell(0, 0);
    ASSERT_EQ(cell.type, SquareTypes::WIREBLOCK);
    ASSERT_EQ(cell.cageHP, 3);
    ASSERT_EQ(level().TargetCages, 1);

    // 3 - 2 leaves 1, so the cage holds and the answer is false.
    EXPECT_FALSE(cell.CheckDamage(2));
    EXPECT_EQ(cell.cageHP, 1);
    cell.DestroyBlock();  // the cage holds while it has hit points
    EXPECT_EQ(cell.type, SquareTypes::WIREBLOCK);
    EXPECT_EQ(level().TargetCages, 1);

    EXPECT_TRUE(cell.CheckDamage(2));
    // The damage of 2 is more than the 1 left, and the count stops at 0 instead of going to -1.
    EXPECT_EQ(cell.cageHP, 0);
    EXPECT_EQ(cell.type, SquareTypes::WIREBLOCK) << "broken, not yet removed";

    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::EMPTY);
    EXPECT_EQ(level().TargetCages, 0);
    EXPECT_EQ(LevelManager::Score, level().scoreForWireBlock);
}

TEST_F(GameFixture, CageDamagePlaysTheBurst) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "13\n", "CAGE 3\n")));
    Square& cell = game.Cell(0, 0);
    cell.CheckDamage(1);
    ASSERT_FALSE(game.audio().played.empty());
    EXPECT_EQ(game.audio().played.back().clip, "iceCrack");
    EXPECT_NE(game.world.Find("IceBurst"), nullptr);
    // The shake shows after a step. The resting place is z -0.5, in front of the cell, and the
    // layer has to be back there exactly when the shake is over.
    game.world.Step();
    EXPECT_NE(cell.block.back()->transform().localPosition, (engine::Vec3{0, 0, -0.5f}))
        << "the cage shakes";
    game.world.StepSeconds(1.1f);
    EXPECT_EQ(cell.block.back()->transform().localPosition, (engine::Vec3{0, 0, -0.5f}));
    EXPECT_EQ(game.world.Find("IceBurst"), nullptr);
}

TEST_F(GameFixture, CageOverBlockBecomesBlockCell) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "23\n", "CAGE 1\n")));
    Square& cell = game.Cell(0, 0);
    ASSERT_EQ(cell.block.size(), 2u);
    // The damage is far above the single hit point, but the surplus does not reach the block
    // beneath. DestroyBlock then takes the cage layer alone, which leaves the goal at 1.
    EXPECT_TRUE(cell.CheckDamage(5));
    cell.DestroyBlock();
    EXPECT_EQ(cell.type, SquareTypes::BLOCK);
    EXPECT_EQ(level().targetBlocks, 1) << "the block under the cage is untouched";
}

TEST_F(GameFixture, CheckDamageOutsideCagesAlwaysPasses) {
    ASSERT_TRUE(game.BuildBoard(Board(2, 1, "10 13\n", "CAGE 2\n")));
    // A cell without a cage has nothing that could hold, so callers can ask this of plain cells
    // too.
    EXPECT_TRUE(game.Cell(0, 0).CheckDamage(1));
    Square& cage = game.Cell(1, 0);
    cage.cageHP = -1;  // a negative strength never holds and is left alone
    EXPECT_TRUE(cage.CheckDamage(1));
    EXPECT_EQ(cage.cageHP, -1);
}

TEST_F(GameFixture, CageDamageCountsTheChain) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "13\n", "CAGE 5\n")));
    Square& cell = game.Cell(0, 0);
    // The length of this list is the damage: 5 - 3 = 2, and the cage holds. The next call finds
    // only 2 hit points left and uses them up.
    level().destroyAnyway.resize(3);
    EXPECT_FALSE(cell.IsCageGoingToBroke(0));
    EXPECT_EQ(cell.cageHP, 2);
    EXPECT_TRUE(cell.IsCageGoingToBroke(-1));
    EXPECT_EQ(cell.cageHP, 0);
    // The entries made by resize stand for no pieces, so they are removed before anything else can
    // walk the list.
    level().destroyAnyway.clear();
}

TEST_F(GameFixture, CageLabelShowsTheHitPoints) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "13\n", "CAGE 4\n")));
    Square& cell = game.Cell(0, 0);
    cell.CheckDamage(1);
    // The label is read after a step, so its text need not change inside CheckDamage.
    game.world.Step();
    EXPECT_EQ(cell.cageHPPreview, 3);
    auto* label = cell.block.back()->gameObject().GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "3");
}

// --- falling -------------------------------------------------------------------------

Item& PutPiece(engine::World& world, Square& cell) {
    engine::GameObject& obj = world.CreateObject("Piece", cell.gameObject().parent());
    obj.tag = "Item";
    Item& item = obj.AddComponent<Item>();
    item.Preset(0, ItemsTypes::NONE);  // a placed piece: no colour choice, no fall of its own
    // Cell and piece point at each other. A fall has to update both links, which is why the tests
    // look at both ends.
    item.square = &cell;
    cell.item = &item;
    return item;
}

TEST_F(GameFixture, FallOutCrossesHolesToTheFirstRealCell) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 4, "10\n00\n00\n10\n")));
    Square& top = game.Cell(0, 0);
    Square& bottom = game.Cell(0, 3);
    Item& piece = PutPiece(game.world, top);
    // Rows 1 and 2 are holes. The piece changes its cell within this one call, from row 0 to row
    // 3, and no step of the world is needed for the links to move.
    top.FallOut();
    EXPECT_FALSE(top.item);
    EXPECT_EQ(bottom.item.get(), &piece);
    EXPECT_EQ(piece.square.get(), &bottom);
}

TEST_F(GameFixture, FallOutStops) {
    struct Case {
        const char* grid;
        const char* why;
    };
    const Case cases[] = {
        {"10\n00\n", "holes down to the bottom edge"},
        {"10\n14\n", "a solid block below takes no falling piece"},
        {"13\n10\n", "a caged piece stays"},
        {"10\n", "nothing below the bottom row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The rows are counted by their line breaks, so each grid in the table has to end in one.
        const int rows = static_cast<int>(std::count(c.grid, c.grid + std::strlen(c.grid), '\n'));
        ASSERT_TRUE(game.BuildBoard(Board(1, rows, c.grid, "CAGE 2\n")));
        Square& top = game.Cell(0, 0);
        Item& piece = PutPiece(game.world, top);
        top.FallOut();
        EXPECT_EQ(top.item.get(), &piece);
        // The world runs once before the next case builds a new board over this one.
        game.world.Step();
    }
}

TEST_F(GameFixture, FallOutLeavesAnOccupiedCellAlone) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 2, "10\n10\n")));
    Item& upper = PutPiece(game.world, game.Cell(0, 0));
    Item& lower = PutPiece(game.world, game.Cell(0, 1));
    game.Cell(0, 0).FallOut();
    // The upper piece must neither replace the lower one nor swap with it; an overwritten link
    // would leave a piece without a cell.
    EXPECT_EQ(game.Cell(0, 0).item.get(), &upper);
    EXPECT_EQ(game.Cell(0, 1).item.get(), &lower);
}

// --- highlight -----------------------------------------------------------------------

TEST_F(GameFixture, HighlightPulsesAndSwitchesOffWhite) {
    ASSERT_TRUE(game.BuildBoard(Board(1, 1, "10\n")));
    Square& cell = game.Cell(0, 0);
    cell.HighLight(true, 0.5f);
    EXPECT_TRUE(cell.hightlighted);
    EXPECT_FLOAT_EQ(cell.sprite()->color.r, 0.5f);
    // The pulse goes from the given 0.5 down by 0.1 and back: it is at 0.4 after 0.35 seconds and
    // at 0.5 again after 0.65.
    game.world.StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(cell.sprite()->color.r, 0.4f);
    game.world.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(cell.sprite()->color.r, 0.5f);
    cell.HighLight(false, 0.5f);
    EXPECT_FALSE(cell.hightlighted);
    // A pulse still running would overwrite the colour during this second, so white at the end
    // shows that it has stopped.
    game.world.StepSeconds(1.0f);
    EXPECT_EQ(cell.sprite()->color, engine::Color::White());
}

}  // namespace
}  // namespace bloom
