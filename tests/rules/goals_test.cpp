// Which destroyed piece or block counts for which goal entry, the flights to the goal
// icons, and the goal icon strip.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "match/item.h"
#include "rules/counter.h"
#include "rules/rules_test_util.h"
#include "rules/target_gui.h"

namespace bloom::test {
namespace {

// Checks how destroyed pieces and blocks are booked against the level's goals, and how the goal
// icons, target labels and boost button show the result. Most counting tests skip the move and
// call CheckCollectedTarget or DestroyBlock on a known board. For colour goals the entry drops as
// the flight starts, while a bombs goal changes only on landing; ingredientFlights holds the
// number in the air and ingredientFly stays set until the last is down. Labels are refreshed by
// the frame, so a test must step the world between changing a value and reading its text.
std::vector<int> Counts(const LevelManager& lm) {
    std::vector<int> out;
    for (const CollectedIngredients& e : lm.ingrTarget) out.push_back(e.count);
    return out;
}

class GoalsTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
    // The cell must hold a piece, as the result of PieceAt is dereferenced unchecked. No chain is
    // drawn, so only the counting runs.
    void Count(int col, int row) {
        lm().CheckCollectedTarget(PieceAt(game, col, row)->gameObject());
    }
};

TEST_F(GoalsTest, ColourGoalCountsPlainPiecesOnly) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 2\nCOLLECT COUNT 5\nCOLLECT ITEMS 0\n"),
                        {"0 v0 h0 b0:4 1", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 1 2 3"}));
    for (int col = 1; col <= 4; ++col) Count(col, 0);  // striped, striped, bomb, other colour
    // All four pieces are refused: three share the goal's colour but are not plain, and the last
    // is plain but of colour 1.
    EXPECT_EQ(Counts(lm()), (std::vector<int>{5}));
    EXPECT_FALSE(lm().ingredientFly);
    Count(0, 0);
    EXPECT_EQ(Counts(lm()), (std::vector<int>{4}));  // counted as the flight starts
    EXPECT_TRUE(lm().ingredientFly);
}

TEST_F(GoalsTest, EntriesOfOneColourEachCountAPieceUntilDone) {
    ASSERT_TRUE(StartWithPieces(game, Level5("MODE 2\nCOLLECT COUNT 2/1\nCOLLECT ITEMS 0/0\n"),
                                {"0 0 0 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 1 2 3"}));
    Count(0, 0);
    // One piece serves both entries at once: 2/1 becomes 1/0.
    EXPECT_EQ(Counts(lm()), (std::vector<int>{1, 0}));
    Count(1, 0);
    Count(2, 0);  // nothing left to count for
    EXPECT_EQ(Counts(lm()), (std::vector<int>{0, 0}));
    // Flights are counted per entry served, not per piece: two for the first piece, one for the
    // second, none for the third. No time has passed, so all three are still in the air.
    EXPECT_EQ(lm().ingredientFlights, 3);
}

TEST_F(GoalsTest, FlightsLandOnTheirIconAndTheLastOneClearsTheFlag) {
    ASSERT_TRUE(StartWithPieces(game, Level5("MODE 2\nCOLLECT COUNT 2/2\nCOLLECT ITEMS 0/1\n"),
                                {"0 1 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 1 2 3"}));
    // Icons are named after the index of their goal entry, so this one belongs to the second
    // entry, colour 1.
    engine::Transform* icon = lm().ingrObject->transform().Find("Ingr1");
    ASSERT_NE(icon, nullptr);
    Count(0, 0);
    // The pause keeps the two flights apart, so that they land at different moments and the state
    // between the landings can be seen.
    game.world.StepSeconds(0.5f);
    Count(1, 0);
    EXPECT_EQ(lm().ingredientFlights, 2);
    ASSERT_TRUE(game.world.RunUntil([&] { return lm().ingredientFlights == 1; }, 3));
    EXPECT_TRUE(lm().ingredientFly);  // the second flight is still up
    ASSERT_TRUE(game.world.RunUntil([&] { return !lm().ingredientFly; }, 3));
    EXPECT_EQ(lm().ingredientFlights, 0);
    // A flyer must be removed once it has landed, not just hidden on its icon.
    EXPECT_EQ(game.world.Find("IngredientFlyer"), nullptr);
    // The count label of the icon follows the entry.
    game.world.Step();
    auto* text = icon->Find("CountIngr")->gameObject().GetComponent<engine::Text>();
    // The label shows collected over total: the entry went from 2 to 1, so one of two is in.
    EXPECT_EQ(text->text, "1/2");
}

TEST_F(GoalsTest, BlockLayersCountOnlyForABlocksGoal) {
    // A block under a colour goal: destroying it must not eat goal entry 0.
    ASSERT_TRUE(StartWithPieces(game,
                                Level5("MODE 2\nCOLLECT COUNT 3\nCOLLECT ITEMS 0\n",
                                       {"20 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                        "10 10 10 10 10", "10 10 10 10 10"}),
                                {}));
    game.Cell(0, 0).DestroyBlock();
    // The entry still wants 3, and no flight may start for a block either.
    EXPECT_EQ(Counts(lm()), (std::vector<int>{3}));
    EXPECT_EQ(lm().ingredientFlights, 0);
    EXPECT_EQ(lm().targetBlocks, 0);
}

TEST_F(GoalsTest, DoubleBlockNeedsTwoLayers) {
    ASSERT_TRUE(
        StartWithPieces(game,
                        Level5("MODE 3\n", {"60 20 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                            "10 10 10 10 10", "10 10 10 10 10"}),
                        {}));
    // Layers are counted, not cells: two for the double block at (0,0) and one for the single
    // block beside it.
    EXPECT_EQ(lm().targetBlocks, 3);
    game.Cell(0, 0).DestroyBlock();
    EXPECT_EQ(lm().targetBlocks, 2);
    // The first hit only turns the double block into a single one; the cell is free after the
    // second.
    EXPECT_EQ(game.Cell(0, 0).type, SquareTypes::BLOCK);
    EXPECT_EQ(lm().ingredientFlights, 1);
    game.Cell(0, 0).DestroyBlock();
    // What is left is the single block at (1,0), which was never hit.
    EXPECT_EQ(lm().targetBlocks, 1);
    EXPECT_EQ(game.Cell(0, 0).type, SquareTypes::EMPTY);
}

TEST_F(GoalsTest, CollectedBombCountsWhenItLands) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 2/9\n"),
                        {"b0:9 1 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 b1:9 2 3"}));
    Count(1, 0);  // a plain piece is nothing to a bombs goal
    EXPECT_EQ(lm().ingredientFlights, 0);
    Count(0, 0);
    // The bomb is on its way but not yet counted, so a win cannot be decided before it arrives.
    EXPECT_EQ(lm().TargetBombs, 0);
    ASSERT_TRUE(game.world.RunUntil([&] { return !lm().ingredientFly; }, 3));
    EXPECT_EQ(lm().TargetBombs, 1);
    // One of the two bombs is in, so the level has to go on.
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
}

TEST_F(GoalsTest, IngredientOnTheBottomRowIsCollected) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 1\nCOLLECT COUNT 2\nCOLLECT ITEMS 0\n"),
                        {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "i0 2 3 1 2", "0 0 0 3 1"}));
    // One ingredient is on the board although two are wanted; the rest figure below counts what is
    // still to collect, not what is in play.
    EXPECT_EQ(lm().GetIngredients(0).size(), 1u);
    EXPECT_EQ(lm().GetRestIngredients(), 2);
    // Clearing the row under the ingredient at (0,3) lets it fall to row 4, the bottom one, where
    // it is collected.
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(AtRest(game));
    EXPECT_EQ(lm().GetRestIngredients(), 1);
    EXPECT_TRUE(lm().GetIngredients(-1).size() <= 1u);  // a new one may have dropped in
}

struct StripCase {
    bool forDialog;
    float width;  // 3 icons of 150 units
};

// Takes the board helpers from GoalsTest and adds only the parameter, so both strip variants run
// through one test body.
class GoalStripTest : public GoalsTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(GoalStripTest, ThreeGoalsAreSpacedByTheirPlace) {
    ASSERT_TRUE(StartWithPieces(
        game, Level5("MODE 2\nCOLLECT COUNT 4/0/2/1\nCOLLECT ITEMS 0/1/2/3\n"), {}));
    engine::GameObject& parent = game.world.CreateObject("Strip", lm().ingrObject->parent());
    // The strip's width is read back from this component, so the parent needs it before the icons
    // are created.
    parent.AddComponent<engine::RectTransform>();
    lm().CreateCollectableTarget(parent, Target::ITEMS, GetParam().forDialog);
    // Two gaps and one icon: 2 * 200 + 150 = 550 for the dialog, 2 * 180 + 150 = 510 in the level.
    EXPECT_FLOAT_EQ(parent.GetComponent<engine::RectTransform>()->size().x, GetParam().width);
    // Entry 1 has nothing to collect and gets no icon.
    std::vector<std::string> names;
    for (const auto& child : parent.children()) names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ingr0", "Ingr2", "Ingr3"}));
    const float spacing = GetParam().forDialog ? 200 : 180;
    for (int j = 0; j < 3; ++j) {
        auto* rect =
            parent.children()[static_cast<size_t>(j)]->GetComponent<engine::RectTransform>();
        // The row is centred on its parent, with 75 being half an icon. In the dialog the places
        // are -275 + 75 = -200, then 0 and 200; in the level -180, 0 and 180.
        EXPECT_FLOAT_EQ(rect->anchoredPosition.x, spacing * j - GetParam().width / 2 + 75);
    }
    // The colour pictures follow the goals' colours, skipping nothing.
    auto* image =
        parent.children()[1]->transform().Find("Image")->gameObject().GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite, "piece_1");
    // Children are indexed by place, not by entry: with entry 1 left out, child 2 is Ingr3, whose
    // count is 1.
    auto* menu = parent.children()[2]
                     ->transform()
                     .Find("CountIngrForMenu")
                     ->gameObject()
                     .GetComponent<Counter_>();
    EXPECT_EQ(menu->totalCount, 1);
}

INSTANTIATE_TEST_SUITE_P(DialogAndLevel, GoalStripTest,
                         ::testing::Values(StripCase{true, 2 * 200 + 150},
                                           StripCase{false, 2 * 180 + 150}));

TEST_F(GoalsTest, InLevelDisplayShowsTheHolderOfTheGoal) {
    ASSERT_TRUE(StartWithPieces(
        game,
        Level5("MODE 4\nCAGE 2\n", {"13 10 10 10 13", "10 10 10 10 10", "10 10 10 10 10",
                                    "10 10 10 10 10", "10 10 10 10 10"}),
        {}));
    // Only the holder of the level's own goal kind may be active, or the panel would show goals
    // the level does not have.
    EXPECT_TRUE(lm().cageTargetObject->activeSelf());
    EXPECT_FALSE(lm().ingrObject->activeSelf());
    EXPECT_FALSE(lm().blocksObject->activeSelf());
    auto* gui = lm().cageTargetObject->GetComponent<TargetGUI>();
    EXPECT_EQ(gui->text->GetComponent<Counter_>()->totalCount, 2);
    game.world.Step();
    engine::Text& label = *gui->text->GetComponent<engine::Text>();
    // TargetCages counts upwards, so the label starts at 0 of the 2 cages asked for.
    EXPECT_EQ(label.text, "0/2");

    // The label is written again when its figure changes, and when something else wrote it.
    lm().TargetCages = 1;
    game.world.Step();
    EXPECT_EQ(label.text, "1/2");
    label.text = "written elsewhere";
    game.world.Step();
    EXPECT_EQ(label.text, "1/2");
    // Renamed, it shows what the new name stands for.
    gui->text->name = "Score";
    // The name is looked at again on a later frame, so one counter can switch from a goal figure
    // to the score while running.
    LevelManager::Score = 1234;
    game.world.Step();
    EXPECT_EQ(label.text, "1234");
}

TEST_F(GoalsTest, BoostButtonShowsTheStoredStockEveryFrame) {
    ASSERT_TRUE(StartWithPieces(game, Level5(""), {}));
    engine::GameObject* bomb = game.Object("Level/Canvas/Boosts/Bomb");
    ASSERT_NE(bomb, nullptr);
    // The label sits below the Count object that is switched on and off, so hiding that object
    // hides the number too.
    auto* label =
        bomb->transform().Find("Indicator/Count/Count")->gameObject().GetComponent<engine::Text>();
    engine::GameObject& plus = bomb->transform().Find("Indicator/Plus")->gameObject();
    engine::GameObject& count = bomb->transform().Find("Indicator/Count")->gameObject();
    ASSERT_NE(label, nullptr);

    game.world.store().SetInt("Bomb", 3);
    game.world.Step();
    EXPECT_EQ(label->text, "3");
    EXPECT_TRUE(count.activeSelf());
    EXPECT_FALSE(plus.activeSelf());
    // Written elsewhere, the label shows the stock again the next frame.
    label->text = "9";
    game.world.Step();
    EXPECT_EQ(label->text, "3");
    // An empty stock: the plus sign instead of the count.
    game.world.store().SetInt("Bomb", 0);
    game.world.Step();
    // The text is kept up to date even while its parent is hidden, so no old number appears when
    // the stock is filled again.
    EXPECT_EQ(label->text, "0");
    EXPECT_TRUE(plus.activeSelf());
    EXPECT_FALSE(count.activeSelf());
    // Switched by something else, both are put back the next frame.
    plus.SetActive(false);
    count.SetActive(true);
    // Visibility is set from the stock on each frame, not only when the stock changes; it is still
    // 0 here, yet both objects are corrected.
    game.world.Step();
    EXPECT_TRUE(plus.activeSelf());
    EXPECT_FALSE(count.activeSelf());
}

}  // namespace
}  // namespace bloom::test
