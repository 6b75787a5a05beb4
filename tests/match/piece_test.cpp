// Pieces: colour choice with its neighbour filter, ingredients, kind changes, random picks
// and the colour mix.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "match/item.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

class Pieces : public GameFixture {
  protected:
    void Board(const std::vector<std::string>& grid, const std::vector<std::string>& pieces,
               const std::string& extra = "", int colours = 4) {
        ASSERT_TRUE(BuildPlayingBoard(game, GridLevel(grid, colours, extra)));
        LayPieces(game, pieces);
    }
    // Lets the cell make a fresh piece `times` times; the colours it chose.
    std::multiset<int> Regrow(int col, int row, int times) {
        std::multiset<int> out;
        for (int i = 0; i < times; ++i) {
            Square& s = game.Cell(col, row);
            if (Item* old = s.item.get()) {
                s.item = nullptr;
                game.world.Destroy(&old->gameObject());
            }
            Item* p = s.GenItem(false);
            game.world.Step();  // the piece starts and chooses
            out.insert(p->COLOR);
        }
        return out;
    }
};

TEST_F(Pieces, ANewPieceAvoidsTheColoursOfItsLeftRightAndLowerNeighbours) {
    // Around (2,0): left 0, right 1, below 2; of four colours only 3 is left.
    Board({"10 10 10 10", "10 10 10 10"}, {"3 0 . 1", "3 3 2 3"});
    const std::multiset<int> colours = Regrow(2, 0, 30);
    EXPECT_EQ(colours.count(3), 30u);
}

TEST_F(Pieces, TheLeftNeighbourCountsOnlyFromTheThirdColumnOn) {
    Board({"10 10 10", "10 10 10"}, {"0 . 1", "3 2 3"});
    const std::multiset<int> colours = Regrow(1, 0, 40);  // left 0 ignored, right 1, below 2
    EXPECT_EQ(colours.count(1), 0u);
    EXPECT_EQ(colours.count(2), 0u);
    EXPECT_GT(colours.count(0), 0u);
    EXPECT_GT(colours.count(3), 0u);
}

TEST_F(Pieces, WithEveryColourTakenAnyColourComes) {
    // Left, right and below of (2,0) take all three colours: any of them may come.
    Board({"10 10 10 10", "10 10 10 10"}, {"0 0 . 1", "0 0 2 0"}, "", 3);
    const std::multiset<int> colours = Regrow(2, 0, 40);
    std::set<int> distinct(colours.begin(), colours.end());
    EXPECT_EQ(distinct, (std::set<int>{0, 1, 2}));
}

TEST_F(Pieces, IngredientsComeOnlyInCollectLevelsAndNeverOnTheBottomRow) {
    const std::vector<std::string> grid(3, "10 10 10 10 10 10");
    auto countIngredients = [&](const std::string& extra) {
        Board(grid, {". . . . . .", ". . . . . .", ". . . . . ."}, extra);
        std::vector<int> perRow(3, 0);
        for (int round = 0; round < 40; ++round) {
            LayPieces(game, {". . . . . .", ". . . . . .", ". . . . . ."});
            game.world.Step();  // the old pieces go
            level().GenerateNewItems(false);
            game.world.Step();
            for (Item* p : level().GetItems())
                if (p->CurrentType == ItemsTypes::INGREDIENT) ++perRow[p->square->row];
        }
        return perRow;
    };
    const std::vector<int> collect = countIngredients("MODE 1\nCOLLECT COUNT 500\n");
    EXPECT_GT(collect[0] + collect[1], 0);
    EXPECT_EQ(collect[2], 0);
    const std::vector<int> score = countIngredients("");
    EXPECT_EQ(score, (std::vector<int>{0, 0, 0}));
}

TEST_F(Pieces, AGoalEntryWhoseIngredientsAreAllOnTheBoardSpawnsNoMore) {
    const std::vector<std::string> grid(3, "10 10 10 10 10 10");
    Board(grid, {"i0 . . . . .", ". . . . . .", ". . . . . ."}, "MODE 1\nCOLLECT COUNT 1\n");
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> rows = {"i0 . . . . .", ". . . . . .", ". . . . . ."};
        LayPieces(game, rows);
        game.world.Step();
        level().GenerateNewItems(false);
        game.world.Step();
        ASSERT_EQ(level().GetIngredients(0).size(), 1u) << "round " << round;
    }
}

TEST_F(Pieces, ANewPieceWithAPendingStripedKindShowsItAndStandsInItsCell) {
    Board({"10 10", "10 10"}, {"0 1", "2 ."});
    Square& cell = game.Cell(1, 1);
    Item* p = cell.GenItem(true);  // created three units above its cell
    p->SetNextType(ItemsTypes::HORIZONTAL_STRIPPED);
    p->SetColor(2);
    game.world.Step();
    EXPECT_EQ(p->CurrentType, ItemsTypes::HORIZONTAL_STRIPPED);
    EXPECT_EQ(p->COLOR, 2);
    EXPECT_EQ(p->sprRenderer->sprite, "piece_2_striped_h");
    EXPECT_FALSE(p->falling);
    EXPECT_NEAR(p->transform().position().y, cell.transform().position().y, 1e-3f);
}

TEST_F(Pieces, ChangeTypeAppliesThePendingKindAndNothingWithoutOne) {
    Board({"10 10", "10 10"}, {"0 1", "2 3"});
    Item* p = PieceAt(game, 0, 0);
    game.world.StepSeconds(0.5f);  // the pop-in has played
    p->ChangeType();
    game.world.StepSeconds(0.5f);
    EXPECT_EQ(p->CurrentType, ItemsTypes::NONE);
    p->SetNextType(ItemsTypes::VERTICAL_STRIPPED);
    p->ChangeType();
    game.world.StepSeconds(0.5f);
    EXPECT_EQ(p->CurrentType, ItemsTypes::VERTICAL_STRIPPED);
    EXPECT_EQ(p->NextType, ItemsTypes::NONE);
    EXPECT_NE(p->transform().Find("Sprite/StripeEffect"), nullptr);
    p->DestroyItem();
    p->SetNextType(ItemsTypes::HORIZONTAL_STRIPPED);
    p->ChangeType();  // a destroyed piece turns into nothing
    for (const engine::RoutineInfo& r : game.world.scheduler().Running())
        EXPECT_NE(r.name, "ChangeType");
}

TEST_F(Pieces, RandomPiecesArePlainDistinctAndNoMoreThanThereAre) {
    Board({"10 10 10", "10 13 10"}, {"0 v1 2", "h3 1 i0"}, "CAGE 3\nMODE 1\nCOLLECT COUNT 2\n");
    std::vector<Item*> got = level().GetRandomItems(5);
    std::sort(got.begin(), got.end());
    std::vector<Item*> want = {PieceAt(game, 0, 0), PieceAt(game, 2, 0)};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);  // striped, caged and ingredient pieces are not picked
    EXPECT_EQ(level().GetRandomItems(1).size(), 1u);
    EXPECT_TRUE(level().GetRandomItems(0).empty());
    PieceAt(game, 0, 0)->SetNextType(ItemsTypes::HORIZONTAL_STRIPPED);
    PieceAt(game, 2, 0)->DestroyItem();
    EXPECT_TRUE(level().GetRandomItems(3).empty());
}

TEST_F(Pieces, TheColourMixTurnsAThirdOfThePiecesOneByOne) {
    std::vector<std::string> grid(5, "10 10 10 10 10 10 10 10 10");
    std::vector<std::string> rows(5, "5 5 5 5 5 5 5 5 5");
    // The board is laid in a sixth colour that the mix of a five-colour level never picks.
    ASSERT_TRUE(BuildPlayingBoard(game, GridLevel(grid, 6)));
    LayPieces(game, rows);
    level().colorLimit = 5;
    level().SetColorToRandomItems();
    auto changed = [&] {
        std::map<int, int> byColour;
        for (Item* p : level().GetItems())
            if (p->COLOR != 5) ++byColour[p->COLOR];
        return byColour;
    };
    game.world.StepFrames(5);
    int early = 0;
    for (auto [c, n] : changed()) early += n;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 15);
    game.world.StepSeconds(1);
    const std::map<int, int> done = changed();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done.begin()->second, 15);
    EXPECT_LT(done.begin()->first, 5);
}

TEST_F(Pieces, PiecesAtRestBreatheWithoutAFrameCallOfTheirOwn) {
    ASSERT_TRUE(
        BuildPlayingBoard(game, GridLevel(std::vector<std::string>(6, "10 10 10 10 10 10"), 5)));
    level().GenerateNewItems(false);
    ASSERT_TRUE(game.world.RunUntil([&] { return level().IsBoardStill(); }, 10));
    game.world.StepSeconds(1);  // the landing clips play out
    const std::vector<Item*> pieces = level().GetItems();
    ASSERT_EQ(pieces.size(), 36u);
    // The frame loop calls fewer components than there are pieces: none of them on its own.
    EXPECT_LT(game.world.componentCount(), pieces.size());

    // Yet every piece breathes: narrower as much as taller, by up to 0.05.
    std::vector<float> sum, lowest, highest;
    for (Item* p : pieces) {
        const engine::Vec3 s = p->transform().localScale;
        sum.push_back(s.x + s.y);
        lowest.push_back(s.x);
        highest.push_back(s.x);
    }
    for (int frame = 0; frame < 120; ++frame) {
        game.world.Step();
        for (size_t i = 0; i < pieces.size(); ++i) {
            const engine::Vec3 s = pieces[i]->transform().localScale;
            EXPECT_NEAR(s.x + s.y, sum[i], 1e-4f);
            lowest[i] = std::min(lowest[i], s.x);
            highest[i] = std::max(highest[i], s.x);
        }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_GT(highest[i] - lowest[i], 0.01f) << "piece " << i;
        EXPECT_LT(highest[i] - lowest[i], 0.05f + 0.01f) << "piece " << i;
    }

    // A destroyed piece stops breathing at once; the others go on.
    Item* gone = pieces[0];
    const engine::Vec3 at = gone->transform().localScale;
    gone->DestroyItem();
    game.world.StepFrames(3);
    EXPECT_EQ(gone->transform().localScale, at);

    // A piece switched off, by its object or by itself, keeps its pose and breathes on from
    // it once it is back.
    const PieceBreathing* breathing = level().GetComponent<PieceBreathing>();
    ASSERT_NE(breathing, nullptr);
    const size_t all = breathing->breathing();
    Item* parked = pieces[1];
    for (bool byObject : {true, false}) {
        SCOPED_TRACE(byObject ? "object switched off" : "piece switched off");
        auto turn = [&](bool on) {
            if (byObject)
                parked->gameObject().SetActive(on);
            else
                parked->SetEnabled(on);
        };
        turn(false);
        EXPECT_EQ(breathing->breathing(), all - 1);
        const engine::Vec3 kept = parked->transform().localScale;
        game.world.StepFrames(10);
        EXPECT_EQ(parked->transform().localScale, kept);
        turn(true);
        EXPECT_EQ(breathing->breathing(), all);
        bool moved = false;
        for (int frame = 0; frame < 10; ++frame) {
            game.world.Step();
            const engine::Vec3 s = parked->transform().localScale;
            moved = moved || s.x != kept.x;
            EXPECT_NEAR(s.x + s.y, kept.x + kept.y, 1e-4f);
        }
        EXPECT_TRUE(moved);
    }
}

TEST_F(Pieces, AKindSetByHandWakesThePieceAndTurnsIt) {
    Board({"10 10 10"}, {"0 1 2"});
    game.world.StepSeconds(1);
    Item* p = PieceAt(game, 1, 0);
    const size_t calls = game.world.componentCount();
    p->SetDebugType(ItemsTypes::VERTICAL_STRIPPED);
    EXPECT_EQ(game.world.componentCount(), calls + 1);  // its Update is back on the list
    game.world.StepSeconds(1);
    EXPECT_EQ(p->CurrentType, ItemsTypes::VERTICAL_STRIPPED);
    EXPECT_EQ(game.world.componentCount(), calls);  // and off again once it has turned
}

TEST_F(Pieces, TheListOfAllPiecesKeepsCreationOrderAsPiecesGoAndCome) {
    Board({"10 10 10 10", "10 10 10 10"}, {"0 1 2 3", "1 2 3 0"});
    auto live = [&] {
        std::vector<Item*> out;
        for (const engine::Ref<Item>& r : level().allItems)
            if (Item* p = r.get()) out.push_back(p);
        return out;
    };
    std::vector<Item*> want = live();
    ASSERT_EQ(want.size(), 8u);
    // Pieces go from the front, the middle and the back, past the point where the list is
    // closed up, then come anew; after each, the rest are there in the order they came.
    const std::vector<std::pair<int, int>> steps = {{1, 0}, {3, 1}, {0, 1}, {2, 0}, {0, 0},
                                                    {1, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}};
    for (const auto& [col, row] : steps) {
        Square& s = game.Cell(col, row);
        if (Item* old = s.item.get()) {
            want.erase(std::find(want.begin(), want.end(), old));
            s.item = nullptr;
            game.world.Destroy(&old->gameObject());
            game.world.Step();
        } else {
            want.push_back(s.GenItem(false));
            game.world.Step();
        }
        EXPECT_EQ(live(), want) << "after cell " << col << "," << row;
    }
    EXPECT_LE(level().allItems.size(), 2 * want.size() + 1);
}

}  // namespace
}  // namespace bloom::test
