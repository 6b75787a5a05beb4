#pragma once
// Listens to the level controller's notifications while active: the map allows dragging
// and the level-start dialog stops it; both, and each level's start and end, are reported
// to analytics.

#include <vector>

#include "engine/engine.h"
#include "level/game_state_events.h"

namespace bloom {

class EventsListener : public engine::Component {
  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnMapState();
    void OnMenuPlay();
    void OnEnterGame();
    void OnWin();
    void OnLose();

    // A level's end is reported once per attempt, whatever enters Win or GameOver again.
    bool winReported_ = false;
    bool loseReported_ = false;

    std::vector<std::pair<GameStateEvents*, GameStateEvents::Id>> subscriptions_;
};

}  // namespace bloom
