#pragma once
// What the level rules need on screen: the goal icon and score popup templates, the bomb
// timer label and wick, and in the level's canvas the score, the limit, the score bar with
// its star marks, the goal holders, the level-end banner and the no-moves notice. Also the
// hint finder, the bomb failure animator and the keep-playing button of the failure panel.

#include "engine/engine.h"

namespace bloom {

class LevelManager;

/// "Prefabs/CollectGUIObj", "Prefabs/PopupScore", "Prefabs/BombTimerText",
/// "Prefabs/Effects/WickBurning".
void RegisterRulesTemplates(engine::World& world);

/// Builds the rules' objects into the game scene and wires them to the level controller.
/// `levelCanvas` is "Level/Canvas", `global` is "CanvasGlobal".
void BuildRulesScene(engine::World& world, LevelManager& level, engine::GameObject& levelCanvas,
                     engine::GameObject& global);

}  // namespace bloom
