#pragma once
// Listens to the level controller's notifications while active: the map allows dragging
// and the level-start dialog stops it.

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

    std::vector<std::pair<GameStateEvents*, GameStateEvents::Id>> subscriptions_;
};

}  // namespace bloom
