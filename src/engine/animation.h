#pragma once
// Keyframe animation: curves, clips with events, and the Animator that plays them.
//
//   AnimationClip clip{"appear", 1.0f};
//   clip.SetCurve(AnimProperty::LocalPositionX, AnimationCurve{{0, 15}, {0.7f, -0.2f}, {0.8f, 0}});
//   clip.AddEvent(1.0f, "EndAnimGamField");
//   auto& anim = board.AddComponent<Animator>();
//   anim.AddClip(std::move(clip));
//   anim.Play("appear");
//
// Clips built at run time and clips added by a template factory behave the same.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
};

/// A float over time. Linear between keys unless `smooth` (cubic Hermite with tangents
/// taken from the neighbouring keys). Holds the first value before the first key and the
/// last value after the last key; an empty curve reads 0.
class AnimationCurve {
  public:
    std::vector<Keyframe> keys;  // kept sorted by time
    bool smooth = false;

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> k);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    /// Inserts a key in time order (a key at an existing time replaces it).
    void AddKey(float time, float value);
    float Evaluate(float t) const;
    /// Time of the last key (0 when empty).
    float length() const { return keys.empty() ? 0 : keys.back().time; }
};

/// What a curve drives. Colour channels act on the object's SpriteRenderer, else on its
/// UI Graphic (Image or Text).
enum class AnimProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Rotation,
    ColorR,
    ColorG,
    ColorB,
    ColorA
};

/// A named operation called on the animated object (SendMessage) when playback crosses
/// `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::vector<std::string> args;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; SetCurve/AddEvent extend it to cover their keys
    bool loop = false;
    std::vector<std::pair<AnimProperty, AnimationCurve>> curves;
    std::vector<AnimationEvent> events;  // kept sorted by time

    AnimationClip() = default;
    AnimationClip(std::string n, float len = 0, bool looping = false)
        : name(std::move(n)), length(len), loop(looping) {}

    /// Sets (or replaces) the curve of `property`.
    void SetCurve(AnimProperty property, AnimationCurve curve);
    void AddEvent(float time, std::string function, std::vector<std::string> args = {});
};

/// Plays one clip at a time on its object. A small state table maps parameters to clips:
/// - a trigger plays the clip mapped by OnTrigger, else the clip of the same name; a trigger
///   that matches no clip stays set until a clip for it appears or it is reset;
/// - OnBool / OnInteger play their clip when the parameter changes to the mapped value.
/// Parameters are consumed in the animator's Update. Playback advances by the frame's
/// scaled delta (unscaled when `unscaledTime`) times `speed`; speed 0 pauses.
/// Events fire in time order, once per pass over their time, the one at the clip's end
/// included; a looping clip fires them again on each loop.
class Animator final : public Component {
  public:
    std::string defaultClip;  // played each time the animator is enabled, if set
    float speed = 1;          // 0 pauses; negative counts as 0
    bool unscaledTime = false;

    void AddClip(AnimationClip clip);  // replaces a clip of the same name
    /// Clips are immutable once added, so many animators may share one (every piece of the
    /// board plays the same clips).
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    bool HasClip(std::string_view name) const;
    const AnimationClip* GetClip(std::string_view name) const;

    /// Starts `name` from its beginning (restarts it if it is playing) and applies its first
    /// pose at once. Unknown names are ignored (returns false).
    bool Play(std::string_view name);
    /// Stops playback where it is; the pose stays.
    void Stop();

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    void OnTrigger(std::string trigger, std::string clip);
    void OnBool(std::string name, bool value, std::string clip);
    void OnInteger(std::string name, int value, std::string clip);

    /// True while `name` is the current clip and has not reached its end (looping clips
    /// never do).
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    /// The clip last started (it holds its last pose after finishing); null if none.
    const AnimationClip* currentClip() const;
    /// Seconds into the current pass of the current clip.
    float time() const { return time_; }
    /// time / length; counts the loops of a looping clip (1.5 = halfway through the second).
    float normalizedTime() const;

    /// Advances the current clip by `dt` seconds of animation time: applies the pose, fires
    /// events. Update calls it; tests and tools may too.
    void Advance(float dt);

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    struct BoolRule {
        std::string name;
        bool value;
        std::string clip;
    };
    struct IntRule {
        std::string name;
        int value;
        std::string clip;
    };
    /// Play of the clip at `index` in `clips_`.
    void PlayAt(int index);
    /// Works out poseOnlyUntil_ for the current clip.
    void SetPoseOnlyUntil();
    void ApplyPose(const AnimationClip& clip, float t);
    void Pose(const AnimationClip& clip, float t);  // ApplyPose, inline in Update
    /// Makes `pose_` the current clip's curves (again only when the clip changes).
    void PreparePose(const AnimationClip& clip);
    struct PoseCurve;
    /// The value of `pc`'s curve at t, read from its keys; `pc` remembers the stretch of
    /// time t is in where the value is worked out as the curve does (none if t is in none).
    static float ReadCurve(PoseCurve& pc, float t);
    Color* ColorTarget();
    Color* FindColorTarget();
    void ConsumeParameters();
    void ConsumeSetParameters();
    const AnimationClip* FindClip(std::string_view name) const;
    int ClipIndex(std::string_view name) const;

    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::map<std::string, std::string, std::less<>> triggerClips_;
    std::vector<BoolRule> boolRules_;
    std::vector<IntRule> intRules_;
    std::vector<std::string> triggers_;  // set, not yet consumed
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> ints_;
    std::vector<std::string> changedBools_, changedInts_;

    // The curves of the clip last posed, each with the stretch of time it was last read in;
    // a curve with the same keys as the one before it (a scale in x and y) takes its value.
    // The transform's curves come first, then the colour's.
    struct PoseCurve {
        const AnimationCurve* curve;
        float* target;    // the transform's field it drives; null for a colour channel
        uint8_t channel;  // of a colour: 0 r, 1 g, 2 b, 3 a
        bool sameAsBefore;
        bool lowStrict;    // the stretch holds from after `low`, else from it
        uint32_t segment;  // the first key after the time last read
        // The stretch last read: for `low` <= t < `high`, the value is
        // startValue + rise * ((t - low) / span), to the bit what the curve reads there: a
        // linear segment, or (rise 0) a flat part that reads one key's value: after the last
        // key, or all of a curve whose keys share one value. Empty (high = low = 0) until read.
        float low, high, startValue, rise, span;
    };
    std::vector<PoseCurve> pose_;
    size_t transformCurves_ = 0;  // pose_[0, transformCurves_) drive the transform
    // The clip pose_ was made for: one of clips_ (replacing it in AddClip forgets it, so
    // its curves stay valid while it is here).
    const AnimationClip* posed_ = nullptr;

    // The colour the clips animate: the sprite's, else the UI graphic's.
    Ref<Component> colorOwner_;
    Color* colorSource_ = nullptr;
    size_t colorLookedAt_ = SIZE_MAX;  // component count when looked up
    int current_ = -1;                 // index into clips_
    // Up to (not at) this time of the current clip a frame reaches no end, loop or event: it
    // only poses (0 for a looping clip).
    float poseOnlyUntil_ = 0;
    float time_ = 0;
    int loops_ = 0;
    bool playing_ = false;
    bool fresh_ = false;       // nothing advanced since Play: events at 0 still due
    bool pending_ = false;     // a parameter may wait to be consumed (none does when false)
    uint64_t playSerial_ = 0;  // bumped by Play/Stop so event handlers can take over
};

}  // namespace engine
