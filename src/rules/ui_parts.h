#pragma once
// General parts of a screen, for the rules' objects and the game's screens alike: a
// rectangle in its parent, a point to pin it to, a picture, the panel's wooden frame, and
// two behaviours (shrink to fit the parent, hide a while after showing).

#include <cstddef>
#include <vector>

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

/// Tells whether anything the size of an object's rectangle is worked out from has changed
/// since the last look: the objects from it up to its canvas (or the screen), the parts each
/// has, their anchors, pivots, sizes and offsets, the canvas's switch and factor and the
/// screen's size. Scales are not read: they leave a rectangle's own size as it is. The
/// first look always tells of a change.
class RectInputs {
  public:
    bool Changed(const engine::GameObject& object);

  private:
    struct Reading {
        float v[13];
    };
    // One object on the way up, with the parts its rectangle is read from. Parts are only
    // ever added at the end of an object's list: the list is the one last seen while its
    // length is and its last part is still there (a part that went reads as null), so the
    // parts found in it are too.
    struct Level {
        const engine::GameObject* object = nullptr;
        const engine::GameObject* parent = nullptr;
        size_t parts = 0;
        engine::Ref<engine::Component> last;
        const engine::Canvas* canvas = nullptr;
        const engine::CanvasScaler* scaler = nullptr;
        const engine::RectTransform* rect = nullptr;
        // What was read there last: how the way ends at it, then its figures.
        Reading seen{};
    };
    bool Same(const engine::GameObject& object, const Level& level) const;
    std::vector<Level> levels_;
};

/// Shrinks its object evenly until its rectangle fits its parent's: the goal strip grows
/// with the number of goals and the panel narrows on tall screens.
class FitInParent : public engine::Component {
  protected:
    void LateUpdate() override;

  private:
    RectInputs inputs_;
    bool fits_ = false;  // both rectangles were there at the last reckoning
    float k_ = 1;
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
