#pragma once
// The level map made in code: the meadow backdrop repeated upwards, one button per level
// along its winding path, the player's marker, the map camera's bounds and the map's own
// screen (lives with their countdown, gems, tickets, back to the marker).

#include <vector>

#include "engine/engine.h"

namespace bloom {

class LevelManager;

/// Width of the map in world units; the backdrop is scaled to it.
inline constexpr float kMapWidth = 16;

/// Points along the path of `tiles` backdrop pictures stacked from y = 0 upwards, one
/// every `spacing` world units, starting at the bottom.
std::vector<engine::Vec3> MapPathWaypoints(int tiles, float spacing);

/// The number of levels the game has: Levels/1, Levels/2, ... while they exist.
int CountLevels(engine::World& world);

/// Builds everything under `map` ("LevelsMap"); the camera gets its MapCamera.
void BuildMapScene(engine::World& w, engine::GameObject& map, engine::GameObject& camera,
                   engine::GameObject& profile);

}  // namespace bloom
