#pragma once
// The reward screens made in code: the star chest panel, the prize wheel and the rating
// popup on the global canvas, and the map's buttons for them, the daily ticket and the
// offer countdown.

#include "engine/engine.h"

namespace bloom {

void BuildRewardScreens(engine::World& w, engine::GameObject& global, engine::GameObject& mapCanvas,
                        engine::GameObject& profile);

}  // namespace bloom
