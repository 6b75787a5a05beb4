#pragma once
// The decision after a settled move, a landed goal flight or a tick of the timer: does the
// level go on, is it won, or is it lost?

#include "level/level_data.h"

namespace bloom {

enum class LevelOutcome { GoOn, Win, Lose };

/// What the goal's progress means for the level. `rest` is what is left of the goal entries
/// (COLLECT and ITEMS). Reads the limit as it stands: no limit left is Limit <= 0.
LevelOutcome JudgeLevel(const LevelData& level, int score, int rest, int targetStarsScore);

}  // namespace bloom
