// The limit of a level: moves spent by chains, the seconds timer, the time bonus pieces
// and keep-playing after a loss.
#include <gtest/gtest.h>

#include "match/item.h"
#include "profile/init_script.h"
#include "rules/rules_test_util.h"

namespace bloom::test {
namespace {

// Drives a level's limit through its life: spent by chains or by the timer, raised by a time
// bonus, and granted again after a loss. The number before the slash in LIMIT selects moves (0) or
// seconds (1), and LevelManager's Limit holds what is left of either kind. The keep-playing tests
// first run the level to GameOver, then step one second so that the failure panel is open before
// it gets a message. High STARS thresholds keep a single chain from winning those levels.
const std::vector<std::string> kRowOfZeros = {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2",
                                              "0 0 0 3 1"};

class LimitsTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
    // Presses on through the panel rather than calling the level directly, so the panel must
    // exist, be open and handle the message. A failed ASSERT leaves this helper but not the
    // calling test.
    void KeepPlaying() {
        engine::GameObject* panel = game.Object("CanvasGlobal/MenuFailed");
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->activeInHierarchy());
        ASSERT_TRUE(panel->SendMessage("GoOnFailed"));
    }
};

TEST_F(LimitsTest, ChainOfThreeSpendsAMoveAndShortOneDoesNot) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 0/10\n"), kRowOfZeros));
    DrawChain(game, {{0, 4}, {1, 4}});
    // The wait gives a late deduction time to show before the limit is compared with 10.
    ASSERT_TRUE(AtRest(game));
    EXPECT_EQ(lm().Limit, 10);
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    EXPECT_EQ(lm().Limit, 9);  // at release, before the board resolves
}

TEST_F(LimitsTest, TimerTakesItsFirstSecondAtOnceAndEndsAtZero) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 1/4\n"), {}));
    // The level start has already run for a second and a half with the timer going, so the limit
    // is put back to a known value first.
    lm().Limit = 4;
    lm().RestartTimer();
    EXPECT_EQ(lm().Limit, 3);
    // Restarting keeps a single timer running: one second per second.
    lm().RestartTimer();
    EXPECT_EQ(lm().Limit, 2);
    // Slightly more than a second, so the next tick falls inside the step. One timer takes 2 to 1
    // here; a second one left over from the first restart would take it to 0.
    game.world.StepSeconds(1.01f);
    EXPECT_EQ(lm().Limit, 1);
    game.world.StepSeconds(1.01f);
    EXPECT_EQ(lm().Limit, 0);
    EXPECT_EQ(lm().gameStatus(), GameState::GameOver);
    // Time goes on after the loss: the limit must not drop below 0, and the routine id of 0 shows
    // that no timer is left.
    game.world.StepSeconds(3);
    EXPECT_EQ(lm().Limit, 0);
    EXPECT_EQ(lm().timeTickRoutine, 0u);
}

TEST_F(LimitsTest, TimerStandsStillWhilePaused) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 1/60\n"), {}));
    const int before = lm().Limit;
    lm().SetGameStatus(GameState::Pause);
    // Five seconds at 60 frames a second, enough for several ticks if the pause did not hold the
    // timer.
    game.world.StepFrames(300);
    EXPECT_EQ(lm().Limit, before);
}

TEST_F(LimitsTest, MovesLevelKeepsPlayingWithFiveMoreMoves) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 0/1\nSTARS 500/600/700\n"), kRowOfZeros));
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver));
    game.world.StepSeconds(1);  // the panel has opened
    KeepPlaying();
    EXPECT_EQ(lm().Limit, 5);
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
    EXPECT_FALSE(game.IsActive("CanvasGlobal/MenuFailed"));
    game.world.StepSeconds(1);
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);  // closing it did not go to the map
    // The first chain made the board fall and refill, so the laid pattern no longer holds and a
    // chain has to be searched for. Drawing it takes the granted 5 moves to 4.
    const std::vector<CellPos> chain = FindChain(game, 3);
    ASSERT_FALSE(chain.empty());
    ASSERT_TRUE(AtRest(game));
    DrawChain(game, chain);
    EXPECT_EQ(lm().Limit, 4);
}

TEST_F(LimitsTest, KeepPlayingGrantedOutsideThePanelStaysInTheLevel) {
    // A grant that does not come from the panel's buttons (a rewarded video) still closes
    // the panel back into the level, never through the map.
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 0/1\nSTARS 500/600/700\n"), kRowOfZeros));
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver));
    game.world.StepSeconds(1);
    ASSERT_TRUE(game.IsActive("CanvasGlobal/MenuFailed"));
    int mapShown = 0;
    // The event is static and outlives this test, and the handler holds a reference to the local
    // counter, so it has to be removed before the function returns.
    const GameStateEvents::Id id = LevelManager::OnMapState.Add([&] { ++mapShown; });
    lm().GoOnFailed();
    // Gives the panel time to close; a detour through the map on closing would raise the counter
    // within this second.
    game.world.StepSeconds(1);
    LevelManager::OnMapState.Remove(id);
    EXPECT_EQ(mapShown, 0);
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
    EXPECT_EQ(lm().Limit, 5);
    EXPECT_FALSE(game.IsActive("CanvasGlobal/MenuFailed"));
}

TEST_F(LimitsTest, TimeLevelKeepsPlayingWithThirtySecondsAndTicksAgain) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 1/2\nSTARS 500/600/700\n"), {}));
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver, 5));
    game.world.StepSeconds(1);
    KeepPlaying();
    EXPECT_EQ(lm().Limit, 29);  // 30 granted, the first second taken at once
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);
    // Two more ticks, 29 to 27, show that the timer was started again and that just one is
    // running.
    game.world.StepSeconds(2.01f);
    EXPECT_EQ(lm().Limit, 27);
}

TEST_F(LimitsTest, BuyingKeepPlayingCostsGemsAndNeedsThem) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 1/1\nSTARS 500/600/700\n"), {}));
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver, 5));
    game.world.StepSeconds(1);
    engine::GameObject* panel = game.Object("CanvasGlobal/MenuFailed");
    // Three gems more than the price, so exactly 3 remain after buying, both in memory and in the
    // store. The second half of the test relies on the price being above 3.
    InitScript::Gems = lm().FailedCost + 3;
    ASSERT_GT(lm().FailedCost, 0);
    ASSERT_TRUE(panel->SendMessage("BuyFailed"));
    EXPECT_EQ(InitScript::Gems, 3);
    EXPECT_EQ(game.world.store().GetInt(keys::kGems), 3);
    EXPECT_EQ(lm().gameStatus(), GameState::Playing);

    // The purchase granted 30 seconds, which must run out first; a wait of 40 leaves room for
    // that.
    ASSERT_TRUE(game.RunUntilState(GameState::GameOver, 40));
    game.world.StepSeconds(1);
    ASSERT_TRUE(panel->SendMessage("BuyFailed"));  // too few gems: nothing is bought
    EXPECT_EQ(InitScript::Gems, 3);
    EXPECT_EQ(lm().gameStatus(), GameState::GameOver);
    EXPECT_TRUE(panel->activeInHierarchy());
}

TEST_F(LimitsTest, TimeBonusPieceAddsFiveSecondsAndFliesOff) {
    ASSERT_TRUE(StartWithPieces(game, Level5("LIMIT 1/60\n"), kRowOfZeros));
    // The middle piece of the chain carries the bonus as a child object, which is how the piece is
    // marked.
    Item* piece = PieceAt(game, 1, 4);
    engine::GameObject& bonus = game.world.CreateObject("5sec", &piece->gameObject());
    // The reference turns false once the object is destroyed, so it can be tested after the bonus
    // is gone, when the plain C++ reference must not be used.
    const engine::Ref<engine::GameObject> bonusRef = &bonus;
    const int before = lm().Limit;
    DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
    // Stops at whichever comes first: the piece switched off or the bonus detached from it. The
    // parent check below then tells whether the bonus got away in time.
    ASSERT_TRUE(game.world.RunUntil(
        [&] {
            return !piece->gameObject().activeInHierarchy() ||
                   bonus.parent() != &piece->gameObject();
        },
        2));
    ASSERT_TRUE(bonusRef);
    EXPECT_NE(bonus.parent(), &piece->gameObject());  // it flies on without the piece
    // The timer may tick once while the chain resolves, so one second is allowed for: from 58 the
    // limit must be at least 62.
    EXPECT_GE(lm().Limit, before + 5 - 1);
    game.world.StepSeconds(1.1f);
    EXPECT_FALSE(bonusRef);  // gone a second after it flew off
}

}  // namespace
}  // namespace bloom::test
