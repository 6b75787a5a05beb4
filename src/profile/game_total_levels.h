#pragma once
// The number of levels of the game: the number of buttons on the map, counted when the
// map's button holder is created.

#include "engine/engine.h"

namespace bloom {

class GameTotalLevels : public engine::Component {
  public:
    static thread_local int totalLevelsNum;

    /// Layout tool: stores where every child of `parent` stands ("Level_X_" + i, "Level_Y_" + i).
    static void SavePositions(engine::GameObject& parent);

  protected:
    void Awake() override;
};

}  // namespace bloom
