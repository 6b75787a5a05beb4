#pragma once
// The first level's chain lesson: once the hint finder has found a chain on level 1, a
// dimming overlay shows and the chain's pieces and cells are drawn above it while a hand
// moves from piece to piece. The first press on the board takes it away for the rest of the
// run; a press before it showed means it never shows.

#include <vector>

#include "engine/engine.h"
#include "level/game_state_events.h"

namespace bloom {

class Item;

class TutorialManager : public engine::Component {
  public:
    static thread_local TutorialManager* Instance;

    /// The chain being taught, nearest pieces first from its first one.
    std::vector<engine::Ref<Item>> items;
    /// The overlay with the hand; hidden until shown.
    engine::Ref<engine::GameObject> tutorial;
    /// The overlay has been shown or pressed away in this run.
    bool showed = false;

    /// A level was built: on level 1, wait for the hint finder's chain.
    void CheckNewTarget();
    /// The pointer was pressed during play: on level 1 the lesson ends for the run.
    void DisableTutorial();
    void ShowStarsTutorial();
    /// Cells of the taught pieces draw at `num`, the pieces at `num` + 2.
    void ChangeLayerNum(int num);
    /// Where the hand goes: each piece's position moved by (+1, -1), in `items` order.
    std::vector<engine::Vec3> GetItemsPositions() const;
    /// Orders by the distance from the first taught piece; 0 when either is gone.
    int SortByDistance(const Item* a, const Item* b) const;
    /// The overlay is up.
    bool shown() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::Routine WaitForHint();
    /// Takes the overlay down without ending the lesson.
    void Hide();
    GameStateEvents::Id loadedId_ = 0, startId_ = 0, mapId_ = 0;
};

/// The hand of the overlay: it glides along the taught chain at 3 units a second and
/// starts again from the first piece.
class HandTutorial : public engine::Component {
  public:
    static constexpr float kSpeed = 3;
    engine::Ref<TutorialManager> tutorialManager;

    void PrepareAnimateHand();

  protected:
    void OnEnable() override;

  private:
    engine::Routine AnimateHand();
};

}  // namespace bloom
