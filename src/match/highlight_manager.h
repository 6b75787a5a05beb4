#pragma once
// The line preview while a chain is drawn: the cells the chain's striped pieces will clear
// light up, through the cell of the piece just added, with the lines of striped pieces
// those lines cross.

#include <vector>

#include "engine/object.h"

namespace bloom {

class Item;
class Square;

class HighlightManager {
  public:
    /// The striped pieces of the chain being drawn.
    static thread_local std::vector<engine::Ref<Item>> extraItems;
    /// Striped pieces the previewed lines cross (stops the recursion).
    static thread_local std::vector<engine::Ref<Item>> crossedExtraItems;

    static void SelectItem(Item& i);
    static void DeselectItem(Item& removed, Item& hovered);
    static void LightItem(Item& i);
    static void LightRow(Square& s);
    static void LightColumn(Square& s);
    static void LightCross(Square& s);
    static void LightExtraItem(Item& i);
    static bool CheckCrossedItem(Square& s);
    static void ClearHighlight(bool boost = false);
    static void StopAndClearAll();
    static void LightSquare(Square& s);
};

}  // namespace bloom
