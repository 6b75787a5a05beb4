#pragma once
// UI widgets: images, texts, buttons, toggles and scroll views. Layout is in ui_rect.h,
// pointer handling in ui_events.h.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui_rect.h"

namespace engine {

/// A float that stays within 0..1 whatever is assigned (NaN reads as 0).
class UnitFloat {
  public:
    constexpr UnitFloat(float v = 1) : v_(Fix(v)) {}
    constexpr UnitFloat& operator=(float v) {
        v_ = Fix(v);
        return *this;
    }
    constexpr UnitFloat& operator+=(float d) { return *this = v_ + d; }
    constexpr UnitFloat& operator-=(float d) { return *this = v_ - d; }
    constexpr operator float() const { return v_; }

  private:
    static constexpr float Fix(float v) { return !(v > 0) ? 0 : (v > 1 ? 1 : v); }
    float v_;
};

/// Something drawn on a canvas that can take pointer hits.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    Rect ScreenRect() const { return ScreenRectOf(gameObject()); }
    /// `color` with the alpha of every CanvasGroup above multiplied in.
    Color EffectiveColor() const;
    Canvas* canvas() const { return Canvas::Of(gameObject()); }
};

class Image final : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;  // resource sprite name; empty draws a plain rectangle in `color`
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where the fill starts: Horizontal 0 left / 1 right, Vertical 0 bottom / 1 top,
    /// Radial360 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    UnitFloat fillAmount = 1;  // used when type is Filled
    bool preserveAspect = false;

    /// The part shown by a Horizontal or Vertical fill, in window pixels (the whole rect
    /// otherwise).
    Rect FilledRect() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
  public:
    std::string text;   // UTF-8
    std::string font;   // resource font name; empty takes the default
    int fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool outline = false;
    Color outlineColor = Color::Black();
    float outlineWidth = 2;         // canvas units
    int maxVisibleCharacters = -1;  // -1 shows every character
    bool bestFit = false;

    /// Characters (code points) of `text`.
    int characterCount() const;
    /// The text cut to `maxVisibleCharacters` characters.
    std::string VisibleText() const;
};

/// Pressed by pointer down and up over it (ui_events.h) or by Press (the command line's
/// `click PATH`). Templates wire a button by name: `onClickOperation` is sent as a message
/// to `onClickTarget` (default: the button's object).
class Button final : public Component {
  public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    std::string onClickOperation;
    Ref<GameObject> onClickTarget;
    std::vector<std::string> onClickArgs;

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick.clear(); }
    /// Runs the listeners, then the named operation. Nothing when not interactable or not
    /// active and enabled; returns whether it ran.
    bool Press();
    /// Interactable, active, enabled and not locked by a CanvasGroup.
    bool IsInteractable() const;
};

class Toggle;

/// At most one toggle of a group is on; with `allowSwitchOff` false one always is.
class ToggleGroup final : public Component {
  public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> Toggles() const;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();

  private:
    friend class Toggle;
    void NotifyOn(Toggle& on);
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle final : public Component {
  public:
    bool interactable = true;
    std::vector<std::function<void(bool)>> onValueChanged;
    /// Sent as a message with the argument "1" or "0" to `onValueChangedTarget` (default:
    /// the toggle's object) whenever the value changes.
    std::string onValueChangedOperation;
    Ref<GameObject> onValueChangedTarget;
    /// Shown while on (its object is activated and deactivated), if set.
    Ref<GameObject> graphic;

    bool isOn() const { return isOn_; }
    /// Sets the value and, if it changed, notifies the listeners.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void AddListener(std::function<void(bool)> listener) {
        onValueChanged.push_back(std::move(listener));
    }
    void SetGroup(ToggleGroup* group);
    ToggleGroup* group() const { return group_.get(); }
    /// What a click does: flips the value (a grouped toggle that is on stays on unless the
    /// group allows switching off). Returns whether it ran.
    bool Press();
    bool IsInteractable() const;

  protected:
    void OnDestroy() override;

  private:
    void ShowGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

/// A one-line text field. While focused it takes the text typed each frame and the
/// backspace key; it shows its text (as dots for a password) in `textComponent`, and
/// `placeholder` while empty. Focus comes from Focus() (a click on the field's button).
class InputField final : public Component {
  public:
    std::string text;  // UTF-8
    /// Characters (code points) kept at most.
    int characterLimit = 32;
    bool password = false;
    Ref<Text> textComponent;
    Ref<Text> placeholder;

    bool isFocused() const { return focused_; }
    void Focus() { focused_ = true; }
    void Unfocus() { focused_ = false; }
    /// Sets the text (cut to the limit) and shows it.
    void SetText(const std::string& value);

  protected:
    void Start() override { Show(); }
    void Update() override;

  private:
    void Show();
    bool focused_ = false;
};

/// A viewport over a larger `content` rectangle that the pointer drags, with inertia,
/// clamped so the content never leaves a gap at an edge. The viewport is this object's
/// rectangle. normalizedPosition: (0, 0) shows the content's bottom-left, (1, 1) its
/// top-right.
class ScrollRect final : public Component {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed kept after one second
    float scrollSensitivity = 1;
    Vec2 velocity{};  // canvas units per second

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity = {}; }

    // Driven by the EventSystem (window pixels).
    void BeginDrag(Vec2 pointer);
    void Drag(Vec2 pointer);
    void EndDrag();

  protected:
    void LateUpdate() override;

  private:
    /// The content's movable range for its anchoredPosition, per axis.
    void Bounds(Vec2& minPos, Vec2& maxPos) const;
    void Clamp();
    Vec2 lastPointer_{};
    bool dragging_ = false;
    Vec2 dragVelocity_{};
    uint64_t lastDragFrame_ = 0;
};

}  // namespace engine
