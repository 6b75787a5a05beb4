#pragma once
// The ingredient catalogue: the kinds a COLLECT level can ask for, in goal-entry order.

#include <vector>

#include "level/level_data.h"

namespace bloom {

/// Acorn, Mushroom, Strawberry, Pinecone (sprites "ingredient_0" ... "ingredient_3").
const std::vector<IngredientKind>& IngredientCatalogue();

}  // namespace bloom
