#pragma once
// General parts of a screen, for the rules' objects and the game's screens alike: a
// rectangle in its parent, a point to pin it to, a picture, the panel's wooden frame, and
// two behaviours (shrink to fit the parent, hide a while after showing).

#include "engine/engine.h"
#include "engine/ui.h"

namespace bloom {

/// Hides its object a while after it was shown (the no-moves notice).
class AutoHide : public engine::Component {
  public:
    float after = 1.5f;

  protected:
    void OnEnable() override;

  private:
    engine::Routine HideLater();
};

/// Shrinks its object evenly until its rectangle fits its parent's: the goal strip grows
/// with the number of goals and the panel narrows on tall screens.
class FitInParent : public engine::Component {
  protected:
    void LateUpdate() override;
};

engine::RectTransform& AddRect(engine::GameObject& obj, engine::Vec2 size, engine::Vec2 at = {});
/// Anchors and pivot at one point of the parent: (0, 1) is its top-left corner.
void Pin(engine::RectTransform& r, engine::Vec2 anchor);

/// A picture on a screen that takes no pointer, keeping its aspect inside `size` unless
/// `keepAspect` is false (then it fills `size`).
engine::GameObject& MakeImage(engine::World& w, engine::GameObject& parent, const char* name,
                              const char* sprite, engine::Vec2 size, engine::Vec2 at = {},
                              bool keepAspect = true);
/// Draws the "panel" picture over the whole of `parent` with its wooden frame kept
/// `border` canvas units thick whatever the parent's size (a child "Frame").
engine::GameObject& AddPanelFrame(engine::World& world, engine::GameObject& parent, float border);

}  // namespace bloom
