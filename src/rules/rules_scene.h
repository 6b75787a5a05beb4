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

/// Draws the "panel" picture over the whole of `parent` with its wooden frame kept
/// `border` canvas units thick whatever the parent's size (a child "Frame").
/// A picture on a screen that takes no pointer, keeping its aspect inside `size`.
engine::GameObject& MakeImage(engine::World& w, engine::GameObject& parent, const char* name,
                              const char* sprite, engine::Vec2 size, engine::Vec2 at = {});
engine::GameObject& AddPanelFrame(engine::World& world, engine::GameObject& parent, float border);

}  // namespace bloom
