/*
 * Plays short effects when interface elements become active and shifts picture layers as a camera
 * moves. `tweens` records the element's resting position, puts it into a displaced, transparent or
 * zero-scale starting state where its preset asks for one, and hands the way back to the engine's
 * tween facility. The typewriter and the parallax advance themselves frame by frame instead, from
 * a stored timer and a stored camera position. Reduced motion is read again at each activation or
 * camera step, so a change of the setting needs no restart of these components.
 */
#include "frontend/decorations.h"

#include <array>
#include <cmath>

#include "engine/sprite.h"
#include "engine/ui.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"

namespace bloom {

namespace {

// The tween facility's ease of each Tweentype, in the screens' numbering.
constexpr std::array<engine::EaseType, kTweentypeCount> kEaseOfTweentype = [] {
    using E = engine::EaseType;
    // The entries must stand in the order of `Tweentype`, because the enum value is used directly
    // as the index: `Tweentype::linear` is 21 and so picks the entry at index 21. The assertion
    // below ties only the count to the enum, so two swapped entries would still compile and
    // silently exchange their eases.
    return std::array{
        E::easeInQuad,     E::easeOutQuad,     E::easeInOutQuad,  E::easeInCubic,
        E::easeOutCubic,   E::easeInOutCubic,  E::easeInQuart,    E::easeOutQuart,
        E::easeInOutQuart, E::easeInQuint,     E::easeOutQuint,   E::easeInOutQuint,
        E::easeInSine,     E::easeOutSine,     E::easeInOutSine,  E::easeInExpo,
        E::easeOutExpo,    E::easeInOutExpo,   E::easeInCirc,     E::easeOutCirc,
        E::easeInOutCirc,  E::linear,          E::spring,         E::easeInBounce,
        E::easeOutBounce,  E::easeInOutBounce, E::easeInBack,     E::easeOutBack,
        E::easeInOutBack,  E::easeInElastic,   E::easeOutElastic, E::easeInOutElastic,
    };
}();
static_assert(static_cast<int>(Tweentype::easeInOutElastic) + 1 == kTweentypeCount);

constexpr const char* kTweenComplete = "tweenComplete";

// The element's colour, whichever graphic draws it.
engine::Color* ColourOf(engine::GameObject& obj) {
    // The first graphic found wins, so an object holding both an Image and a Text yields the
    // Image's colour and its Text keeps its own.
    if (auto* image = obj.GetComponent<engine::Image>()) return &image->color;
    if (auto* text = obj.GetComponent<engine::Text>()) return &text->color;
    if (auto* sprite = obj.GetComponent<engine::SpriteRenderer>()) return &sprite->color;
    return nullptr;
}

}  // namespace

std::string_view TweentypeName(Tweentype type) {
    // The unsigned conversion turns a negative value into a very large one, so the single
    // comparison below rejects numbers off either end of the table.
    const auto i = static_cast<size_t>(type);
    return i < kEaseOfTweentype.size() ? engine::EaseName(kEaseOfTweentype[i]) : std::string_view();
}

engine::EaseType EaseOf(Tweentype type) {
    const auto i = static_cast<size_t>(type);
    return i < kEaseOfTweentype.size() ? kEaseOfTweentype[i] : engine::EaseType::linear;
}

TweenPreset PresetOf(Tweenbuttons preset) {
    // The displacement is where the element starts relative to its resting place, not where it
    // goes. `slideToRightSide` therefore starts 20 to the positive side in x and travels back over
    // 0.5 seconds.
    switch (preset) {
        case Tweenbuttons::inGameEndScroller:
            return {{0, 0}, 0.5f, 0};
        case Tweenbuttons::slideToLeftSide:
            return {{-20, 0}, 0.5f, 0};
        case Tweenbuttons::slideToRightSide:
            return {{20, 0}, 0.5f, 0};
        case Tweenbuttons::bringToTop:
        case Tweenbuttons::bringToTop_01:
            return {{0, 40}, 0.7f, 0};
        case Tweenbuttons::bringToDown:
            return {{0, -40}, 0.7f, 0};
        // From here to `bringToTop_05` only the delay differs, growing by 0.1 seconds each time,
        // so elements activated together set off one after another.
        case Tweenbuttons::bringToTop_02:
            return {{0, 40}, 0.7f, 0.1f};
        case Tweenbuttons::bringToTop_03:
            return {{0, 40}, 0.7f, 0.2f};
        case Tweenbuttons::bringToTop_04:
            return {{0, 40}, 0.7f, 0.3f};
        case Tweenbuttons::bringToTop_05:
            return {{0, 40}, 0.7f, 0.4f};
        case Tweenbuttons::slideToRightSide_01:
            return {{40, 0}, 0.5f, 1.2f};
        case Tweenbuttons::alphaUpside:
            return {{0, 0}, 1, 0};
        // The time is the tween facility's own default. `tweens::OnEnable` leaves the time out of
        // its scale tween for this preset, which gives the same value.
        case Tweenbuttons::IconScaleLoop:
            return {{0, 0}, engine::TweenArgs{}.time, 0};
    }
    // Reached for a value outside the enum: no offset and no duration, so the element stays at its
    // resting place.
    return {{0, 0}, 0, 0};
}

// --- tweens ----------------------------------------------------------------------------

void tweens::MoveBack(engine::Vec3 to, float time, float delay) {
    // With reduced motion the element lands where it belongs in the next frame; whoever
    // listens still hears "tweenComplete".
    const bool still = world().reducedMotion;
    // The target is in the parent's frame, matching `startPos`, which is taken from the local
    // position.
    engine::Tween::MoveTo(gameObject(), {.position = to,
                                         .time = still ? 0 : time,
                                         .delay = still ? 0 : delay,
                                         .easetype = engine::EaseType::easeInOutBack,
                                         .islocal = true,
                                         .oncomplete = kTweenComplete});
}

void tweens::OnEnable() {
    engine::Transform& t = transform();
    // Taken afresh at each activation and before any displacement. Read after the offset, it would
    // make the tween end at the displaced spot.
    startPos = t.localPosition;
    const TweenPreset preset = PresetOf(buttonTween);
    const bool still = world().reducedMotion;
    switch (buttonTween) {
        case Tweenbuttons::inGameEndScroller:
            // This preset ignores `startPos` as a target: the element travels from wherever it
            // stands to its parent's origin.
            MoveBack({0, 0, 0}, preset.time, preset.delay);
            return;
        case Tweenbuttons::alphaUpside: {
            // The alpha has to be read before it is zeroed, since it is the fade's target: a
            // graphic at 0.8 starts at 0 and returns to 0.8. With reduced motion, or without a
            // graphic, the colour is left untouched.
            if (engine::Color* colour = ColourOf(gameObject()); colour && !still) {
                const float alpha = colour->a;
                colour->a = 0;
                engine::Tween::FadeTo(gameObject(), {.alpha = alpha,
                                                     .time = preset.time,
                                                     .easetype = engine::EaseType::easeInOutCubic});
            }
            // Only y changes: an element resting at (30, -200, 0) ends at (30, 0, 0).
            MoveBack({startPos.x, 0, startPos.z}, preset.time, 0);
            return;
        }
        case Tweenbuttons::IconScaleLoop: {
            // Leaving before the scale is zeroed keeps the element at full size. Neither path of
            // this preset sends "tweenComplete", as the scale tween is given no completion
            // message.
            if (still) return;
            const engine::Vec3 scale = t.localScale;
            t.localScale = {0, 0, 0};
            engine::Tween::ScaleTo(gameObject(),
                                   {.scale = scale, .easetype = EaseOf(selectTweentyep)});
            return;
        }
        default:
            // `slideToLeftSide` with a resting x of 100 jumps to 80 and tweens back to 100. With
            // reduced motion the jump is skipped, but the move is still started so that its
            // completion message is sent.
            if (!still)
                t.localPosition = {startPos.x + preset.displacement.x,
                                   startPos.y + preset.displacement.y, startPos.z};
            MoveBack(startPos, preset.time, preset.delay);
            return;
    }
}

void SettingAnimation::OnEnable() {
    if (world().reducedMotion) {
        transform().localScale = {1, 1, 1};
        return;
    }
    // The tween's target is a fixed 1 on each axis, as in the reduced-motion branch, so a
    // different scale set on the panel beforehand is not restored.
    transform().localScale = {1, 0, 1};
    engine::Tween::ScaleTo(gameObject(), {.scale = engine::Vec3{1, 1, 1},
                                          .time = 0.5f,
                                          .easetype = engine::EaseType::easeInOutExpo});
}

// --- Typewriter ------------------------------------------------------------------------

void Typewriter::OnEnable() {
    // Both the timer and the visible count go back to zero so that the text types from the start
    // again, and the Update hook is switched on because a finished run switches it off.
    timer = 0;
    if (auto* text = GetComponent<engine::Text>()) text->maxVisibleCharacters = 0;
    SetHookActive(Hook::Update, true);
}

void Typewriter::Update() {
    auto* text = GetComponent<engine::Text>();
    if (!text) return;
    const int visible = text->maxVisibleCharacters;
    // Ends the run when the count is already -1, when it has passed the last character, or when
    // the delay would make the division below meaningless. A text of 5 characters is still running
    // at 5 and stops in the frame after the count becomes 6 or more.
    if (visible < 0 || visible > text->characterCount() || delayBetweenSymbols <= 0) {
        text->maxVisibleCharacters = -1;
        SetHookActive(Hook::Update, false);  // woken when the object is shown again
        return;
    }
    timer += world().clock().deltaTime;
    // The count comes from the total elapsed time, so it does not drift with the frame rate: 0.35
    // seconds at a delay of 0.1 gives 3. A long frame may reveal several characters at once, with
    // a single tick for them.
    const int due = static_cast<int>(std::floor(timer / delayBetweenSymbols));
    // A tick for each character that appears (none for the step past the last one).
    if (!typeSoundEffects.empty() && due != visible && due <= text->characterCount())
        SoundBase::PlayRandom(world(), typeSoundEffects);
    text->maxVisibleCharacters = due;
}

// --- CameraParallaxing -----------------------------------------------------------------

void CameraParallaxing::Start() {
    // Replaces whatever scales were set before: three layers get 1, 3 and 5.
    parallaxScales.assign(backgrounds.size(), 0);
    for (size_t i = 0; i < backgrounds.size(); ++i)
        parallaxScales[i] = static_cast<float>(2 * i + 1);
    // Without this seed the first LateUpdate would measure the camera's motion from the origin and
    // shift the layers by that distance.
    previousCamPos = transform().position();
}

void CameraParallaxing::LateUpdate() {
    const engine::Vec3 cam = transform().position();
    // Previous minus current, so the sign opposes the camera. When it rises by 2 this is -2, and
    // layer 1 (scale 3, smoothing 20) moves by -2 * 3 / 20 = -0.3.
    const float moved = previousCamPos.y - cam.y;
    // A camera that did not move leaves the layers where they are (setting a position it
    // already has would only send it through the parent's frame and back).
    if (!world().reducedMotion && smoothing > 0 && moved != 0) {
        // The second bound matters when layers are added after Start, since those have no scale
        // yet.
        for (size_t i = 0; i < backgrounds.size() && i < parallaxScales.size(); ++i) {
            if (!backgrounds[i]) continue;
            engine::Transform& layer = backgrounds[i]->transform();
            engine::Vec3 p = layer.position();
            p.y += moved * (parallaxScales[i] / smoothing);
            layer.SetPosition(p);
        }
    }
    // Updated even while the layers are held still. Otherwise the distance covered under reduced
    // motion would be applied in one jump once motion is allowed again.
    previousCamPos = cam;
}

// --- Background ------------------------------------------------------------------------

void Background::OnEnable() {
    // Taking the front of an empty list is undefined, hence the second check. In either case the
    // Image keeps the sprite it has.
    if (!LevelManager::THIS || pictures.empty()) return;
    if (auto* image = GetComponent<engine::Image>()) image->sprite = pictures.front();
}

}  // namespace bloom
