/*
 * Holds the ingredient kinds in one fixed list, built on first use and shared by reference with
 * callers.
 */
#include "content/ingredients.h"

namespace bloom {

const std::vector<IngredientKind>& IngredientCatalogue() {
    static const std::vector<IngredientKind> catalogue = {
        {"Acorn", "ingredient_0"},
        {"Mushroom", "ingredient_1"},
        {"Strawberry", "ingredient_2"},
        {"Pinecone", "ingredient_3"},
    };
    return catalogue;
}

}  // namespace bloom
