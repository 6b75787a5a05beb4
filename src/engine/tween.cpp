/*
 * Changes an object's position, scale or alpha, or a caller's number, over time. The free
 * functions check their arguments and queue an entry in the object's Tweener; on each update Step
 * ages the entries, has Begin record the start values once the delay is over, and then calls Apply
 * with the progress or Finish at the end. Entries that end, are stopped or are replaced are only
 * flagged, and Step erases them after its loop, so indices hold while callbacks add or stop
 * tweens.
 */
#include "engine/tween.h"

#include <array>
#include <cmath>

#include "engine/sprite.h"
#include "engine/ui_widgets.h"
#include "engine/world.h"

namespace engine {

namespace {

// The index is the enum's numeric value, since both lookups below cast between the two. A new
// easing must take the same place in both lists.
constexpr std::array<std::string_view, kEaseTypeCount> kEaseNames = {
    "linear",          "spring",           "easeInQuad",     "easeOutQuad",    "easeInOutQuad",
    "easeInCubic",     "easeOutCubic",     "easeInOutCubic", "easeInQuart",    "easeOutQuart",
    "easeInOutQuart",  "easeInQuint",      "easeOutQuint",   "easeInOutQuint", "easeInSine",
    "easeOutSine",     "easeInOutSine",    "easeInExpo",     "easeOutExpo",    "easeInOutExpo",
    "easeInCirc",      "easeOutCirc",      "easeInOutCirc",  "easeInBounce",   "easeOutBounce",
    "easeInOutBounce", "easeInBack",       "easeOutBack",    "easeInOutBack",  "easeInElastic",
    "easeOutElastic",  "easeInOutElastic",
};
static_assert(static_cast<int>(EaseType::easeInOutElastic) + 1 == kEaseTypeCount,
              "kEaseNames must list every EaseType in order");

// Four parabolas that meet at 1, where the bounces touch. As d * d equals n, the first reaches
// exactly 1 at t = 1/d; the later ones dip only to 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Symmetric in-out from an ease-in: the first half eases in, the second mirrors it.
template <class F>
float InOut(F in, float t) {
    // With a quadratic ease-in, t = 0.25 gives 0.25 * 0.5 = 0.125 and t = 0.75 gives 1 - 0.125 =
    // 0.875. The halves meet at 0.5.
    return t < 0.5f ? in(2 * t) * 0.5f : 1 - in(2 - 2 * t) * 0.5f;
}

}  // namespace

std::optional<EaseType> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kEaseNames.size(); ++i)
        if (kEaseNames[i] == name) return static_cast<EaseType>(i);
    return std::nullopt;
}

std::string_view EaseName(EaseType type) {
    auto i = static_cast<size_t>(type);
    // A value cast from outside the enum gives an empty name instead of a read past the table; a
    // negative one becomes a huge index and fails the same test.
    return i < kEaseNames.size() ? kEaseNames[i] : std::string_view();
}

float Ease(EaseType type, float t) {
    t = Clamp01(t);
    // The curves whose formulas do not land exactly on the end points are pinned there.
    if (t <= 0) return 0;
    // easeOutExpo's formula gives 1 - 2^-10 here, about 0.999, so without this line a finished
    // tween would rest just short of its target.
    if (t >= 1) return 1;
    auto pw = [](float x, float e) { return std::pow(x, e); };
    // The exponent is captured by value because the returned function outlives the call that
    // received it.
    auto inPow = [&](float e) { return [&, e](float x) { return pw(x, e); }; };
    // c1 sets the overshoot of the back curves: easeInBack dips to about -0.1 before it rises. c3
    // is c1 + 1 so that the curve still ends at c3 - c1 = 1.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    // These set the swing of the elastic curves: one full wave per 0.3 of progress with c4, and
    // per 0.225 with c5 in the in-out form.
    constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (type) {
        case EaseType::linear:
            return t;
        case EaseType::spring:
            return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * pw(1 - t, 2.2f) + t) *
                   (1 + 1.2f * (1 - t));
        case EaseType::easeInQuad:
            return t * t;
        case EaseType::easeOutQuad:
            return 1 - (1 - t) * (1 - t);
        case EaseType::easeInOutQuad:
            return InOut(inPow(2), t);
        case EaseType::easeInCubic:
            return t * t * t;
        case EaseType::easeOutCubic:
            return 1 - pw(1 - t, 3);
        case EaseType::easeInOutCubic:
            return InOut(inPow(3), t);
        case EaseType::easeInQuart:
            return pw(t, 4);
        case EaseType::easeOutQuart:
            return 1 - pw(1 - t, 4);
        case EaseType::easeInOutQuart:
            return InOut(inPow(4), t);
        case EaseType::easeInQuint:
            return pw(t, 5);
        case EaseType::easeOutQuint:
            return 1 - pw(1 - t, 5);
        case EaseType::easeInOutQuint:
            return InOut(inPow(5), t);
        case EaseType::easeInSine:
            return 1 - std::cos(t * kPi / 2);
        case EaseType::easeOutSine:
            return std::sin(t * kPi / 2);
        case EaseType::easeInOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case EaseType::easeInExpo:
            return pw(2, 10 * t - 10);
        case EaseType::easeOutExpo:
            return 1 - pw(2, -10 * t);
        case EaseType::easeInOutExpo:
            return t < 0.5f ? pw(2, 20 * t - 10) / 2 : (2 - pw(2, -20 * t + 10)) / 2;
        case EaseType::easeInCirc:
            return 1 - std::sqrt(1 - t * t);
        case EaseType::easeOutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case EaseType::easeInOutCirc:
            return InOut([](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); }, t);
        case EaseType::easeInBounce:
            return 1 - OutBounce(1 - t);
        case EaseType::easeOutBounce:
            return OutBounce(t);
        case EaseType::easeInOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case EaseType::easeInBack:
            return c3 * t * t * t - c1 * t * t;
        case EaseType::easeOutBack:
            return 1 + c3 * pw(t - 1, 3) + c1 * pw(t - 1, 2);
        case EaseType::easeInOutBack:
            return t < 0.5f ? (pw(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (pw(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case EaseType::easeInElastic:
            return -pw(2, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case EaseType::easeOutElastic:
            return pw(2, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        case EaseType::easeInOutElastic:
            return t < 0.5f ? -(pw(2, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (pw(2, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

// --- Tween -----------------------------------------------------------------------------

namespace Tween {
namespace {
// An object's tweens share one component, which is how Add finds the running tween that a new one
// replaces.
Tweener& TweenerOf(GameObject& object) {
    if (auto* t = object.GetComponent<Tweener>()) return *t;
    return object.AddComponent<Tweener>();
}
}  // namespace

TweenId MoveTo(GameObject& object, TweenArgs args) {
    // Checked before TweenerOf, so a refused call neither adds a component nor stops a running
    // move. Ids start at 1, so 0 names no tween.
    if (!args.position) return 0;
    return TweenerOf(object).Add(Tweener::Kind::Move, std::move(args));
}

TweenId MoveBy(GameObject& object, TweenArgs args) {
    if (!args.amount && !args.position) return 0;
    // The amount wins if both are set. MoveBy shares its kind with MoveTo, so either one replaces
    // the other.
    Vec3 by = args.amount ? *args.amount : *args.position;
    args.amount = by;
    args.position.reset();  // Begin tells MoveBy from MoveTo by the missing position
    return TweenerOf(object).Add(Tweener::Kind::Move, std::move(args));
}

TweenId ScaleTo(GameObject& object, TweenArgs args) {
    if (!args.scale) return 0;
    return TweenerOf(object).Add(Tweener::Kind::Scale, std::move(args));
}

TweenId ShakePosition(GameObject& object, TweenArgs args) {
    if (!args.amount) return 0;
    // A shake is a kind of its own and does not replace a move. If both run, both write the
    // position and the later entry in the list decides it.
    return TweenerOf(object).Add(Tweener::Kind::Shake, std::move(args));
}

TweenId FadeTo(GameObject& object, TweenArgs args) {
    if (!args.alpha) return 0;
    return TweenerOf(object).Add(Tweener::Kind::Fade, std::move(args));
}

TweenId ValueTo(GameObject& object, float from, float to, TweenArgs args,
                std::function<void(float)> onUpdate) {
    // Needs no check: an empty onUpdate is skipped in Apply, and the tween still takes its time
    // and sends its message.
    return TweenerOf(object).Add(Tweener::Kind::Value, std::move(args), std::move(onUpdate), from,
                                 to);
}

void Stop(GameObject& object) {
    if (auto* t = object.GetComponent<Tweener>()) t->StopAll();
}

void Stop(GameObject& object, TweenId id) {
    if (auto* t = object.GetComponent<Tweener>()) t->Stop(id);
}

int Count(const GameObject& object) {
    auto* t = object.GetComponent<Tweener>();
    return t ? t->count() : 0;
}
}  // namespace Tween

// --- Tweener ---------------------------------------------------------------------------

TweenId Tweener::Add(Kind kind, TweenArgs args, std::function<void(float)> onUpdate, float from,
                     float to) {
    // Value tweens are exempt, so several can run at once. For the others the old tween ends right
    // here, without a message, even if the new one still has a delay to wait out.
    if (kind != Kind::Value)
        for (auto& r : tweens_)
            if (r.kind == kind) r.done = true;
    Running r;
    r.id = nextId_++;
    r.kind = kind;
    r.completeTarget = args.oncompletetarget ? args.oncompletetarget : &gameObject();
    r.args = std::move(args);
    r.onUpdate = std::move(onUpdate);
    r.from = from;
    r.to = to;
    r.addedFrame = world().clock().frameCount;
    tweens_.push_back(std::move(r));
    return tweens_.back().id;
}

void Tweener::StopAll() {
    for (auto& r : tweens_) r.done = true;
}

void Tweener::Stop(TweenId id) {
    for (auto& r : tweens_)
        if (r.id == id) r.done = true;
}

int Tweener::count() const {
    int n = 0;
    // Ended entries stay in the list until the next Step clears them, so they are left out here.
    for (auto& r : tweens_) n += r.done ? 0 : 1;
    return n;
}

void Tweener::Update() {
    Step(world().clock().deltaTime, world().clock().unscaledDeltaTime, true);
}

void Tweener::Advance(float scaledDt, float unscaledDt) {
    // Tweens added in the current frame advance too, as do those a callback appends during the
    // pass, because the loop rereads the size.
    Step(scaledDt, unscaledDt, false);
}

void Tweener::Step(float scaledDt, float unscaledDt, bool skipNew) {
    const uint64_t frame = world().clock().frameCount;
    // Index loop and re-fetch after every call out: callbacks may add tweens.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].done || (skipNew && tweens_[i].addedFrame == frame)) continue;
        Running& r = tweens_[i];
        r.elapsed += r.args.ignoretimescale ? unscaledDt : scaledDt;
        if (!r.started) {
            // The small tolerance lets a sum of frame times that rounding left just short of the
            // delay start the tween now instead of a frame later.
            if (r.elapsed + 1e-6f < r.args.delay) continue;
            r.started = true;
            Begin(r);
        }
        // Time beyond the delay counts towards the tween: with a delay of 0.5 and a time of 1, an
        // elapsed 0.6 gives progress 0.1. The tolerance above can make this slightly negative,
        // hence the max below.
        float active = r.elapsed - r.args.delay;
        float length = r.args.time;
        // A shake ignores its loop type, since its strength fades to zero once over the whole
        // time.
        LoopType loop = r.kind == Kind::Shake ? LoopType::none : r.args.looptype;
        // A length of zero or less ends even a looping tween, which also keeps the division below
        // valid. Otherwise a looping tween runs until it is stopped or replaced.
        if (length <= 0 || (loop == LoopType::none && active + 1e-6f >= length)) {
            Finish(i);
            continue;
        }
        float cycle = std::max(active, 0.0f) / length;
        float p = cycle;
        if (loop == LoopType::loop) {
            p = cycle - std::floor(cycle);
        } else if (loop == LoopType::pingPong) {
            // Odd cycles run backwards: with a time of 2 and 2.5 seconds active, cycle is 1.25, n
            // is 1 and p is 0.75. Easing is applied to p afterwards, so the way back retraces the
            // same curve.
            float n = std::floor(cycle);
            float frac = cycle - n;
            p = std::fmod(n, 2.0f) == 0 ? frac : 1 - frac;
        }
        Apply(i, p);
    }
    std::erase_if(tweens_, [](const Running& r) { return r.done; });
}

void Tweener::Begin(Running& r) {
    Transform& tr = transform();
    switch (r.kind) {
        case Kind::Move:
        case Kind::Shake:
            // The start is recorded in the space that islocal selects, and SetPosition writes with
            // the same flag. Mixing the two would make a child object jump.
            r.start = r.args.islocal ? tr.localPosition : tr.position();
            if (r.kind == Kind::Move)
                r.end = r.args.position ? *r.args.position : r.start + *r.args.amount;
            break;
        case Kind::Scale:
            r.start = tr.localScale;
            r.end = *r.args.scale;
            break;
        case Kind::Fade:
            // A fade stores its ends in the fields that a value tween gets from Add, so Apply can
            // interpolate both alike.
            r.from = CurrentAlpha();
            r.to = *r.args.alpha;
            break;
        case Kind::Value:
            break;
    }
}

void Tweener::SetPosition(bool local, Vec3 p) {
    if (local)
        transform().localPosition = p;
    else
        transform().SetPosition(p);
}

void Tweener::Apply(size_t index, float progress) {
    Running& r = tweens_[index];
    // A shake takes the raw progress, so its strength falls evenly whatever easing was given.
    float e = r.kind == Kind::Shake ? progress : Ease(r.args.easetype, progress);
    switch (r.kind) {
        case Kind::Move:
            SetPosition(r.args.islocal, Lerp(r.start, r.end, e));
            break;
        case Kind::Scale:
            transform().localScale = Lerp(r.start, r.end, e);
            break;
        case Kind::Fade:
            SetAlpha(Lerp(r.from, r.to, e));
            break;
        case Kind::Shake: {
            // The range shrinks with progress: an amount of 0.4 at progress 0.75 leaves offsets
            // within 0.1 either way.
            Vec3 a = *r.args.amount * (1 - progress);
            Random& rng = world().random();
            // Braces evaluate left to right, so the draws come in the order x, y, z. The generator
            // belongs to the world, so a changed count or order of draws would alter later results
            // elsewhere.
            Vec3 offset{rng.Range(-a.x, a.x), rng.Range(-a.y, a.y), rng.Range(-a.z, a.z)};
            // Reduced motion keeps the shake's draws and its time, so the game plays the
            // same; only the object stays put.
            if (world().reducedMotion) offset = {};
            // Offset from the recorded start, not the current position, so the shakes do not add
            // up to a drift.
            SetPosition(r.args.islocal, r.start + offset);
            break;
        }
        case Kind::Value: {
            if (!r.onUpdate) break;
            auto cb = r.onUpdate;  // the callback may add tweens and move our storage
            cb(Lerp(r.from, r.to, e));
            break;
        }
    }
}

void Tweener::Finish(size_t index) {
    Running& r = tweens_[index];
    if (r.kind == Kind::Shake)
        SetPosition(r.args.islocal, r.start);
    else
        Apply(index, 1);
    // Fetched again because a value callback inside Apply may have added a tween and moved the
    // storage, leaving r dangling.
    Running& done = tweens_[index];
    // Set before the message goes out, so a receiver that asks for the count or starts a follow-up
    // tween finds this one ended.
    done.done = true;
    if (done.args.oncomplete.empty()) return;
    GameObject* target = done.completeTarget.get();
    if (!target) return;
    // Copied out of the entry, since the receiver may add tweens and so move the strings while
    // they are in use.
    std::string message = done.args.oncomplete;
    auto params = done.args.oncompleteparams;
    target->SendMessage(message, params);
}

float Tweener::CurrentAlpha() const {
    if (auto* s = GetComponent<SpriteRenderer>()) return s->color.a;
    if (auto* g = GetComponent<Graphic>()) return g->color.a;
    // With neither component the fade changes nothing, but it still runs its time and sends its
    // message.
    return 1;
}

void Tweener::SetAlpha(float a) {
    // Looks in the same order as CurrentAlpha, so a fade writes to the component whose alpha it
    // started from.
    if (auto* s = GetComponent<SpriteRenderer>())
        s->color.a = a;
    else if (auto* g = GetComponent<Graphic>())
        g->color.a = a;
}

}  // namespace engine
