#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite.h"
#include "engine/ui_widgets.h"
#include "engine/world.h"

namespace engine {

// --- AnimationCurve --------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> k) {
    keys.reserve(k.size());
    for (const Keyframe& key : k) AddKey(key.time, key.value);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0}, {t1, v1}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{{t0, value}, {t1, value}};
}

void AnimationCurve::AddKey(float time, float value) {
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time)
        it->value = value;
    else
        keys.insert(it, Keyframe{time, value});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (!(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key after t (1..size-1): curves have a few keys, so a walk beats a search.
    size_t i = 1;
    if (keys.size() <= 8) {
        while (!(t < keys[i].time)) ++i;
    } else {
        i = static_cast<size_t>(
            std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; }) -
            keys.begin());
    }
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float u = (t - a.time) / span;
    if (!smooth) return a.value + (b.value - a.value) * u;

    // Cubic Hermite; each key's tangent is the slope between its neighbours (one-sided at
    // the ends), which keeps the curve through every key without corners.
    auto slope = [&](size_t k) {
        size_t lo = k == 0 ? 0 : k - 1;
        size_t up = k + 1 < keys.size() ? k + 1 : k;
        float dt = keys[up].time - keys[lo].time;
        return dt > 0 ? (keys[up].value - keys[lo].value) / dt : 0.0f;
    };
    float m0 = slope(i - 1) * span, m1 = slope(i) * span;
    float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * m1;
}

// --- AnimationClip ---------------------------------------------------------------------

void AnimationClip::SetCurve(AnimProperty property, AnimationCurve curve) {
    length = std::max(length, curve.length());
    for (auto& [p, c] : curves)
        if (p == property) {
            c = std::move(curve);
            return;
        }
    curves.emplace_back(property, std::move(curve));
}

void AnimationClip::AddEvent(float time, std::string function, std::vector<std::string> args) {
    length = std::max(length, time);
    auto it = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(it, AnimationEvent{time, std::move(function), std::move(args)});
}

// --- Animator --------------------------------------------------------------------------

void Animator::AddClip(AnimationClip clip) {
    AddClip(std::make_shared<const AnimationClip>(std::move(clip)));
}

void Animator::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    for (auto& c : clips_)
        if (c->name == clip->name) {
            c = std::move(clip);
            SetHookActive(Hook::Update, true);
            return;
        }
    clips_.push_back(std::move(clip));
    SetHookActive(Hook::Update, true);  // a pending trigger may have found its clip
}

int Animator::ClipIndex(std::string_view n) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i]->name == n) return static_cast<int>(i);
    return -1;
}

const AnimationClip* Animator::FindClip(std::string_view n) const {
    int i = ClipIndex(n);
    return i >= 0 ? clips_[static_cast<size_t>(i)].get() : nullptr;
}

bool Animator::HasClip(std::string_view n) const {
    return FindClip(n) != nullptr;
}
const AnimationClip* Animator::GetClip(std::string_view n) const {
    return FindClip(n);
}

bool Animator::Play(std::string_view n) {
    const int index = ClipIndex(n);
    if (index < 0) return false;
    current_ = index;
    time_ = 0;
    loops_ = 0;
    playing_ = true;
    fresh_ = true;
    ++playSerial_;
    SetHookActive(Hook::Update, true);
    ApplyPose(*clips_[static_cast<size_t>(index)], 0);
    return true;
}

void Animator::Stop() {
    playing_ = false;
    ++playSerial_;
}

void Animator::SetTrigger(std::string_view n) {
    if (GetTrigger(n)) return;
    triggers_.emplace_back(n);
    SetHookActive(Hook::Update, true);
}

void Animator::ResetTrigger(std::string_view n) {
    std::erase_if(triggers_, [&](const std::string& t) { return t == n; });
}

bool Animator::GetTrigger(std::string_view n) const {
    return std::find(triggers_.begin(), triggers_.end(), n) != triggers_.end();
}

void Animator::SetBool(std::string_view n, bool value) {
    auto it = bools_.find(n);
    bool old = it != bools_.end() && it->second;
    if (it == bools_.end())
        bools_.emplace(std::string(n), value);
    else
        it->second = value;
    if (old == value) return;
    changedBools_.emplace_back(n);
    SetHookActive(Hook::Update, true);
}

bool Animator::GetBool(std::string_view n) const {
    auto it = bools_.find(n);
    return it != bools_.end() && it->second;
}

void Animator::SetInteger(std::string_view n, int value) {
    auto it = ints_.find(n);
    int old = it != ints_.end() ? it->second : 0;
    if (it == ints_.end())
        ints_.emplace(std::string(n), value);
    else
        it->second = value;
    if (old == value) return;
    changedInts_.emplace_back(n);
    SetHookActive(Hook::Update, true);
}

int Animator::GetInteger(std::string_view n) const {
    auto it = ints_.find(n);
    return it != ints_.end() ? it->second : 0;
}

void Animator::OnTrigger(std::string trigger, std::string clip) {
    triggerClips_[std::move(trigger)] = std::move(clip);
    SetHookActive(Hook::Update, true);
}

void Animator::OnBool(std::string n, bool value, std::string clip) {
    boolRules_.push_back({std::move(n), value, std::move(clip)});
}

void Animator::OnInteger(std::string n, int value, std::string clip) {
    intRules_.push_back({std::move(n), value, std::move(clip)});
}

bool Animator::IsPlaying(std::string_view n) const {
    return playing_ && current_ >= 0 && clips_[static_cast<size_t>(current_)]->name == n;
}

bool Animator::isPlaying() const {
    return playing_ && current_ >= 0;
}

const AnimationClip* Animator::currentClip() const {
    return current_ >= 0 ? clips_[static_cast<size_t>(current_)].get() : nullptr;
}

float Animator::normalizedTime() const {
    const AnimationClip* clip = currentClip();
    if (!clip) return 0;
    if (clip->length <= 0) return playing_ ? 0 : 1;
    return static_cast<float>(loops_) + time_ / clip->length;
}

void Animator::OnEnable() {
    if (!defaultClip.empty()) Play(defaultClip);
}

void Animator::Update() {
    // Most frames set no parameter: the look at the pending ones stays out of the call.
    if (!triggers_.empty() || !changedBools_.empty() || !changedInts_.empty()) ConsumeParameters();
    float dt = unscaledTime ? world().clock().unscaledDeltaTime : world().clock().deltaTime;
    Advance(dt * std::max(speed, 0.0f));
    // Nothing playing and nothing pending: sleep until Play or a parameter wakes us.
    if (!playing_ && triggers_.empty() && changedBools_.empty() && changedInts_.empty())
        SetHookActive(Hook::Update, false);
}

void Animator::ConsumeParameters() {
    if (triggers_.empty() && changedBools_.empty() && changedInts_.empty()) return;
    // Triggers without a clip stay set: the clip may be added later.
    for (size_t i = 0; i < triggers_.size();) {
        auto mapped = triggerClips_.find(triggers_[i]);
        const std::string& clip = mapped != triggerClips_.end() ? mapped->second : triggers_[i];
        if (HasClip(clip)) {
            std::string name = clip;
            triggers_.erase(triggers_.begin() + static_cast<std::ptrdiff_t>(i));
            Play(name);
        } else {
            ++i;
        }
    }
    if (!changedBools_.empty()) {
        auto changed = std::move(changedBools_);
        changedBools_.clear();
        for (const std::string& n : changed)
            for (const BoolRule& r : boolRules_)
                if (r.name == n && r.value == GetBool(n)) Play(r.clip);
    }
    if (!changedInts_.empty()) {
        auto changed = std::move(changedInts_);
        changedInts_.clear();
        for (const std::string& n : changed)
            for (const IntRule& r : intRules_)
                if (r.name == n && r.value == GetInteger(n)) Play(r.clip);
    }
}

void Animator::Advance(float dt) {
    if (!playing_ || current_ < 0 || !(dt > 0)) return;
    const AnimationClip& clip = *clips_[static_cast<size_t>(current_)];
    const float len = clip.length;
    bool includeFrom = fresh_;
    fresh_ = false;

    // Collect the due events first: handlers may play other clips, add clips or stop us.
    struct Due {
        std::string function;
        std::vector<std::string> args;
    };
    std::vector<Due> due;
    auto collect = [&](float from, float to, bool inclusive) {
        for (const AnimationEvent& e : clip.events) {
            if (e.time > to) break;
            if (e.time > from || (inclusive && e.time >= from)) due.push_back({e.function, e.args});
        }
    };

    float to = time_ + dt;
    if (!clip.loop || len <= 0) {
        if (to >= len) {
            to = len;
            playing_ = false;
        }
        collect(time_, to, includeFrom);
    } else {
        // A frame longer than many passes (a tiny clip) fires each event at most a few times.
        constexpr int kMaxPassesPerFrame = 16;
        int passes = 0;
        collect(time_, std::min(to, len), includeFrom);
        while (to >= len) {
            to -= len;
            ++loops_;
            if (++passes >= kMaxPassesPerFrame) {
                loops_ += static_cast<int>(to / len);
                to = std::fmod(to, len);
                break;
            }
            collect(0, std::min(to, len), true);
        }
    }
    time_ = to;
    ApplyPose(clip, to);

    const uint64_t serial = playSerial_;
    for (const Due& d : due) {
        gameObject().SendMessage(d.function, d.args);
        if (playSerial_ != serial) break;  // a handler started another clip
    }
}

Color* Animator::ColorTarget() {
    // Looked up again only when the object's components change (or the one found is gone).
    const size_t count = gameObject().components().size();
    if (count != colorLookedAt_ || (colorSource_ == nullptr) != (colorOwner_.get() == nullptr)) {
        colorLookedAt_ = count;
        colorSource_ = nullptr;
        colorOwner_.reset();
        if (auto* s = GetComponent<SpriteRenderer>()) {
            colorSource_ = &s->color;
            colorOwner_ = s;
        } else if (auto* g = GetComponent<Graphic>()) {
            colorSource_ = &g->color;
            colorOwner_ = g;
        }
    }
    return colorOwner_ ? colorSource_ : nullptr;
}

void Animator::ApplyPose(const AnimationClip& clip, float t) {
    Transform& tr = transform();
    Color* color = nullptr;
    bool colorLooked = false;
    for (const auto& [prop, curve] : clip.curves) {
        float v = curve.Evaluate(t);
        switch (prop) {
            case AnimProperty::LocalPositionX:
                tr.localPosition.x = v;
                break;
            case AnimProperty::LocalPositionY:
                tr.localPosition.y = v;
                break;
            case AnimProperty::LocalPositionZ:
                tr.localPosition.z = v;
                break;
            case AnimProperty::LocalScaleX:
                tr.localScale.x = v;
                break;
            case AnimProperty::LocalScaleY:
                tr.localScale.y = v;
                break;
            case AnimProperty::LocalScaleZ:
                tr.localScale.z = v;
                break;
            case AnimProperty::Rotation:
                tr.localRotation = v;
                break;
            case AnimProperty::ColorR:
            case AnimProperty::ColorG:
            case AnimProperty::ColorB:
            case AnimProperty::ColorA: {
                if (!colorLooked) {
                    colorLooked = true;
                    color = ColorTarget();
                }
                if (!color) break;
                if (prop == AnimProperty::ColorR) color->r = v;
                if (prop == AnimProperty::ColorG) color->g = v;
                if (prop == AnimProperty::ColorB) color->b = v;
                if (prop == AnimProperty::ColorA) color->a = v;
                break;
            }
        }
    }
}

}  // namespace engine
