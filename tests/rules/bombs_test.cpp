// Timed bombs: placed showing the limit, ticking once per move, one blast losing the level
// once, and new bombs after keep-playing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui.h"
#include "match/item.h"
#include "rules/rules_test_util.h"

namespace bloom::test {
namespace {

// Plays timed bombs on small boards and checks their timers, their labels and the single loss when
// one runs out. A test loads a level from text, either with listed pieces or with a board the
// level fills itself, then makes a move by drawing a chain or calls the bomb methods directly.
// Simulated time runs until the board rests or a state is reached, and the test reads each piece's
// bombTimer next to the level's own bombTimers and Limit. Stepping time can destroy pieces, so
// those needed afterwards are held as engine::Ref, while raw pointers from Bombs are for use at
// once.
std::vector<Item*> Bombs(const LevelManager& lm) {
    std::vector<Item*> out;
    for (Item* p : lm.GetItems())
        if (p->CurrentType == ItemsTypes::BOMB) out.push_back(p);
    return out;
}

// A chain of three plain pieces (no bomb in it), the first found from the top-left.
std::vector<CellPos> PlainChain(const GameWorld& game) {
    const LevelManager& lm = game.level();
    // The neighbour loops below also ask for cells off the board, such as column -1, so PieceAt
    // has to cope with those coordinates.
    auto plain = [&](int c, int r, int colour) {
        const Item* p = PieceAt(game, c, r);
        return p && p->CurrentType == ItemsTypes::NONE && p->COLOR == colour && !p->destroying;
    };
    for (int r = 0; r < lm.maxRows; ++r)
        for (int c = 0; c < lm.maxCols; ++c) {
            const Item* a = PieceAt(game, c, r);
            if (!a || !plain(c, r, a->COLOR)) continue;
            for (int dr1 = -1; dr1 <= 1; ++dr1)
                for (int dc1 = -1; dc1 <= 1; ++dc1) {
                    const int c1 = c + dc1, r1 = r + dr1;
                    // A zero offset in both directions is the start cell itself and would put one
                    // piece into the chain twice.
                    if ((dc1 || dr1) && plain(c1, r1, a->COLOR))
                        for (int dr2 = -1; dr2 <= 1; ++dr2)
                            for (int dc2 = -1; dc2 <= 1; ++dc2) {
                                const int c2 = c1 + dc2, r2 = r1 + dr2;
                                // The third cell may touch the first but not be it: from (0,0)
                                // through (1,1) the chain can go on to (2,0), not back to (0,0).
                                if ((dc2 || dr2) && !(c2 == c && r2 == r) &&
                                    plain(c2, r2, a->COLOR))
                                    return {{c, r}, {c1, r1}, {c2, r2}};
                            }
                }
        }
    // An empty chain makes Move return false, so a board without a plain chain stops the test
    // instead of drawing nothing.
    return {};
}

// A missing label object or Text component gives an empty string, so a comparison with a number
// fails as an expectation rather than crashing.
std::string TimerLabel(const Item& bomb) {
    if (!bomb.timerText) return "";
    auto* text = bomb.timerText->GetComponent<engine::Text>();
    return text ? text->text : "";
}

class BombsTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
    // False means either that no plain chain was left or that the board did not come to rest after
    // the move.
    bool Move() {
        const std::vector<CellPos> chain = PlainChain(game);
        if (chain.empty()) return false;
        DrawChain(game, chain);
        return AtRest(game);
    }
};

TEST_F(BombsTest, PlacedBombsShowTheMovesLeftAndTickPerMove) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 2/30\nLIMIT 0/20\nCOLOR LIMIT 3\n"), {}));
    std::vector<Item*> bombs = Bombs(lm());
    ASSERT_EQ(bombs.size(), 2u);
    for (Item* b : bombs) {
        // No timer is given in the level text, so both bombs start from the limit of 20 moves.
        EXPECT_EQ(b->bombTimer, 20);
        EXPECT_EQ(TimerLabel(*b), "20");
    }
    const std::vector<engine::Ref<Item>> refs = RefsOf(bombs);
    for (int move = 0; move < 7; ++move) ASSERT_TRUE(Move()) << "move " << move;
    // Both must still exist before the loop dereferences them; PlainChain leaves bombs out, so the
    // moves do not collect them.
    ASSERT_EQ(Alive(refs), 2);
    for (const auto& b : refs) {
        // Seven moves from 20 leave 13, on the piece, on its label, in the level's saved timers
        // and in the limit alike.
        EXPECT_EQ(b->bombTimer, 13);
        EXPECT_EQ(TimerLabel(*b), "13");
    }
    EXPECT_EQ(lm().bombTimers, (std::vector<int>{13, 13}));
    EXPECT_EQ(lm().Limit, 13);
}

TEST_F(BombsTest, BombsKeepTheirShapeWhileThePieceBreathes) {
    // A piece that already breathes when it turns into a bomb is drawn at half size; its
    // breathing must follow the new size instead of stretching it towards the old one.
    ASSERT_TRUE(StartWithPieces(game, Level5("MODE 5\nBOMBS 2/30\nLIMIT 0/20\n"), {}));
    const std::vector<engine::Ref<Item>> refs = RefsOf(Bombs(lm()));
    ASSERT_EQ(refs.size(), 2u);
    for (int second = 0; second < 20; ++second) {
        game.world.StepSeconds(1);
        for (const auto& b : refs) {
            ASSERT_TRUE(b);
            const engine::Vec3 s = b->transform().localScale;
            // The tolerance leaves room for the breathing itself, which may squash the piece
            // slightly, but not for one axis growing towards full size.
            EXPECT_NEAR(s.x, s.y, 0.1f) << "after " << second + 1 << " s";
            EXPECT_GT(s.y, 0.3f) << "after " << second + 1 << " s";
        }
    }
}

TEST_F(BombsTest, PlacementFillsUpToTheBombsStillToCollect) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 3/30\n"),
                        {"b0:6 1 2 3 1", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 1 2 3"}));
    lm().TargetBombs = 1;
    // There are two saved timers for one free place. The 9 has to stay unused, which shows that
    // they are taken from the front.
    lm().bombTimers = {6, 9};
    lm().RechargeBombs();
    game.world.StepSeconds(1.5f);
    std::vector<int> timers;
    for (Item* b : Bombs(lm())) timers.push_back(b->bombTimer);
    std::sort(timers.begin(), timers.end());
    // One bomb to collect is in; one is on the board; one more comes with the first saved
    // timer.
    EXPECT_EQ(timers, (std::vector<int>{6, 6}));
    // Three wanted, less one collected and two on the board, leaves 0 to place, so a repeated call
    // must add nothing.
    lm().RechargeBombs();
    game.world.StepSeconds(1.5f);
    EXPECT_EQ(Bombs(lm()).size(), 2u);  // nothing more to place
}

TEST_F(BombsTest, TwoBombsRunningOutLoseTheLevelOnce) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 2/9\n"),
                        {"b0:1 1 2 3 1", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 b2:1"}));
    // The three 0s touch neither bomb, so this one move takes both timers from 1 to 0 together.
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(game.RunUntilState(GameState::PreFailedBomb, 5));
    int blasts = 0;
    auto countBlasts = [&] {
        int n = 0;
        for (const engine::RoutineInfo& r : game.world.scheduler().Running())
            n += r.name == "BombFailed";
        // Keeps the highest number of blast routines seen running at once; a blast started per
        // bomb would make it 2.
        blasts = std::max(blasts, n);
    };
    ASSERT_TRUE(game.world.RunUntil(
        [&] {
            // Sampled inside the condition, because the blast may be over by the time RunUntil
            // returns.
            countBlasts();
            return lm().gameStatus() == GameState::GameOver;
        },
        10));
    EXPECT_EQ(blasts, 1);
    EXPECT_TRUE(game.IsActive("CanvasGlobal/MenuFailed"));
    ASSERT_TRUE(AtRest(game));
    game.world.StepSeconds(1);
    EXPECT_EQ(lm().gameStatus(), GameState::GameOver);
    EXPECT_TRUE(Bombs(lm()).empty());  // both went with the blast
    // Sounds are counted over the whole run, so a second loss that came after the first blast
    // would show here too.
    int gameOverSounds = 0;
    for (const auto& p : game.audio().played) gameOverSounds += p.clip == lm().gameOverSound;
    EXPECT_EQ(gameOverSounds, 1);
}

TEST_F(BombsTest, EveryPieceTicksInTheOrderOfTheBoardsTreeAndTheFirstRunOutBlows) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 2/9\n"),
                        {"b0:1 1 2 3 1", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 b2:1"}));
    Item* first = PieceAt(game, 0, 0);
    Item* last = PieceAt(game, 4, 4);
    ASSERT_TRUE(first && last && first->CurrentType == ItemsTypes::BOMB &&
                last->CurrentType == ItemsTypes::BOMB);
    // Tree order and board position now disagree, so the result tells which of them the tick
    // follows.
    first->transform().SetAsLastSibling();  // now the later of the two in the tree
    Item* hidden = PieceAt(game, 2, 2);
    hidden->gameObject().SetActive(false);  // still told
    std::vector<std::pair<Item*, int>> before;
    // Timers of plain pieces are recorded as well, since the tick goes to every piece and not just
    // to bombs.
    for (Item* p : lm().GetItems()) before.emplace_back(p, p->bombTimer);

    lm().TickBombs();
    // The blast does not cut the round short: pieces after the blown bomb still lose one.
    for (const auto& [piece, timer] : before) EXPECT_EQ(piece->bombTimer, timer - 1);
    EXPECT_EQ(lm().gameStatus(), GameState::PreFailedBomb);
    // A bomb that blew has already let go of its square when TickBombs returns; the other, though
    // also at 0, keeps its own.
    EXPECT_FALSE(last->square);  // the one the tick reached first blew
    EXPECT_TRUE(first->square);
}

TEST_F(BombsTest, KeepPlayingAfterABlastBringsNewBombsWithTheLimitLeft) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 3/9\nLIMIT 0/20\n"),
                        {"b0:1 1 2 3 1", "2 3 1 2 3", "3 1 2 3 b1:5", "1 2 3 1 2", "0 0 0 3 1"}));
    // Held as a Ref because the blast and the refill run before it is read again.
    const engine::Ref<Item> survivor = PieceAt(game, 4, 2);
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver, 10));
    ASSERT_TRUE(AtRest(game));
    // One move went by for the bomb left; the refill after the blast was no move.
    ASSERT_TRUE(survivor);
    EXPECT_EQ(survivor->bombTimer, 4);
    EXPECT_EQ(lm().bombTimers, (std::vector<int>{4}));

    engine::GameObject* panel = game.Object("CanvasGlobal/MenuFailed");
    ASSERT_TRUE(panel->SendMessage("GoOnFailed"));
    // The move took the limit from 20 to 19, and going on adds 5.
    EXPECT_EQ(lm().Limit, 24);
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
    ASSERT_TRUE(game.world.RunUntil([&] { return Bombs(lm()).size() == 3; }, 5));
    // Refilled to three: the first new one takes the saved timer, the next the limit left.
    std::vector<int> timers;
    for (Item* b : Bombs(lm())) timers.push_back(b->bombTimer);
    std::sort(timers.begin(), timers.end());
    // In order: the survivor at 4, a new bomb with the saved 4, and another with the limit of 24.
    EXPECT_EQ(timers, (std::vector<int>{4, 4, 24}));
}

TEST_F(BombsTest, TimedLevelBombsCountMovesNotSeconds) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("MODE 5\nBOMBS 1/9\nLIMIT 1/90\n"),
                        {"b0:3 1 2 3 1", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 1"}));
    // Five seconds is more than the timer's 3, so a bomb counting seconds would have run out here.
    game.world.StepSeconds(5);
    EXPECT_EQ(Bombs(lm()).front()->bombTimer, 3);
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(AtRest(game));
    EXPECT_EQ(Bombs(lm()).front()->bombTimer, 2);
}

}  // namespace
}  // namespace bloom::test
