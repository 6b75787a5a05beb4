#include "level/events_listener.h"

#include "level/level_manager.h"
#include "profile/init_script.h"

namespace bloom {

void EventsListener::OnEnable() {
    auto subscribe = [this](GameStateEvents& event, GameStateEvents::Handler handler) {
        subscriptions_.emplace_back(&event, event.Add(std::move(handler)));
    };
    subscribe(LevelManager::OnMapState, [this] { OnMapState(); });
    subscribe(LevelManager::OnMenuPlay, [this] { OnMenuPlay(); });
    // The others are heard but change nothing here.
    for (GameStateEvents* e :
         {&LevelManager::OnEnterGame, &LevelManager::OnLevelLoaded, &LevelManager::OnMenuComplete,
          &LevelManager::OnStartPlay, &LevelManager::OnWin, &LevelManager::OnLose})
        subscribe(*e, [] {});
}

void EventsListener::OnDisable() {
    for (auto& [event, id] : subscriptions_) event->Remove(id);
    subscriptions_.clear();
}

// The screen reports to analytics join these when the analytics layer exists.
void EventsListener::OnMapState() {
    InitScript::mapScrolling = true;
}

void EventsListener::OnMenuPlay() {
    InitScript::mapScrolling = false;
}

}  // namespace bloom
