#pragma once
// The boosts' screens and effects: the row of in-level boost buttons under the board, the
// two pre-game buttons of the level-start dialog, the boost shop and the boost explanation,
// and the effect templates the boosts instantiate.

#include "engine/engine.h"

namespace bloom {

class LevelManager;

void RegisterBoostTemplates(engine::World& world);
/// "Level/Canvas/Boosts": the in-level buttons, wired into the controller.
void BuildBoostRow(engine::World& w, LevelManager& lm, engine::GameObject& levelCanvas);
/// "Boost1" (Stripes) and "Boost2" (Colorful_bomb) on a dialog's card at height y.
void AddPreGameBoosts(engine::World& w, engine::GameObject& card, float y);
/// "CanvasGlobal/BoostShop" and "CanvasGlobal/BoostInfo".
void BuildBoostPopups(engine::World& w, engine::GameObject& global);

}  // namespace bloom
