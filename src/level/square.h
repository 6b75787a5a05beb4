#pragma once
// One board cell: its kind, the stack of block and obstacle layers covering it, its cage
// strength and the piece standing on it.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "level/square_types.h"

namespace bloom {

class Item;
class LevelManager;

// What a cell needs of its piece (src/match/item.h), kept to these calls:
//   void Item::CheckNeedToFall(Square* target)   start falling into `target`
//   bool Item::IsExtraItem() const               striped pieces
//   the piece's object (a Component), destroyed when a thriving block takes the cell

class Square final : public engine::Component {
  public:
    engine::Ref<Square> square;  // the cell itself, set when it becomes active
    engine::Ref<Item> item;
    int row = 0;
    int col = 0;
    SquareTypes type = SquareTypes::EMPTY;
    /// Layers, bottom first; each layer object carries a Square whose `type` is its kind.
    std::vector<engine::Ref<Square>> block;
    int cageHP = 0;
    int cageHPPreview = 0;
    std::string explosionEffect = "Prefabs/Effects/ThrivingExplosion";
    std::string iceBurstEffect = "Prefabs/Effects/IceBurst";
    bool hightlighted = false;

    // --- neighbours (top is row - 1); with `safe` the coordinates are clamped ----------
    Square* GetNeighborLeft(bool safe = false) const;
    Square* GetNeighborRight(bool safe = false) const;
    Square* GetNeighborTop(bool safe = false) const;
    Square* GetNeighborBottom(bool safe = false) const;
    /// The existing orthogonal neighbours: below, above, left, right.
    std::vector<Square*> GetAllNeghbors() const;

    // --- what the cell's kind allows ------------------------------------------------
    bool IsNone() const;
    bool CanGoInto() const;
    bool CanGoOut() const;
    bool CanFallInto() const;
    bool IsHaveDestroybleObstacle() const;
    /// This cell or one above it in its column is a cage, solid, permanent or thriving
    /// cell: new pieces cannot reach it from the top.
    bool IsHaveSolidAbove() const;
    bool IsExtraItem() const;

    /// Creates the cell's piece; defined with the pieces (src/match). A hole gets none.
    Item* GenItem(bool falling = true);
    /// Lets this cell's piece fall into the first real cell below, across holes.
    void FallOut();
    /// One hit on the cell's layers; clearing it also hits solid and thriving neighbours.
    void DestroyBlock();

    void SetCage(int cageHP_);
    /// Damages a cage; true when it is broken (or there is no cage to hold the piece).
    bool CheckDamage(int damage);
    /// Damages a cage by the current chain length plus `extraDamage`.
    bool IsCageGoingToBroke(int extraDamage);
    void HighLight(bool on, float shade);
    /// Whether switching the highlight off would change anything: the cell is lit, or its
    /// picture may show a colour other than white.
    bool MayShowHighlight() const { return hightlighted || shaded_; }

    /// The cell's picture (its SpriteRenderer), if it has one.
    engine::SpriteRenderer* sprite() const;

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    engine::Routine Pulse(float shade);
    // Whether the picture may show a colour other than white: its first colour is not
    // known, and only the highlight (and its pulse) tints it after that.
    bool shaded_ = true;
    void Burst();
    void ThrowLayer(Square& top);
    LevelManager* level() const;
};

}  // namespace bloom
