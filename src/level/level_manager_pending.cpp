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

// Score display: the popup text and the star bar come with it; the score itself counts.
void LevelManager::PopupScore(int value, engine::Vec3, int) {
    Score += value;
}

// Goals: counting destroyed pieces and blocks towards the level's goal.
void LevelManager::CheckCollectedTarget(engine::GameObject&) {}

// Boosts: the pre-game boosts; with none to apply play starts at once.
void LevelManager::SetPreBoosts() {
    SetGameStatus(GameState::Playing);
}

// Limits: the seconds countdown of a time level.
void LevelManager::RestartTimer() {}

// Goal display: the in-level goal strip.
void LevelManager::InitTargets() {}

// Score bar and goal panels.
void LevelManager::ResetLevelDisplay() {}

// Level-end bonus: the remaining moves turn into striped pieces before the win.
engine::Routine LevelManager::PreWinAnimationsCor() {
    SetGameStatus(GameState::Win);
    co_return;
}

// Reshuffle: a board without possible chains is filled anew.
engine::Routine LevelManager::NoMatchesCor() {
    co_return;
}

// Hints: the possible-move watcher.
void LevelManager::CheckPossibleCombines() {}

// Advertisements.
void LevelManager::PreloadInterstitial() {}
void LevelManager::OfferInterstitial(AD_TYPE) {}
bool LevelManager::IsAdShowing() const {
    return false;
}

// Map camera: dragging and the bounded position come with the level map.
void LevelManager::SetMapScrolling(bool) {}

void LevelManager::MoveCameraX(float x) {
    engine::Vec3 p = transform().position();
    p.x = x;
    transform().SetPosition(p);
}

}  // namespace bloom
