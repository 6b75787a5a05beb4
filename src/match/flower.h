#pragma once
// The flying bonus: a flower that waits until the board is still, flies to a random plain
// piece and turns it into a striped piece. The level controller keeps a pool of them.

#include "engine/engine.h"

namespace bloom {

class Item;

class Flower final : public engine::Component {
  public:
    /// The piece the flower is heading for.
    engine::Ref<Item> item;
    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<engine::ParticleSystem> trail;

    /// In flight while its picture is shown; free for the pool otherwise.
    bool InFlight() const { return sprite && sprite->enabled(); }
    /// Shows the flower and starts its flight from `pos1`. directFly: the fast flight of
    /// the level-end bonus.
    void StartFly(engine::Vec3 pos1, bool directFly);
    /// End of a flight: hide, apply the piece's new kind, free the board.
    void AnimCallBack();

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    engine::Routine FlyCor(engine::Vec3 pos1, bool directFly);
    void Hide();
    void SetTrailGravity(float g);
};

}  // namespace bloom
