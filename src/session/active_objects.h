#pragma once
// The active objects of a tree, in the game's tree order.

#include <functional>

#include "engine/object.h"

namespace bloom {

/// Pre-order walk over the active objects under `root` (not `root` itself).
void ForEachActive(const engine::GameObject& root,
                   const std::function<void(engine::GameObject&)>& visit);

}  // namespace bloom
