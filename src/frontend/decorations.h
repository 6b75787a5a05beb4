#pragma once
// Screen decorations: entrance animations of interface elements (`tweens` and its
// presets), the settings panel's opening, a typewriter text, the map's parallax layers and
// a background picture. They only decorate: with reduced motion (`World::reducedMotion`)
// the animations land at once and the parallax stands still, and no rule of play waits
// for any of them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace bloom {

enum class Tweenbuttons {
    inGameEndScroller,
    slideToLeftSide,
    slideToRightSide,
    bringToTop,
    bringToDown,
    alphaUpside,
    bringToTop_01,
    bringToTop_02,
    bringToTop_03,
    bringToTop_04,
    bringToTop_05,
    slideToRightSide_01,
    IconScaleLoop,
};

/// The 32 eases in the order the screens number them (easeInQuad 0 … easeInOutElastic 31).
enum class Tweentype {
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    linear,
    spring,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
};
inline constexpr int kTweentypeCount = 32;

std::string_view TweentypeName(Tweentype type);
/// The tween facility's ease of that name.
engine::EaseType EaseOf(Tweentype type);

/// What a preset does when its element becomes active: an offset applied at once, then a
/// tween back (or to its target) after a delay.
struct TweenPreset {
    engine::Vec2 displacement;
    float time;
    float delay;
};
TweenPreset PresetOf(Tweenbuttons preset);

/// The entrance animation of one interface element, run each time it becomes active.
/// Move tweens send "tweenComplete" to the element when they end.
class tweens : public engine::Component {
  public:
    Tweenbuttons buttonTween = Tweenbuttons::bringToTop;
    Tweentype selectTweentyep = Tweentype::easeOutBack;  // IconScaleLoop's ease
    engine::Vec3 startPos{};

  protected:
    void OnEnable() override;

  private:
    void MoveBack(engine::Vec3 to, float time, float delay);
};

/// A panel that unfolds from a flat line when it opens.
class SettingAnimation : public engine::Component {
  protected:
    void OnEnable() override;
};

/// Reveals its Text a character every `delayBetweenSymbols` seconds from when its object
/// becomes active, with a random tick of `typeSoundEffects` for each new character.
class Typewriter : public engine::Component {
  public:
    float delayBetweenSymbols = 0.1f;
    std::vector<std::string> typeSoundEffects;
    float timer = 0;

  protected:
    void OnEnable() override;
    void Update() override;
};

/// On the map camera: each layer moves against the camera's vertical motion, layer i by
/// (2i + 1) / `smoothing` of it, so the near layers drift faster than the map.
class CameraParallaxing : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> backgrounds;
    std::vector<float> parallaxScales;
    float smoothing = 20;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    engine::Vec3 previousCamPos{};
};

/// Shows the first of `pictures` in its Image each time it becomes active, once a level
/// controller exists.
class Background : public engine::Component {
  public:
    std::vector<std::string> pictures;

  protected:
    void OnEnable() override;
};

}  // namespace bloom
