// The level lifecycle: entering a level from the map, the state entry actions, pause,
// losing, winning and back to the map.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile/init_script.h"
#include "rules/popup.h"
#include "support/game_fixture.h"

namespace bloom {
namespace {

using test::GameFixture;

// Drives LevelManager through its states in the fixture's world and checks what each change leaves
// behind: status, active objects, lives, stored values, music and popups. The tests load kLevel
// where they need a board, then set the status directly, press keys or send messages to popups.
// Some effects show up at once, inside the call; others need the world stepped, such as a popup
// that has to finish opening, so the place of a step among the checks matters. EventLog hooks into
// LevelManager's static events to record their order.
const char* const kLevel =
    "MODE 0\nSIZE 5/6\nLIMIT 0/12\nCOLOR LIMIT 4\nSTARS 100/200/300\n"
    "10 10 10 10 10\n10 20 10 20 10\n10 10 00 10 10\n10 13 10 14 10\n10 10 10 10 10\n"
    "10 10 10 10 10\n";

// Records the notifications raised, in order, for as long as it lives.
class EventLog {
  public:
    // Recording begins here, so events raised before the log was built are missing from names.
    // Tests create it just before the action they examine.
    EventLog() {
        Listen(LevelManager::OnMapState, "OnMapState");
        Listen(LevelManager::OnEnterGame, "OnEnterGame");
        Listen(LevelManager::OnLevelLoaded, "OnLevelLoaded");
        Listen(LevelManager::OnMenuPlay, "OnMenuPlay");
        Listen(LevelManager::OnMenuComplete, "OnMenuComplete");
        Listen(LevelManager::OnWin, "OnWin");
        Listen(LevelManager::OnLose, "OnLose");
    }
    // The events are static and outlive the log, while the callbacks hold its this pointer. Left
    // subscribed, they would write into a destroyed object on the next raise.
    ~EventLog() {
        for (auto& [event, id] : subs_) event->Remove(id);
    }
    // A copy would carry the same subscription ids and remove them in its own destructor, cutting
    // off the original, whose this pointer the callbacks hold.
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<std::string> names;
    // Optional hook, run inside the raise and after the name is recorded, so a test can sample the
    // game at that very moment.
    std::function<void(const std::string&)> onEvent;

  private:
    // Keeps the address of e for the destructor, so the event must outlive the log. The name is
    // copied into the callback.
    void Listen(GameStateEvents& e, std::string name) {
        subs_.emplace_back(&e, e.Add([this, name] {
            names.push_back(name);
            if (onEvent) onEvent(name);
        }));
    }
    std::vector<std::pair<GameStateEvents*, GameStateEvents::Id>> subs_;
};

int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Counts from the start of the audio object's record, not from the last check, so repeated calls
// give running totals.
int Played(const engine::NullAudio& audio, const std::string& clip) {
    int n = 0;
    for (const auto& p : audio.played) n += p.clip == clip;
    return n;
}

// Down and up each get a step of their own; queued together, both changes would fall into the same
// step. The release also leaves the key ready for another press.
void PressBack(engine::World& world) {
    world.input().QueueKey(engine::Key::Back, true);
    world.Step();
    world.input().QueueKey(engine::Key::Back, false);
    world.Step();
}

void PressKey(engine::World& world, engine::Key key) {
    world.input().QueueKey(key, true);
    world.Step();
    world.input().QueueKey(key, false);
    world.Step();
}

TEST_F(GameFixture, ControllerStartsOnTheMapWithPools) {
    EXPECT_EQ(LevelManager::THIS, &level());
    EXPECT_EQ(LevelManager::Instance, &level());
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    EXPECT_FALSE(game.IsActive("Level")) << "the in-level screen starts hidden";
    EXPECT_EQ(level().itemExplPool.size(), 20u);
    for (const auto& e : level().itemExplPool) ASSERT_TRUE(e);
    EXPECT_EQ(level().ingrCountTarget.size(), 4u);
}

TEST_F(GameFixture, FromTheMapToTheFirstMove) {
    game.ShowMap();
    EXPECT_EQ(game.audio().music, "music[0]");
    EXPECT_TRUE(game.IsActive("LevelsMap"));
    EXPECT_TRUE(InitScript::mapScrolling);
    ASSERT_EQ(InitScript::Lifes, 5);

    game.SetLevelText(2, kLevel);
    game.world.store().SetInt("OpenLevel", 2);
    engine::GameObject* menuPlay = game.Object("CanvasGlobal/MenuPlay");
    ASSERT_NE(menuPlay, nullptr);
    menuPlay->SetActive(true);
    game.world.Step();

    // Built after ShowMap and the opening of the dialog, so the list below starts with what Play
    // causes.
    EventLog log;
    std::vector<GameState> states;
    menuPlay->SendMessage("Play");
    // The status is sampled before the first step, because PrepareGame is set within the Play call
    // and could be gone once the world moves on.
    states.push_back(level().gameStatus());
    EXPECT_FALSE(menuPlay->activeSelf()) << "the dialog closes";
    // Starting costs one life, 5 to 4, and the new count is written to the store as well.
    EXPECT_EQ(InitScript::Lifes, 4);
    EXPECT_EQ(game.world.store().GetInt("Lifes"), 4);
    EXPECT_EQ(game.audio().music, "music[1]");
    EXPECT_TRUE(game.IsActive("Level/Canvas/PrePlay"));
    EXPECT_FALSE(game.IsActive("LevelsMap"));
    EXPECT_TRUE(level().goAdOnce);
    EXPECT_EQ(level().currentLevel, 2);

    // The condition doubles as a recorder: it appends a status when it differs from the last one,
    // so a state that lasts many steps appears once. back() is valid because one entry was pushed
    // above.
    ASSERT_TRUE(game.world.RunUntil(
        [&] {
            if (states.back() != level().gameStatus()) states.push_back(level().gameStatus());
            return level().gameStatus() == GameState::Playing;
        },
        5));
    EXPECT_EQ(states, (std::vector<GameState>{GameState::PrepareGame, GameState::WaitForPopup,
                                              GameState::Playing}));
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnEnterGame", "OnLevelLoaded"}));
    EXPECT_FALSE(game.IsActive("Level/Canvas/PrePlay"));
    EXPECT_TRUE(game.IsActive("GameField"));
    EXPECT_TRUE(game.IsActive("Level"));
    // SIZE 5/6 gives 5 x 6 = 30 cells, holes included.
    EXPECT_EQ(level().squaresArray.size(), 30u);
    EXPECT_EQ(game.Cell(1, 1).type, SquareTypes::BLOCK);
    EXPECT_EQ(game.Cell(2, 2).type, SquareTypes::NONE);
    EXPECT_EQ(game.Cell(3, 3).type, SquareTypes::SOLIDBLOCK);
    // The two cells written as 20 in kLevel.
    EXPECT_EQ(level().targetBlocks, 2);
    // Of the 30 cells, the hole (00) and the solid block (14) take no piece, which leaves 28. The
    // cell written as 13 does take one.
    EXPECT_EQ(level().GetItems().size(), 28u) << "every cell that takes a piece has one";
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 1);
}

// With no lives, Play must change neither the status nor the dialog; it opens the shop on top of
// them.
TEST_F(GameFixture, PlayWithoutLivesOpensTheLifeShop) {
    InitScript::Lifes = 0;
    game.ShowMap();
    game.SetLevelText(1, kLevel);
    engine::GameObject* menuPlay = game.Object("CanvasGlobal/MenuPlay");
    menuPlay->SetActive(true);
    menuPlay->SendMessage("Play");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    EXPECT_TRUE(menuPlay->activeSelf());
    EXPECT_TRUE(game.IsActive("CanvasGlobal/LiveShop"));
}

TEST_F(GameFixture, UnreadableLevelNeverStarts) {
    game.ShowMap();
    game.world.store().SetInt("OpenLevel", 77);
    // No text was set for level 77, so loading fails inside this call and the status is back at
    // Map when it returns, with no step in between.
    level().SetGameStatus(GameState::PrepareGame);
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    ASSERT_TRUE(level().loadError);
    EXPECT_EQ(InitScript::Lifes, 5) << "the life is given back";
    EXPECT_FALSE(game.IsActive("Level/Canvas/PrePlay"));
    EXPECT_TRUE(game.IsActive("LevelsMap"));
}

TEST_F(GameFixture, ReturningToTheMapClearsTheBoard) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    // A Ref reads false once its object is destroyed. It shows that the old cell is really gone
    // and not merely hidden along with GameField, which is why it is checked after a step.
    engine::Ref<Square> cell = &game.Cell(0, 0);
    EventLog log;
    level().SetGameStatus(GameState::Map);
    EXPECT_FALSE(game.IsActive("GameField"));
    EXPECT_FALSE(game.IsActive("Level"));
    EXPECT_TRUE(game.IsActive("LevelsMap"));
    EXPECT_EQ(log.names, std::vector<std::string>{"OnMapState"});
    game.world.Step();
    EXPECT_FALSE(cell);
    EXPECT_EQ(level().GameField->children().size(), 0u);
}

TEST_F(GameFixture, TestLevelStartsStraightFromTheMapOnce) {
    game.SetLevelText(6, kLevel);
    game.world.store().SetInt("OpenLevel", 6);
    game.world.store().SetInt("OpenLevelTest", 1);
    game.ShowMap();
    EXPECT_EQ(level().gameStatus(), GameState::PrepareGame);
    // The flag is used up on the first entry. Otherwise the return to Map at the end of this test
    // would start the level again.
    EXPECT_EQ(game.world.store().GetInt("OpenLevelTest"), 0);
    ASSERT_TRUE(game.RunUntilState(GameState::Playing, 5));
    EXPECT_EQ(level().currentLevel, 6);
    level().SetGameStatus(GameState::Map);
    EXPECT_EQ(level().gameStatus(), GameState::Map);
}

TEST_F(GameFixture, SettingPlayingAgainRunsItsEntryAgain) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    // Time scale and screen are disturbed first, so that the entry actions have something to
    // restore. Setting the current status again must not be skipped as no change.
    game.world.clock().timeScale = 0.5f;
    level().Level->SetActive(false);
    level().SetGameStatus(GameState::Playing);
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 1);
    EXPECT_TRUE(game.IsActive("Level"));
}

// One loss passes through GameOver twice, first by the direct call and then from the popup. Sound
// and OnLose therefore double, while goAdOnce has to stay false throughout.
TEST_F(GameFixture, GameOverTwice) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    EventLog log;
    level().Limit = 0;
    level().SetGameStatus(GameState::GameOver);
    EXPECT_EQ(level().adType, AD_TYPE::FAIL);
    EXPECT_FALSE(level().goAdOnce) << "the level result is reported once";
    EXPECT_FALSE(game.audio().playing);
    EXPECT_TRUE(game.IsActive("CanvasGlobal/MenuFailed"));
    EXPECT_EQ(Played(game.audio(), "gameOver[0]"), 1);

    // The failure popup finishes opening with no limit left: GameOver runs again.
    game.world.StepSeconds(0.6f);
    EXPECT_EQ(level().gameStatus(), GameState::GameOver);
    EXPECT_EQ(Played(game.audio(), "gameOver[0]"), 2);
    EXPECT_EQ(Count(log.names, "OnLose"), 2);
    EXPECT_FALSE(level().goAdOnce);

    // Closing it goes back to the map, whose entry uses up the failure advertisement slot.
    game.Object("CanvasGlobal/MenuFailed")->SendMessage("CloseMenu");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
    EXPECT_EQ(level().adType, AD_TYPE::NONE);
    EXPECT_FALSE(game.IsActive("CanvasGlobal/MenuFailed"));
}

TEST_F(GameFixture, AgainAfterFailureRestartsTheLevel) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    // Differs from the file's 12, so the later check can tell a fresh read from a kept value. It
    // is also above zero, unlike in GameOverTwice, where an exhausted limit runs GameOver again.
    level().Limit = 3;
    level().SetGameStatus(GameState::GameOver);
    game.world.StepSeconds(0.6f);
    game.Object("CanvasGlobal/MenuFailed")->SendMessage("Again");
    EXPECT_EQ(level().gameStatus(), GameState::PrepareGame) << "the close does not go to the map";
    // Two starts, the first one and the restart, bring the lives from 5 to 3.
    EXPECT_EQ(InitScript::Lifes, 3);
    EXPECT_EQ(level().Limit, 12) << "the file is read again";
    EXPECT_TRUE(game.RunUntilState(GameState::Playing, 5));
}

// One row of the pause rule: the values forced onto a running level, and in opens whether the Back
// key should bring up the menu.
struct PauseCase {
    LIMIT limitType;
    int limit;
    bool tutorial;
    bool opens;
};

class PauseRules : public GameFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseRules, BackKeyOpensThePauseOnlyWithALimitLeft) {
    const PauseCase c = GetParam();
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    // Set after StartLevel, since loading the file would overwrite the limit.
    level().limitType = c.limitType;
    level().Limit = c.limit;
    level().tuteEnabled = c.tutorial;
    PressBack(game.world);
    EXPECT_EQ(game.IsActive("CanvasGlobal/MenuPause"), c.opens);
}

// The threshold depends on the limit type: one move left is enough, but with a time limit 2 opens
// the menu and 1 does not. The last row has moves to spare and is stopped by the tutorial alone.
INSTANTIATE_TEST_SUITE_P(Limits, PauseRules,
                         ::testing::Values(PauseCase{LIMIT::MOVES, 1, false, true},
                                           PauseCase{LIMIT::MOVES, 0, false, false},
                                           PauseCase{LIMIT::TIME, 2, false, true},
                                           PauseCase{LIMIT::TIME, 1, false, false},
                                           PauseCase{LIMIT::MOVES, 5, true, false}));

TEST_F(GameFixture, PauseOnlyWhilePlaying) {
    game.ShowMap();
    PressBack(game.world);
    EXPECT_FALSE(game.IsActive("CanvasGlobal/MenuPause"));
}

TEST_F(GameFixture, PauseFreezesTimeAndPlayResumes) {
    ASSERT_TRUE(game.StartLevel(3, kLevel));
    PressBack(game.world);
    ASSERT_TRUE(game.IsActive("CanvasGlobal/MenuPause"));
    // Gives the popup time to finish opening; the Pause status and the stopped clock are checked
    // after that.
    game.world.StepSeconds(0.6f);
    EXPECT_EQ(level().gameStatus(), GameState::Pause);
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 0);
    EXPECT_EQ(level().levelNum->text, "Level : 3");

    // Play goes straight back to Playing and restarts the clock, whereas CloseMenu in the next
    // test stops at WaitAfterClose.
    game.Object("CanvasGlobal/MenuPause")->SendMessage("Play");
    EXPECT_EQ(level().gameStatus(), GameState::Playing);
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 1);
    EXPECT_FALSE(game.IsActive("CanvasGlobal/MenuPause"));
}

TEST_F(GameFixture, ClosingThePauseWaitsAndLeavingItLoses) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    PressBack(game.world);
    game.world.StepSeconds(0.6f);
    game.Object("CanvasGlobal/MenuPause")->SendMessage("CloseMenu");
    EXPECT_EQ(level().gameStatus(), GameState::WaitAfterClose);
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 0) << "kept as found";

    // Back opens the pause only while playing, so the level must leave WaitAfterClose first.
    // Entering Playing also sets the time scale back to 1.
    level().SetGameStatus(GameState::Playing);
    PressBack(game.world);
    game.world.StepSeconds(0.6f);
    ASSERT_EQ(level().gameStatus(), GameState::Pause);
    // Leaving through the pause menu counts as a loss: the status becomes GameOver, not Map, and
    // the clock runs again for the failure popup.
    game.Object("CanvasGlobal/MenuPause")->SendMessage("BackToMap");
    EXPECT_EQ(level().gameStatus(), GameState::GameOver);
    EXPECT_FLOAT_EQ(game.world.clock().timeScale, 1);
    EXPECT_TRUE(game.IsActive("CanvasGlobal/MenuFailed"));
    EXPECT_EQ(level().adType, AD_TYPE::FAIL);
}

TEST_F(GameFixture, DeveloperKeysOnlyWhilePlaying) {
    ASSERT_TRUE(game.StartLevel(1, kLevel));
    PressKey(game.world, engine::Key::L);
    EXPECT_EQ(level().Limit, 1);

    level().SetGameStatus(GameState::WaitAfterClose);
    // Any value other than 1 works here, since L sets the limit to 1 and a key that still acted
    // would show.
    level().Limit = 7;
    PressKey(game.world, engine::Key::L);
    PressKey(game.world, engine::Key::W);
    EXPECT_EQ(level().Limit, 7);
    EXPECT_EQ(level().gameStatus(), GameState::WaitAfterClose);

    level().SetGameStatus(GameState::Playing);
    EventLog log;
    // Not PressKey, because its second step could carry the level past PreWinAnimations before the
    // status is read.
    game.world.input().QueueKey(engine::Key::W, true);
    game.world.Step();
    EXPECT_EQ(level().gameStatus(), GameState::PreWinAnimations);
    EXPECT_FALSE(game.audio().playing) << "the music stops for the bonus";
    // The bonus sequence ends in Win, which opens the completion popup.
    ASSERT_TRUE(game.RunUntilState(GameState::Win, 60));
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnMenuComplete", "OnWin"}));
}

TEST_F(GameFixture, WinOpensTheCompletionPopupBetweenItsNotifications) {
    ASSERT_TRUE(game.StartLevel(4, kLevel));
    EventLog log;
    std::vector<bool> popupOpen;
    // Holds one sample per notification. The expected false, true means the popup is still closed
    // at OnMenuComplete and open by OnWin.
    log.onEvent = [&](const std::string&) {
        popupOpen.push_back(game.IsActive("CanvasGlobal/MenuComplete"));
    };
    // The counter is static and may already have a value, so the checks compare with this starting
    // point instead of a fixed number.
    const int counter = InitScript::rateIncrementer;
    // Cleared so that the 4 found below, the number of this level, must come from the win.
    InitScript::rateTemp = 0;
    level().SetGameStatus(GameState::Win);
    EXPECT_EQ(log.names, (std::vector<std::string>{"OnMenuComplete", "OnWin"}));
    EXPECT_EQ(popupOpen, (std::vector<bool>{false, true}));
    EXPECT_EQ(level().adType, AD_TYPE::WIN);
    EXPECT_FALSE(level().goAdOnce);
    EXPECT_EQ(InitScript::rateTemp, 4);
    EXPECT_EQ(InitScript::rateIncrementer, counter + 1);
    level().SetGameStatus(GameState::Win);
    EXPECT_EQ(InitScript::rateIncrementer, counter + 1) << "counted once per level";

    // The completion popup pauses play while open and its close returns to the map.
    game.world.StepSeconds(0.6f);
    game.Object("CanvasGlobal/MenuComplete")->SendMessage("CloseMenu");
    EXPECT_EQ(level().gameStatus(), GameState::Map);
}

// The first start shows the card and stores a mark under tutorial_spikes. The second start of the
// same level finds the mark in the same store and keeps the card hidden.
TEST_F(GameFixture, TutorialCardShowsOnlyOnTheFirstVisit) {
    ASSERT_TRUE(game.StartLevel(16, kLevel));
    EXPECT_TRUE(game.IsActive("CanvasGlobal/Tutorial"));
    EXPECT_EQ(game.world.store().GetInt("tutorial_spikes"), 1);
    game.Object("CanvasGlobal/Tutorial")->SendMessage("PlayTutorial");
    EXPECT_FALSE(game.IsActive("CanvasGlobal/Tutorial"));

    level().SetGameStatus(GameState::Map);
    ASSERT_TRUE(game.StartLevel(16, kLevel));
    EXPECT_FALSE(game.IsActive("CanvasGlobal/Tutorial"));
}

TEST_F(GameFixture, ListenerFollowsItsActivation) {
    engine::GameObject* listener = game.Object("EventsListener");
    ASSERT_NE(listener, nullptr);
    // Set to the opposite of what the event should produce, so a listener that does nothing is
    // noticed.
    InitScript::mapScrolling = false;
    LevelManager::OnMapState.Invoke();
    EXPECT_TRUE(InitScript::mapScrolling);
    level().MenuPlayEvent();
    EXPECT_FALSE(InitScript::mapScrolling);

    // Deactivation must end the subscription: the flag is false at this point and the raise that
    // follows would otherwise turn it true.
    listener->SetActive(false);
    LevelManager::OnMapState.Invoke();
    EXPECT_FALSE(InitScript::mapScrolling);
}

TEST(GameStateEvents, RaisingWithoutListenersOrWhileUnsubscribing) {
    GameStateEvents e;
    e.Invoke();
    int a = 0, b = 0;
    // Declared before the first listener, which captures it by reference. It gets the real id
    // after that listener is added but before the raise, so Remove sees the right value.
    GameStateEvents::Id second = 0;
    // Removes the other listener in the middle of a raise. Invoke has to cope with its list
    // changing under it and must skip the removed entry, leaving b at 0 and one listener
    // registered.
    e.Add([&] {
        ++a;
        e.Remove(second);
    });
    second = e.Add([&] { ++b; });
    e.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "removed by an earlier listener of the same raise";
    EXPECT_EQ(e.size(), 1u);
}

}  // namespace
}  // namespace bloom
