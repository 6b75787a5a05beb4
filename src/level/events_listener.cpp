/*
 * Listens to the level controller's state events while enabled and passes them on as screen
 * changes and level results to the analytics. The map and play-menu events also switch map
 * scrolling on and off. Entering a level clears two flags that limit the win and the loss to one
 * report each.
 */
#include "level/events_listener.h"

#include "ads/analytics.h"
#include "level/level_manager.h"
#include "profile/init_script.h"

namespace bloom {

void EventsListener::OnEnable() {
    auto subscribe = [this](GameStateEvents& event, GameStateEvents::Handler handler) {
        // The event's address is kept with the id, because OnDisable needs both to remove the
        // handler. The handlers capture `this`, so they must not outlast the listener.
        subscriptions_.emplace_back(&event, event.Add(std::move(handler)));
    };
    subscribe(LevelManager::OnMapState, [this] { OnMapState(); });
    subscribe(LevelManager::OnMenuPlay, [this] { OnMenuPlay(); });
    subscribe(LevelManager::OnEnterGame, [this] { OnEnterGame(); });
    subscribe(LevelManager::OnWin, [this] { OnWin(); });
    subscribe(LevelManager::OnLose, [this] { OnLose(); });
    // The others are heard but change nothing here.
    for (GameStateEvents* e :
         {&LevelManager::OnLevelLoaded, &LevelManager::OnMenuComplete, &LevelManager::OnStartPlay})
        subscribe(*e, [] {});
}

void EventsListener::OnDisable() {
    for (auto& [event, id] : subscriptions_) event->Remove(id);
    subscriptions_.clear();
}

namespace {
int CurrentLevel() {
    // Without a level controller the level is reported as 0.
    return LevelManager::THIS ? LevelManager::THIS->currentLevel : 0;
}
std::string LevelScreen(const char* what) {
    return "Level - " + std::to_string(CurrentLevel()) + " " + what;
}
}  // namespace

void EventsListener::OnMapState() {
    AnalyticsU::changeScreen("Garden Map");
    InitScript::mapScrolling = true;
}

void EventsListener::OnMenuPlay() {
    AnalyticsU::changeScreen("Menu Play");
    InitScript::mapScrolling = false;
}

void EventsListener::OnEnterGame() {
    // Cleared on each entry, so a replay of the same level is reported again.
    winReported_ = loseReported_ = false;
    AnalyticsU::changeScreen(LevelScreen("Playing"));
    GameAnalytics::LevelStart(CurrentLevel());
}

void EventsListener::OnWin() {
    // A repeated win event within one attempt would otherwise send LevelEnd twice.
    if (winReported_) return;
    winReported_ = true;
    AnalyticsU::changeScreen(LevelScreen("Completed"));
    GameAnalytics::LevelEnd(CurrentLevel(), LevelManager::Score);
}

void EventsListener::OnLose() {
    if (loseReported_) return;
    loseReported_ = true;
    AnalyticsU::changeScreen(LevelScreen("Failed"));
    GameAnalytics::LevelFailed(CurrentLevel());
}

}  // namespace bloom
