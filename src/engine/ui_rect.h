#pragma once
// Screen-space UI layout: canvases, their scaler, and rectangles anchored to the parent.
//
// Layout works in canvas units (reference pixels) with y up, like the anchors: the canvas
// is the whole screen, `screen size / scaleFactor` units wide and high. ScreenRect turns
// the result into window pixels with the origin at the top-left corner.
//
// An object under a canvas without a RectTransform covers its parent's rectangle. The
// object's `transform().localPosition` (x, y) adds to `anchoredPosition` and its
// `localScale` (x, y) scales it about its pivot, children included, so tweens and animation
// curves that move or scale objects work on UI too.

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // window pixels: x, y is the top-left corner
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

class Canvas;
class CanvasScaler;

class RectTransform final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};  // size minus the anchors' span, canvas units
    Vec2 anchoredPosition{};   // pivot offset from the anchor reference point, canvas units

    /// Anchors at both corners of the parent with no size difference: fills the parent.
    void Stretch();
    /// Rectangle in window pixels, resolved up to the canvas; the screen if no canvas.
    Rect ScreenRect() const;
    /// Size in canvas units before any scale.
    Vec2 size() const;
    /// Window pixels per own local unit (canvas scale times every local scale on the way).
    Vec2 PixelsPerUnit() const;
};

/// Root of a UI. Higher `sortingOrder` draws on top and takes the pointer first; between
/// equal orders the later one in the object tree wins.
///
/// ScreenSpaceOverlay (the default) lays its objects out over the whole screen as described
/// above. WorldSpace places each object in the world instead (floating score labels): its
/// Transform's world position is its pivot and its size is `sizeDelta` times its lossy
/// scale, in world units; anchors are not used. Its screen rectangle goes through the main
/// camera. Scroll views work in screen-space canvases only.
class Canvas final : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;

    /// Window pixels per canvas unit: the scaler's factor, else 1.
    float scaleFactor() const;
    /// The canvas's own rectangle in canvas units: the whole screen.
    Vec2 size() const;
    /// Every active, enabled canvas of the world in drawing order (bottom first).
    static std::vector<Canvas*> Collect(const World& world);
    /// The same, of the canvases `keep` takes only (the rest are not put in order).
    static std::vector<Canvas*> Collect(const World& world, bool (*keep)(const Canvas&));
    /// The nearest canvas at or above `object`.
    static Canvas* Of(const GameObject& object);

    ~Canvas() override;

  protected:
    void Awake() override;
};

/// Scales a canvas with the screen: the width scale and the height scale against
/// `referenceResolution`, blended in log space by `matchWidthOrHeight` (0 = width, 1 =
/// height).
class CanvasScaler final : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    float constantScaleFactor = 1;  // for ConstantPixelSize
    /// Screen shapes (height / width) beyond which the layout stops following the width or
    /// height blend: on a screen wider than `minAspect` the canvas keeps the height it has
    /// at that shape, on one taller than `maxAspect` the width, so the reference area always
    /// stays in view. 0 leaves that side unbounded.
    float minAspect = 0, maxAspect = 0;

    float scaleFactor() const;
    /// The factor for a given screen (used by scaleFactor with the world's screen size).
    float ScaleFactorFor(int screenWidth, int screenHeight) const;

  private:
    // Every UI frame asks for the factor, which rarely changes: the last answer is kept with
    // what it was worked out from (floats by their bits) and reused while that is the same.
    struct Inputs {
        int screenWidth = 0, screenHeight = 0;
        ScaleMode mode = ScaleMode::ConstantPixelSize;
        std::uint32_t bits[6] = {};
        bool operator==(const Inputs&) const = default;
    };
    Inputs InputsFor(int screenWidth, int screenHeight) const;
    float Compute(int screenWidth, int screenHeight) const;
    mutable Inputs lastInputs_;
    mutable float lastFactor_ = 0;
    mutable bool hasLast_ = false;
};

/// Lets its canvas take pointer hits while enabled. A canvas without one takes none.
class GraphicRaycaster final : public Component {};

/// Alpha and pointer blocking for a whole subtree (popups fade and lock with it).
class CanvasGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

/// Clips pointer hits (and drawing) of its descendants to its rectangle: scroll viewports.
class RectMask2D final : public Component {};

/// The rectangle of any object under a canvas (its RectTransform's, else its parent's).
Rect ScreenRectOf(const GameObject& object);

}  // namespace engine
