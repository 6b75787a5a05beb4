#pragma once
// The hint finder: after every move and whenever play resumes it looks for three pieces of
// one colour that can be drawn as a chain, and makes them wobble while the player is idle.
// A board without any such trio is reshuffled.

#include <vector>

#include "engine/engine.h"

namespace bloom {

class Item;
class Square;

class TipsManager : public engine::Component {
  public:
    static thread_local TipsManager* THIS;

    /// A hint display got past its first delay since the current search began.
    bool gotTip = false;
    /// Hint displays running past their first delay (at most one goes on).
    int corCount = 0;
    /// The pieces of the shape under test, then of the hint.
    std::vector<engine::Ref<Item>> nextMoveItems;
    int maxRow = 0;
    int maxCol = 0;

    /// Starts a search routine.
    void StartSearch();
    engine::Routine CheckPossibleCombines();
    /// The board's first hint in search order, or an empty list: the search itself, without
    /// its waits. Takes the board size at the call.
    std::vector<Item*> FindTip();
    /// The level controller's cell, arguments in row, column order.
    Square* GetSquare(int row, int col) const;
    /// Adds the cell's piece when it has colour COLOR (and, for the cell the chain starts
    /// on, when the cell is no cage).
    void CheckSquare(Square* square, int COLOR, bool moveThis);
    void showTip(std::vector<engine::Ref<Item>> list);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    // The board as the search reads it, taken once per search: a plain grid of pointers and
    // flags, so that the 22 shapes of every cell and colour never go through the level's
    // cell lookup and checked references.
    struct Cell {
        Item* item = nullptr;  // the cell's piece, or null
        int color = -1;
        bool cage = false;
        bool canGoInto = false;
        bool present = false;  // false: no cell there
    };
    engine::Routine showTipCor(std::vector<engine::Ref<Item>> list);
    const Cell* CellAt(int r, int c) const;
    static Item* Matching(const Cell* cell, int color, bool moveThis);
    bool TryShapes(int c, int r, int color);
    bool TryCross(int c, int r, int color);
    std::vector<Cell> cells_;  // the board of the search under way
};

}  // namespace bloom
