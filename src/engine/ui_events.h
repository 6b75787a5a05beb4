#pragma once
// Pointer handling for the UI: hit tests, button presses and scroll drags.
//
// One EventSystem per world. It handles each frame's pointer once, on first need: in its own
// Update, or earlier if anything asks IsPointerOverUI first in that frame. So the answer
// is the same for every component, whatever their order, as long as they ask after the
// input step (in Update, routines or LateUpdate).
//
// Hits: the active canvases with an enabled GraphicRaycaster, highest sortingOrder first
// (later in the object tree first between equals); in a canvas the graphic drawn last wins.
// A hit graphic needs `raycastTarget`, must be active and enabled, inside every RectMask2D
// above it and under no CanvasGroup that stops blocking. The hit graphic's nearest Button,
// Toggle or ScrollRect (itself or above) gets the pointer.
//
// A click is pointer down and up over the same button (or toggle). Dragging further than
// `dragThreshold` pixels inside a scroll view cancels the click and drags the view instead.

#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Graphic;
class Button;
class Toggle;
class ScrollRect;

class EventSystem final : public Component {
  public:
    float dragThreshold = 10;  // window pixels

    /// The event system of `world` (null if it has none).
    static EventSystem* current(const World& world);

    /// Whether the pointer is over a hit-taking graphic this frame.
    bool IsPointerOverUI();
    /// The graphic under the pointer this frame (null if none).
    Graphic* hovered();
    /// The topmost hit-taking graphic at a window point, now.
    Graphic* Raycast(Vec2 screenPoint) const;

    /// Handles this frame's pointer if not done yet.
    void Process();

    ~EventSystem() override;

  protected:
    void Awake() override;
    void Update() override;

  private:
    uint64_t processedFrame_ = ~0ull;  // frame already handled
    uint64_t hoverFrame_ = ~0ull;
    Ref<Graphic> hovered_;
    Ref<Button> pressedButton_;
    Ref<Toggle> pressedToggle_;
    Ref<ScrollRect> pressedScroll_;
    Vec2 downPos_{};
    bool dragging_ = false;
};

/// True when the world has an event system and the pointer is over the UI this frame.
bool IsPointerOverUI(World& world);

}  // namespace engine
