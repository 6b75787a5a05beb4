#pragma once
// Tweens: move, scale, shake and fade objects over time along named easing curves.
//
//   Tween::MoveTo(arrow, {.position = Vec3{0, 0.3f, 0}, .time = 1,
//                         .easetype = EaseType::linear, .islocal = true,
//                         .looptype = LoopType::pingPong});
//   Tween::ScaleTo(popup, {.scale = Vec3{1, 1, 1}, .time = 0.3f, .oncomplete = "OnShown"});
//
// The tweens of an object run in a `Tweener` component added on first use. A new tween of
// one kind (move, scale, shake, fade) replaces a running tween of the same kind on the same
// object, so a repeated call never fights an older one. Values are taken from the object when
// the tween starts (after its delay).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

enum class EaseType {
    linear,
    spring,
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
inline constexpr int kEaseTypeCount = 32;

/// The easing named exactly as the enumerator ("easeOutBack"); nothing for unknown names.
std::optional<EaseType> EaseFromName(std::string_view name);
std::string_view EaseName(EaseType type);
/// Eased progress for `t` in 0..1 (clamped): 0 at 0 and 1 at 1; spring, back and elastic
/// overshoot in between.
float Ease(EaseType type, float t);

enum class LoopType { none, loop, pingPong };

/// The keyed arguments of a tween. Which value field a tween reads is given by its operation.
struct TweenArgs {
    std::optional<Vec3> position;  // MoveTo target, MoveBy offset (if `amount` is unset)
    std::optional<Vec3> scale;     // ScaleTo target (local scale)
    std::optional<Vec3> amount;    // ShakePosition extent per axis; MoveBy offset
    std::optional<float> alpha;    // FadeTo target
    float time = 1;                // seconds; 0 or less jumps to the end at the first update
    float delay = 0;
    EaseType easetype = EaseType::easeOutExpo;
    bool islocal = false;  // local instead of world position
    LoopType looptype = LoopType::none;
    std::string oncomplete;                  // message sent when the tween ends
    GameObject* oncompletetarget = nullptr;  // default: the tweened object
    std::vector<std::string> oncompleteparams;
    bool ignoretimescale = false;
};

using TweenId = uint64_t;

namespace Tween {
/// Moves to `args.position`. Without a position it does nothing (returns 0).
TweenId MoveTo(GameObject& object, TweenArgs args);
/// Moves by `args.amount` (or `args.position`), in world or local axes per `islocal`.
TweenId MoveBy(GameObject& object, TweenArgs args);
TweenId ScaleTo(GameObject& object, TweenArgs args);
/// Random offsets within ±amount on each axis, shrinking to nothing over the time, then
/// back exactly at the start position. Uses the world's generator.
TweenId ShakePosition(GameObject& object, TweenArgs args);
/// Fades the alpha of the object's SpriteRenderer, else its UI Image or Text.
TweenId FadeTo(GameObject& object, TweenArgs args);
/// Calls `onUpdate` with the eased value from `from` to `to` every update (and with `to`
/// at the end).
TweenId ValueTo(GameObject& object, float from, float to, TweenArgs args,
                std::function<void(float)> onUpdate);
/// Stops every tween of the object where it is (no completion message).
void Stop(GameObject& object);
/// Stops one tween by id.
void Stop(GameObject& object, TweenId id);
/// Tweens on the object not yet ended (waiting ones included).
int Count(const GameObject& object);
}  // namespace Tween

/// Runs the tweens of its object; advanced in Update.
class Tweener final : public Component {
  public:
    enum class Kind { Move, Scale, Shake, Fade, Value };

    TweenId Add(Kind kind, TweenArgs args, std::function<void(float)> onUpdate = {}, float from = 0,
                float to = 0);
    void StopAll();
    void Stop(TweenId id);
    int count() const;

    /// Advances every tween by `scaledDt` (or `unscaledDt` for those ignoring time scale).
    void Advance(float scaledDt, float unscaledDt);

  protected:
    void Update() override;

  private:
    struct Running {
        TweenId id = 0;
        Kind kind = Kind::Move;
        TweenArgs args;
        Ref<GameObject> completeTarget;
        std::function<void(float)> onUpdate;
        float from = 0, to = 0;  // ValueTo and FadeTo
        float elapsed = 0;       // includes the delay
        bool started = false;
        bool done = false;
        Vec3 start{}, end{};      // positions or scales
        uint64_t addedFrame = 0;  // a tween first advances in the frame after it was added
    };
    void Step(float scaledDt, float unscaledDt, bool skipNew);
    void Begin(Running& r);
    // By index: callbacks may add tweens and move the storage.
    void Apply(size_t index, float progress);
    void Finish(size_t index);
    void SetPosition(bool local, Vec3 p);
    float CurrentAlpha() const;
    void SetAlpha(float a);

    std::vector<Running> tweens_;
    TweenId nextId_ = 1;  // ids are per object
};

}  // namespace engine
