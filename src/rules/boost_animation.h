#pragma once
// The effect of an aimed boost on its cell. Its animation calls ShowEffect at the flash and
// OnFinished at its end, which is when the boost acts on the board.

#include <string>

#include "engine/engine.h"

namespace bloom {

class Square;

class BoostAnimation : public engine::Component {
  public:
    BoostAnimation();

    engine::Ref<Square> square;
    std::string appearingEffect = "Prefabs/Effects/Appearing";
    std::string firework = "Prefabs/Effects/Firework";

    void ShowEffect();
    /// The boost acts: which one is read from the controller's waitingBoost.
    void OnFinished();

  private:
    bool finished_ = false;
};

/// Waits for the pre-game colour mix's animation: it recolours pieces at its action point
/// and starts play at its end.
class ColorfulMix : public engine::Component {
  public:
    ColorfulMix();
};

}  // namespace bloom
