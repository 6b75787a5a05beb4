// Calls of the level flow into parts of the game that are still to come. Each does the
// least the flow needs so that a level can be played from the map and back; the part
// that owns the rule replaces the definition here with its own.

#include "level/level_manager.h"

namespace bloom {

// Boosts: arming and spending an in-level boost button. Until the buttons exist nothing
// can be armed, so this only disarms.
void LevelManager::SetActivatedBoost(BoostIcon*) {
    activatedBoost.reset();
}

// Boosts: the pre-game boosts; with none to apply play starts at once.
void LevelManager::SetPreBoosts() {
    SetGameStatus(GameState::Playing);
}

}  // namespace bloom
