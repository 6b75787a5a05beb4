#include "engine/animation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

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

namespace {

// The first key after t (1..n-1) of sorted keys, for t past the first key and before the
// last. Curves have a few keys, so a walk beats a search.
inline size_t SearchKeyAfter(const Keyframe* keys, size_t n, float t) {
    if (n <= 8) {
        size_t i = 1;
        while (!(t < keys[i].time)) ++i;
        return i;
    }
    return static_cast<size_t>(
        std::upper_bound(keys, keys + n, t, [](float v, const Keyframe& k) { return v < k.time; }) -
        keys);
}

// The value of sorted `keys` at t. The search for t's keys starts at `segment` (the index of the
// first key after the time last asked) and leaves there the one found, so a curve played
// forward finds its keys at once.
inline float EvaluateKeys(const std::vector<Keyframe>& keyList, bool smooth, float t,
                          uint32_t& segment) {
    const size_t n = keyList.size();
    if (n == 0) return 0;
    const Keyframe* keys = keyList.data();
    if (!(t > keys[0].time)) return keys[0].value;
    if (t >= keys[n - 1].time) return keys[n - 1].value;
    // The first key after t (1..n-1). The keys are sorted, so the one remembered is it when t
    // is before it and not before the key ahead of it.
    size_t i = segment;
    if (i == 0 || i >= n || !(t < keys[i].time) || (i > 1 && t < keys[i - 1].time)) {
        i = SearchKeyAfter(keys, n, t);
        segment = static_cast<uint32_t>(i);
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
        size_t up = k + 1 < n ? k + 1 : k;
        float dt = keys[up].time - keys[lo].time;
        return dt > 0 ? (keys[up].value - keys[lo].value) / dt : 0.0f;
    };
    float m0 = slope(i - 1) * span, m1 = slope(i) * span;
    float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * m1;
}

}  // namespace

float AnimationCurve::Evaluate(float t) const {
    uint32_t segment = 0;
    return EvaluateKeys(keys, smooth, t, segment);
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
    for (size_t i = 0; i < clips_.size(); ++i)
        if (auto& c = clips_[i]; c->name == clip->name) {
            if (c.get() == posed_) {
                posed_ = nullptr;
                pose_.clear();
            }
            c = std::move(clip);
            if (static_cast<int>(i) == current_) SetPoseOnlyUntil();
            SetHookActive(Hook::Update, true);
            return;
        }
    // Clips come in sets (a piece gets eight): room for a set at once, not a growth per clip.
    if (clips_.size() == clips_.capacity()) clips_.reserve(std::max<size_t>(8, 2 * clips_.size()));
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
    PlayAt(index);
    return true;
}

void Animator::SetPoseOnlyUntil() {
    const AnimationClip& clip = *clips_[static_cast<size_t>(current_)];
    const float firstEvent =
        clip.events.empty() ? std::numeric_limits<float>::infinity() : clip.events.front().time;
    poseOnlyUntil_ = clip.loop || std::isnan(firstEvent) ? 0 : std::min(clip.length, firstEvent);
}

void Animator::PlayAt(int index) {
    current_ = index;
    SetPoseOnlyUntil();
    time_ = 0;
    loops_ = 0;
    playing_ = true;
    fresh_ = true;
    ++playSerial_;
    SetHookActive(Hook::Update, true);
    ApplyPose(*clips_[static_cast<size_t>(index)], 0);
}

void Animator::Stop() {
    playing_ = false;
    ++playSerial_;
}

void Animator::SetTrigger(std::string_view n) {
    if (GetTrigger(n)) return;
    triggers_.emplace_back(n);
    pending_ = true;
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
    pending_ = true;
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
    pending_ = true;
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
    if (pending_) ConsumeParameters();
    const Clock& clock = world().clock();
    const float dt =
        (unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime) * std::max(speed, 0.0f);
    // The common frame only poses (time_ and dt are past 0, so `to` is too); Advance takes
    // a frame that ends the clip, loops it or reaches an event.
    if (playing_ && dt > 0) {
        const float to = time_ + dt;
        if (to < poseOnlyUntil_) {
            fresh_ = false;
            time_ = to;
            Pose(*clips_[static_cast<size_t>(current_)], to);
            return;
        }
    }
    Advance(dt);
    // Nothing playing and nothing pending: sleep until Play or a parameter wakes us.
    if (!playing_ && triggers_.empty() && changedBools_.empty() && changedInts_.empty())
        SetHookActive(Hook::Update, false);
}

void Animator::ConsumeParameters() {
    ConsumeSetParameters();
    // Playing a clip calls no handler, so nothing was set meanwhile but what stays.
    pending_ = !triggers_.empty() || !changedBools_.empty() || !changedInts_.empty();
}

void Animator::ConsumeSetParameters() {
    if (triggers_.empty() && changedBools_.empty() && changedInts_.empty()) return;
    // Triggers without a clip stay set: the clip may be added later.
    for (size_t i = 0; i < triggers_.size();) {
        auto mapped = triggerClips_.find(triggers_[i]);
        const std::string& clip = mapped != triggerClips_.end() ? mapped->second : triggers_[i];
        if (const int index = ClipIndex(clip); index >= 0) {
            triggers_.erase(triggers_.begin() + static_cast<std::ptrdiff_t>(i));
            PlayAt(index);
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
    // The clip is held while they run, so its events stay valid even if one replaces it.
    std::vector<const AnimationEvent*> due;
    // Most frames reach no event (most clips have none): only those that do walk them.
    const float firstEvent =
        clip.events.empty() ? std::numeric_limits<float>::infinity() : clip.events.front().time;
    auto collect = [&](float from, float to, bool inclusive) {
        if (firstEvent > to) return;
        for (const AnimationEvent& e : clip.events) {
            if (e.time > to) break;
            if (e.time > from || (inclusive && e.time >= from)) due.push_back(&e);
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

    if (due.empty()) return;
    const std::shared_ptr<const AnimationClip> held = clips_[static_cast<size_t>(current_)];
    const uint64_t serial = playSerial_;
    for (const AnimationEvent* e : due) {
        gameObject().SendMessage(e->function, e->args);
        if (playSerial_ != serial) break;  // a handler started another clip
    }
}

Color* Animator::FindColorTarget() {
    colorLookedAt_ = gameObject().components().size();
    colorSource_ = nullptr;
    colorOwner_.reset();
    if (auto* s = GetComponent<SpriteRenderer>()) {
        colorSource_ = &s->color;
        colorOwner_ = s;
    } else if (auto* g = GetComponent<Graphic>()) {
        colorSource_ = &g->color;
        colorOwner_ = g;
    }
    return colorSource_;
}

inline Color* Animator::ColorTarget() {
    // Looked up again only when the object's components change (or the one found is gone).
    if (gameObject().components().size() != colorLookedAt_ ||
        (colorSource_ == nullptr) != (colorOwner_.get() == nullptr))
        return FindColorTarget();
    return colorSource_;
}

namespace {

bool SameKeys(const AnimationCurve& a, const AnimationCurve& b) {
    if (a.smooth != b.smooth || a.keys.size() != b.keys.size()) return false;
    for (size_t i = 0; i < a.keys.size(); ++i)
        if (std::bit_cast<uint32_t>(a.keys[i].time) != std::bit_cast<uint32_t>(b.keys[i].time) ||
            std::bit_cast<uint32_t>(a.keys[i].value) != std::bit_cast<uint32_t>(b.keys[i].value))
            return false;
    return true;
}

// A flat stretch reads `value` as value + 0 * ((t - low) / 1): that is the value itself when
// it is a number other than -0 (which would read +0) and t - low stays finite.
constexpr float kFlatReach = 1e30f;

bool FlatReadsAsIs(float value, float time) {
    return !std::isnan(value) && !(value == 0 && std::signbit(value)) &&
           std::fabs(time) < kFlatReach;
}

}  // namespace

void Animator::PreparePose(const AnimationClip& clip) {
    posed_ = &clip;
    const size_t n = clip.curves.size();
    pose_.resize(n);
    Transform& tr = transform();
    // The transform's curves from the front, the colour's from the back: these then share
    // one look for the colour they drive.
    size_t front = 0, back = n;
    for (const auto& [prop, curve] : clip.curves) {
        PoseCurve& pc = prop >= AnimProperty::ColorR ? pose_[--back] : pose_[front++];
        pc = PoseCurve{};
        pc.curve = &curve;
        switch (prop) {
            case AnimProperty::LocalPositionX:
                pc.target = &tr.localPosition.x;
                break;
            case AnimProperty::LocalPositionY:
                pc.target = &tr.localPosition.y;
                break;
            case AnimProperty::LocalPositionZ:
                pc.target = &tr.localPosition.z;
                break;
            case AnimProperty::LocalScaleX:
                pc.target = &tr.localScale.x;
                break;
            case AnimProperty::LocalScaleY:
                pc.target = &tr.localScale.y;
                break;
            case AnimProperty::LocalScaleZ:
                pc.target = &tr.localScale.z;
                break;
            case AnimProperty::Rotation:
                pc.target = &tr.localRotation;
                break;
            case AnimProperty::ColorR:
            case AnimProperty::ColorG:
            case AnimProperty::ColorB:
            case AnimProperty::ColorA:
                pc.channel = static_cast<uint8_t>(static_cast<int>(prop) -
                                                  static_cast<int>(AnimProperty::ColorR));
                break;
        }
    }
    transformCurves_ = front;
    for (size_t i = 0; i < n; ++i) {
        PoseCurve& pc = pose_[i];
        const AnimationCurve& curve = *pc.curve;
        pc.sameAsBefore = i != 0 && i != front && SameKeys(*pose_[i - 1].curve, curve);
        if (pc.sameAsBefore) continue;
        // A linear curve whose keys all hold one value reads it at every time.
        const std::vector<Keyframe>& keys = curve.keys;
        bool flat = !curve.smooth && !keys.empty();
        for (size_t k = 0; flat && k < keys.size(); ++k)
            flat =
                std::bit_cast<uint32_t>(keys[k].value) == std::bit_cast<uint32_t>(keys[0].value) &&
                FlatReadsAsIs(keys[k].value, keys[k].time);
        if (flat) {
            pc.low = -kFlatReach;
            pc.high = kFlatReach;
            pc.startValue = keys[0].value;
            pc.rise = 0;
            pc.span = 1;
        }
    }
}

float Animator::ReadCurve(PoseCurve& pc, float t) {
    const AnimationCurve& curve = *pc.curve;
    const std::vector<Keyframe>& keyList = curve.keys;
    const size_t n = keyList.size();
    pc.low = pc.high = 0;
    pc.lowStrict = false;
    if (curve.smooth || n < 2) return EvaluateKeys(keyList, curve.smooth, t, pc.segment);
    const Keyframe* keys = keyList.data();
    if (!(t > keys[0].time)) {
        // At or before the first key (a clip's start): the stretch to remember is the first
        // segment, from after that key, which the next frame reads.
        const float span = keys[1].time - keys[0].time;
        if (span > 0) {
            pc.segment = 1;
            pc.low = keys[0].time;
            pc.high = keys[1].time;
            pc.lowStrict = true;
            pc.startValue = keys[0].value;
            pc.rise = keys[1].value - keys[0].value;
            pc.span = span;
        }
        return keys[0].value;
    }
    const Keyframe& last = keys[n - 1];
    if (t >= last.time) {
        // Held from the last key on.
        if (keys[0].time < last.time && FlatReadsAsIs(last.value, last.time)) {
            pc.low = last.time;
            pc.high = kFlatReach;
            pc.startValue = last.value;
            pc.rise = 0;
            pc.span = 1;
        }
        return last.value;
    }
    // The first key after t (1..n-1), found as EvaluateKeys finds it.
    size_t i = pc.segment;
    if (i == 0 || i >= n || !(t < keys[i].time) || (i > 1 && t < keys[i - 1].time)) {
        if (i >= 1 && i + 1 < n && !(t < keys[i].time) && t < keys[i + 1].time)
            ++i;  // on into the next segment, as playing forward does
        else
            i = SearchKeyAfter(keys, n, t);
        pc.segment = static_cast<uint32_t>(i);
    }
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    pc.low = a.time;
    pc.high = b.time;
    // From the first key on, t must be past it (at it the curve reads that key as the first).
    pc.lowStrict = !(a.time > keys[0].time);
    pc.startValue = a.value;
    pc.rise = b.value - a.value;
    pc.span = span;
    return a.value + pc.rise * ((t - a.time) / span);
}

[[gnu::always_inline]] inline void Animator::Pose(const AnimationClip& clip, float t) {
    if (posed_ != &clip) PreparePose(clip);
    PoseCurve* pc = pose_.data();
    PoseCurve* const colours = pc + transformCurves_;
    PoseCurve* const end = pc + pose_.size();
    float v = 0;
    auto read = [&v, t](PoseCurve& c) {
        if (c.sameAsBefore) return;
        if ((c.lowStrict ? t > c.low : t >= c.low) && t < c.high)
            v = c.startValue + c.rise * ((t - c.low) / c.span);
        else
            v = ReadCurve(c, t);
    };
    for (; pc != colours; ++pc) {
        read(*pc);
        *pc->target = v;
    }
    if (pc == end) return;
    Color* color = ColorTarget();
    for (; pc != end; ++pc) {
        read(*pc);
        if (!color) continue;
        static constexpr float Color::*kChannels[] = {&Color::r, &Color::g, &Color::b, &Color::a};
        color->*kChannels[pc->channel] = v;
    }
}

void Animator::ApplyPose(const AnimationClip& clip, float t) {
    Pose(clip, t);
}

}  // namespace engine
