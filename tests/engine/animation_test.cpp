// Curves, clips, events and the animator's parameters.
#include <gtest/gtest.h>

#include <bit>

#include "engine/engine.h"

using namespace engine;

namespace {

struct CurveCase {
    float t;
    float expected;
};

TEST(AnimationCurve, LinearBetweenKeysAndHeldOutside) {
    // 0.35 is halfway to the key at 0.7, so the value is 15 - 15.2 / 2 = 7.4; 0.75 is halfway from
    // -0.2 to 0, so it is -0.1. The times -1 and 5 lie outside the keys and read the nearest end
    // key. A curve with no keys reads 0.
    AnimationCurve c{{0, 15}, {0.7f, -0.2f}, {0.8f, 0}};
    const CurveCase cases[] = {{-1, 15},       {0, 15},   {0.35f, 7.4f}, {0.7f, -0.2f},
                               {0.75f, -0.1f}, {0.8f, 0}, {5, 0}};
    for (const auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-4f) << "t=" << k.t;
    EXPECT_FLOAT_EQ(c.length(), 0.8f);
    EXPECT_EQ(AnimationCurve{}.Evaluate(3), 0);
}

TEST(AnimationCurve, KeysStaySortedAndReplaceAtSameTime) {
    AnimationCurve c;
    // The keys go in out of order, so finding 5 at index 1 proves both the sorting and the
    // replacement. At 0.25 the curve is halfway from 0 to 5 and reads 2.5; had the first value at
    // 0.5 survived, it would read 1.
    c.AddKey(1, 10);
    c.AddKey(0, 0);
    c.AddKey(0.5f, 2);
    c.AddKey(0.5f, 5);
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_FLOAT_EQ(c.keys[1].value, 5);
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 2.5f);
}

TEST(AnimationCurve, SmoothPassesThroughKeysWithoutCorners) {
    AnimationCurve c{{0, 0}, {1, 1}, {2, 0}};
    c.smooth = true;
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 0);
    // Flat tangent at the peak: close to it on either side the curve is nearly level.
    EXPECT_NEAR(c.Evaluate(0.99f), 1, 1e-3f);
    // Straight segments would read 0.99 on both sides, 0.01 below the peak and ten times the
    // tolerance, so these two checks fail if `smooth` has no effect.
    EXPECT_NEAR(c.Evaluate(1.01f), 1, 1e-3f);
    // Linear would read 0.5 halfway up; the smooth curve bulges above it.
    EXPECT_GT(c.Evaluate(0.5f), 0.5f);
    // The bulge must stay below the key it climbs to: halfway up, the curve may not overshoot 1.
    EXPECT_LT(c.Evaluate(0.5f), 1.0f);
}

// Records animation events with the time they arrived at.
class EventLog : public Component {
  public:
    // One entry per event received, in order of arrival: the label built by Listen and the world
    // clock's time in seconds.
    std::vector<std::pair<std::string, double>> calls;
    // The label is the event's name, or "name:arg" with the first argument only, so "Middle" sent
    // with "x" is logged as "Middle:x". The name is captured by value because the handler runs
    // long after the caller's string may be gone.
    void Listen(const std::string& name) {
        Bind(name, [this, name](const Args& args) {
            calls.emplace_back(args.empty() ? name : name + ":" + args[0], world().clock().time);
        });
    }
    // Compares whole labels: an event that came with an argument is not counted under its bare
    // name, so Count("Middle") would skip "Middle:x".
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& c : calls) n += c.first == name ? 1 : 0;
        return n;
    }
};

class AnimatorTest : public ::testing::Test {
  protected:
    // The world must be declared first, as the references below are initialised from it in order.
    // No frame has run when a test body begins; tests that need the components started call Step
    // themselves.
    World world;
    GameObject& obj = world.CreateObject("Board");
    Animator& anim = obj.AddComponent<Animator>();
    EventLog& log = obj.AddComponent<EventLog>();
};

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimesIncludingTheEnd) {
    AnimationClip clip{"appear", 1.0f};
    // Added last to first on purpose: the log must follow the events' times, not the order of
    // these calls. The events at 0 and at the clip's full length check that both ends are
    // included.
    clip.AddEvent(1.0f, "End");
    clip.AddEvent(0, "Begin");
    clip.AddEvent(0.5f, "Middle", {"x"});
    anim.AddClip(clip);
    for (auto n : {"Begin", "Middle", "End"}) log.Listen(n);
    // This moves the clock on by one frame before Play, which is why the times below are measured
    // from kHeadlessFrame and not from 0.
    world.Step();  // Start
    ASSERT_TRUE(anim.Play("appear"));
    world.StepSeconds(3);

    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].first, "Begin");
    EXPECT_EQ(log.calls[1].first, "Middle:x");
    EXPECT_EQ(log.calls[2].first, "End");
    const double start = World::kHeadlessFrame;  // played after the first frame
    // Events arrive on frames, so one can be up to a frame away from its nominal time; the extra
    // 1e-4 absorbs rounding in the summed clock.
    EXPECT_NEAR(log.calls[1].second - start, 0.5, World::kHeadlessFrame + 1e-4);
    EXPECT_GE(log.calls[2].second - start, 1.0 - 1e-4);
    EXPECT_LE(log.calls[2].second - start, 1.0 + World::kHeadlessFrame + 1e-4);
    // Three seconds is well past the end of this clip that does not loop. It stops playing but
    // stays the current clip, and its normalized time rests at 1 and does not run on to 3.
    EXPECT_FALSE(anim.IsPlaying("appear"));
    EXPECT_EQ(anim.currentClip()->name, "appear");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1);
}

TEST_F(AnimatorTest, LoopingClipFiresOnEveryPass) {
    AnimationClip clip{"Idle", 0.5f, true};
    clip.AddEvent(0.25f, "Tick");
    clip.AddEvent(0.5f, "Wrap");
    anim.AddClip(clip);
    log.Listen("Tick");
    log.Listen("Wrap");
    anim.Play("Idle");
    // 2.1 s is 4.2 passes of 0.5 s. Tick falls at 0.25, 0.75, 1.25 and 1.75, Wrap at 0.5, 1, 1.5
    // and 2, so four each; the spare 0.1 s keeps the last Wrap clear of frame rounding.
    world.StepSeconds(2.1f);
    EXPECT_EQ(log.Count("Tick"), 4);
    EXPECT_EQ(log.Count("Wrap"), 4);
    EXPECT_TRUE(anim.IsPlaying("Idle"));
    // Normalized time counts the finished passes as well, so it goes above 4 and does not wrap
    // back to the range 0 to 1.
    EXPECT_GT(anim.normalizedTime(), 4);
}

TEST_F(AnimatorTest, RunTimeClipMovesLocalPosition) {
    // The board slides in from the right, overshoots and settles.
    const float x = -3.2f, y = 5;
    // No length is given: it grows with what is added. The x curve ends at 0.8, the y curve and
    // the event at 1, so the clip is 1 s long.
    AnimationClip clip{"appear"};
    clip.SetCurve(AnimProperty::LocalPositionX,
                  AnimationCurve{{0, x + 15}, {0.7f, x - 0.2f}, {0.8f, x}});
    clip.SetCurve(AnimProperty::LocalPositionY, AnimationCurve{{0, y - 0.65f}, {1, y - 0.65f}});
    clip.AddEvent(1, "EndAnimGamField");
    EXPECT_FLOAT_EQ(clip.length, 1);
    anim.AddClip(std::move(clip));
    log.Listen("EndAnimGamField");

    anim.Play("appear");
    EXPECT_FLOAT_EQ(obj.transform().localPosition.x, x + 15);  // first pose at once
    world.StepSeconds(0.7f);
    // Just before 0.7 x falls by about 21.7 a second, just after it x rises by 2 a second. The
    // 0.05 therefore allows landing only about 0.002 s early, or 0.025 s late.
    EXPECT_NEAR(obj.transform().localPosition.x, x - 0.2f, 0.05f);
    EXPECT_FLOAT_EQ(obj.transform().localPosition.y, y - 0.65f);
    EXPECT_EQ(log.Count("EndAnimGamField"), 0);
    // 1.1 s in total: the x curve ended at 0.8, before the clip did, and holds its last key, while
    // the event at 1 has now fired once.
    world.StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(obj.transform().localPosition.x, x);
    EXPECT_EQ(log.Count("EndAnimGamField"), 1);
}

// The animator remembers where on each curve it last read, and reads a curve with the same
// keys as the one before it once: what it poses must be, to the bit, what each curve reads at
// the clip's time, forward, across keys hit exactly, over the loop, after a restart and once
// the clip is replaced.
TEST_F(AnimatorTest, PoseIsWhatEachCurveReadsAtTheClipsTime) {
    // Added so that the colour curves have a target whose values can be read back.
    auto& sprite = obj.AddComponent<SpriteRenderer>();
    // Compares bit patterns because == takes 0 and -0 as equal and would hide a mix-up between
    // curves that differ only in that sign.
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    // A shift changes key values but no key times, so a pose still taken from the replaced clip
    // differs from the new one. The order of the SetCurve calls matters: check() pairs the curves
    // with the pose by index.
    auto makeClip = [](float shift) {
        AnimationClip clip{"wobble", 1, true};
        const AnimationCurve scale{{0, 0}, {0.25f, 1.5f + shift}, {0.5f, 0.75f}, {1, 1}};
        clip.SetCurve(AnimProperty::LocalScaleX, scale);
        clip.SetCurve(AnimProperty::LocalScaleY, scale);
        // The same but for the sign of a zero: read on its own.
        clip.SetCurve(AnimProperty::LocalScaleZ,
                      AnimationCurve{{0, -0.0f}, {0.25f, 1.5f + shift}, {0.5f, 0.75f}, {1, 1}});
        // Starts after 0 and ends before 1, so it is held at both ends. Its flat piece from 0.375
        // to 0.4 is short enough for a step of 0.3 to jump over whole.
        clip.SetCurve(AnimProperty::LocalPositionX,
                      AnimationCurve{{0.125f, 3}, {0.375f, -1}, {0.4f, -1}, {0.9f, 2 + shift}});
        AnimationCurve spin{{0, 0}, {0.5f, 90}, {1, 0}};
        spin.smooth = true;
        clip.SetCurve(AnimProperty::Rotation, spin);
        clip.SetCurve(AnimProperty::ColorA, AnimationCurve{{0.2f, 1}, {0.6f, 0.1f}});
        // Flat all along (one of them at -0), held after an early last key (once at -0), and
        // a single key.
        clip.SetCurve(AnimProperty::LocalPositionY, AnimationCurve::Constant(0, 1, 0.5f + shift));
        clip.SetCurve(AnimProperty::LocalPositionZ, AnimationCurve::Constant(0.1f, 0.7f, -0.0f));
        clip.SetCurve(AnimProperty::ColorR, AnimationCurve{{0, 0.2f}, {0.3f, 0.9f - shift}});
        clip.SetCurve(AnimProperty::ColorG, AnimationCurve{{0, 1}, {0.4f, -0.0f}});
        clip.SetCurve(AnimProperty::ColorB, AnimationCurve{{0.5f, 0.7f}});
        return clip;
    };
    anim.AddClip(makeClip(0));
    // 0.0625 + 0.9375 ends a pass exactly: the loop starts again at 0, on the first key.
    const float steps[] = {0.0625f, 0.9375f, 0.125f, 0.01f, 0.3f, 0.0625f, 1.0f / 60, 0.2f};
    // The expected value comes from a direct Evaluate at the animator's own time. The clip is
    // fetched anew on each call, since AddClip may have replaced it, and `got` must list the
    // values in the order makeClip sets the curves.
    auto check = [&](int step) {
        const AnimationClip& clip = *anim.currentClip();
        const Transform& tr = obj.transform();
        const float got[] = {tr.localScale.x,    tr.localScale.y,    tr.localScale.z,
                             tr.localPosition.x, tr.localRotation,   sprite.color.a,
                             tr.localPosition.y, tr.localPosition.z, sprite.color.r,
                             sprite.color.g,     sprite.color.b};
        ASSERT_EQ(clip.curves.size(), std::size(got));
        for (size_t k = 0; k < std::size(got); ++k)
            ASSERT_EQ(bits(got[k]), bits(clip.curves[k].second.Evaluate(anim.time())))
                << "step " << step << ", curve " << k << ", t=" << anim.time();
    };
    anim.Play("wobble");
    // Checks the pose Play applies by itself, before any time has passed; -1 marks it in failure
    // messages.
    check(-1);
    for (int i = 0; i < 40; ++i) {
        // Time jumps backwards here, so a position remembered from later in a curve no longer
        // fits.
        if (i == 17) anim.Play("wobble");           // back to the start
        if (i == 29) anim.AddClip(makeClip(0.5f));  // replaced while it plays
        // Advances the animator directly and not through the world, so the times are exactly those
        // of the table and not multiples of a frame.
        anim.Advance(steps[i % 8]);
        check(i);
    }
    // The advances from i = 29 on alone add up to about 1.99 s of a 1 s clip, so the loop has
    // certainly been crossed.
    EXPECT_GT(anim.normalizedTime(), 1);
}

TEST_F(AnimatorTest, AnimatorsSharingAClipPlayItIndependently) {
    AnimationClip made{"grow", 1};
    made.SetCurve(AnimProperty::LocalScaleX, AnimationCurve{{0, 1}, {1, 2}});
    made.AddEvent(1, "Grown");
    // Both animators hold this one clip through a pointer to const, so playing time and fired
    // events have to be kept per animator.
    auto shared = std::make_shared<const AnimationClip>(std::move(made));
    GameObject& other = world.CreateObject("Other");
    Animator& second = other.AddComponent<Animator>();
    EventLog& otherLog = other.AddComponent<EventLog>();
    anim.AddClip(shared);
    second.AddClip(shared);
    log.Listen("Grown");
    otherLog.Listen("Grown");

    anim.Play("grow");
    world.StepSeconds(0.5f);
    second.Play("grow");
    world.StepSeconds(0.6f);
    // The first animator has run 1.1 s and rests at its end value 2; the second has run 0.6 s and
    // reads 1 + 0.6. Each log hears only the events of the animator on its own object.
    EXPECT_FLOAT_EQ(obj.transform().localScale.x, 2);
    EXPECT_NEAR(other.transform().localScale.x, 1.6f, 0.05f);
    EXPECT_EQ(log.Count("Grown"), 1);
    EXPECT_EQ(otherLog.Count("Grown"), 0);
    world.StepSeconds(0.5f);
    EXPECT_EQ(otherLog.Count("Grown"), 1);
}

TEST_F(AnimatorTest, SpeedZeroPausesAndResumes) {
    AnimationClip clip{"move"};
    clip.SetCurve(AnimProperty::LocalScaleX, AnimationCurve::Linear(0, 0, 1, 1));
    clip.AddEvent(0.5f, "Half");
    anim.AddClip(clip);
    log.Listen("Half");
    anim.Play("move");
    world.StepSeconds(0.25f);
    float paused = obj.transform().localScale.x;
    anim.speed = 0;
    // At normal speed this second would carry the clip past the event at 0.5 and on to its end. At
    // speed 0 nothing moves, yet the clip still counts as playing.
    world.StepSeconds(1);
    EXPECT_FLOAT_EQ(obj.transform().localScale.x, paused);
    EXPECT_EQ(log.Count("Half"), 0);
    EXPECT_TRUE(anim.IsPlaying("move"));
    anim.speed = 2;
    // 0.4 s at double speed adds 0.8 to the 0.25 already played, which passes the end at 1. At
    // speed 1 the clip would only reach 0.65.
    world.StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(obj.transform().localScale.x, 1);
    EXPECT_EQ(log.Count("Half"), 1);
}

TEST_F(AnimatorTest, TriggersPlayMappedOrSameNamedClips) {
    anim.AddClip(AnimationClip{"destroy_red", 0.3f});
    anim.AddClip(AnimationClip{"appear", 0.3f});
    // "destroy" has no clip of its own name and needs this mapping; "appear" has none and falls
    // back to the clip with the trigger's name.
    anim.OnTrigger("destroy", "destroy_red");
    world.Step();

    anim.SetTrigger("destroy");
    EXPECT_TRUE(anim.GetTrigger("destroy"));
    // SetTrigger only raises the flag; the next frame plays the clip and lowers it.
    world.Step();
    EXPECT_TRUE(anim.IsPlaying("destroy_red"));
    EXPECT_FALSE(anim.GetTrigger("destroy"));

    anim.SetTrigger("appear");
    world.Step();
    EXPECT_TRUE(anim.IsPlaying("appear"));
}

TEST_F(AnimatorTest, TriggerWithoutClipWaitsUntilOneExistsOrReset) {
    world.Step();
    anim.SetTrigger("IdleStop");
    world.StepFrames(3);
    EXPECT_TRUE(anim.GetTrigger("IdleStop"));
    EXPECT_EQ(anim.currentClip(), nullptr);
    // The trigger stayed raised through three frames with nothing to play, so adding the clip is
    // enough: it starts on the next frame without a second SetTrigger.
    anim.AddClip(AnimationClip{"IdleStop", 0.2f});
    world.Step();
    EXPECT_TRUE(anim.IsPlaying("IdleStop"));
    EXPECT_FALSE(anim.GetTrigger("IdleStop"));

    anim.SetTrigger("Idle");
    anim.ResetTrigger("Idle");
    // The clip is added after the reset, so the withdrawn trigger is the only thing that keeps it
    // from playing.
    anim.AddClip(AnimationClip{"Idle", 0.2f});
    world.Step();
    EXPECT_FALSE(anim.IsPlaying("Idle"));
}

TEST_F(AnimatorTest, BoolAndIntegerRulesPlayOnChange) {
    anim.AddClip(AnimationClip{"package_idle", 1, true});
    anim.AddClip(AnimationClip{"calm", 1, true});
    anim.AddClip(AnimationClip{"level2", 1, true});
    anim.OnBool("package_idle", true, "package_idle");
    anim.OnBool("package_idle", false, "calm");
    anim.OnInteger("stage", 2, "level2");
    world.Step();

    anim.SetBool("package_idle", false);  // no change from the default: nothing plays
    world.Step();
    EXPECT_EQ(anim.currentClip(), nullptr);
    anim.SetBool("package_idle", true);
    world.Step();
    EXPECT_TRUE(anim.GetBool("package_idle"));
    EXPECT_TRUE(anim.IsPlaying("package_idle"));
    // The same call did nothing at the start, when the value was already false; now it is a change
    // from true, so the rule for false plays.
    anim.SetBool("package_idle", false);
    world.Step();
    EXPECT_TRUE(anim.IsPlaying("calm"));
    // A change to a value without a rule leaves the current clip running.
    anim.SetInteger("stage", 1);
    world.Step();
    EXPECT_TRUE(anim.IsPlaying("calm"));
    anim.SetInteger("stage", 2);
    world.Step();
    EXPECT_EQ(anim.GetInteger("stage"), 2);
    EXPECT_TRUE(anim.IsPlaying("level2"));
}

TEST_F(AnimatorTest, HandlerThatPlaysAnotherClipEndsTheOldPass) {
    AnimationClip a{"a", 0.1f};
    // Both events share one time, so they fall due in the same advance. Next's handler starts b,
    // which ends a's pass before Late gets its turn.
    a.AddEvent(0.1f, "Next");
    a.AddEvent(0.1f, "Late");
    AnimationClip b{"b", 1};
    anim.AddClip(a);
    anim.AddClip(b);
    obj.GetComponent<EventLog>()->Bind("Next", [this] { anim.Play("b"); });
    log.Listen("Late");
    anim.Play("a");
    world.StepSeconds(0.3f);
    EXPECT_TRUE(anim.IsPlaying("b"));
    EXPECT_EQ(log.Count("Late"), 0);
}

TEST_F(AnimatorTest, HandlerThatReplacesThePlayingClipLetsThePassFinish) {
    AnimationClip a{"a", 0.1f};
    // Swap replaces the clip while its own events are being fired. The rest of that pass must
    // still come from the old clip, so After arrives with "old".
    a.AddEvent(0.1f, "Swap");
    a.AddEvent(0.1f, "After", {"old"});
    anim.AddClip(a);
    obj.GetComponent<EventLog>()->Bind("Swap", [this] {
        AnimationClip replacement{"a", 1};
        replacement.AddEvent(0.5f, "After", {"new"});
        anim.AddClip(std::move(replacement));
    });
    log.Listen("After");
    anim.Play("a");
    // Too short for the replacement's event at 0.5, so a single entry is expected, though the
    // current clip is already the new one.
    world.StepSeconds(0.2f);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, "After:old");
    EXPECT_FLOAT_EQ(anim.currentClip()->length, 1);
}

TEST_F(AnimatorTest, DefaultClipRestartsOnEveryEnable) {
    World w;
    GameObject& popup = w.CreateObject("MenuPause");
    // Inactive while it is being set up: the default clip starts on enabling, so the clip and
    // defaultClip have to be in place before SetActive(true).
    popup.SetActive(false);
    auto& a = popup.AddComponent<Animator>();
    AnimationClip open{"open", 0.5f};
    open.SetCurve(AnimProperty::LocalScaleX, AnimationCurve::Linear(0, 0, 0.5f, 1));
    a.AddClip(open);
    a.defaultClip = "open";
    popup.SetActive(true);
    EXPECT_TRUE(a.IsPlaying("open"));
    EXPECT_FLOAT_EQ(popup.transform().localScale.x, 0);
    w.StepSeconds(1);
    EXPECT_FLOAT_EQ(popup.transform().localScale.x, 1);
    popup.SetActive(false);
    popup.SetActive(true);
    EXPECT_TRUE(a.IsPlaying("open"));
    // No frame has run since the popup was enabled again: enabling itself applies the first pose
    // and takes the scale from 1 back to 0.
    EXPECT_FLOAT_EQ(popup.transform().localScale.x, 0);
}

TEST(AnimatorColor, DrivesSpriteElseUiGraphic) {
    World w;
    AnimationClip fade{"fade", 1};
    fade.SetCurve(AnimProperty::ColorA, AnimationCurve::Linear(0, 1, 1, 0));
    fade.SetCurve(AnimProperty::ColorR, AnimationCurve::Constant(0, 1, 0.25f));

    GameObject& piece = w.CreateObject("piece");
    auto& sprite = piece.AddComponent<SpriteRenderer>();
    auto& pa = piece.AddComponent<Animator>();
    pa.AddClip(fade);

    GameObject& label = w.CreateObject("label");
    // With no sprite on this object, the same clip drives the Text's colour.
    auto& text = label.AddComponent<Text>();
    auto& la = label.AddComponent<Animator>();
    la.AddClip(fade);

    pa.Play("fade");
    la.Play("fade");
    w.StepSeconds(0.5f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(sprite.color.r, 0.25f);
    EXPECT_NEAR(text.color.a, 0.5f, 0.02f);
    // The clip has no curve for green, so that channel keeps its value while alpha fades.
    EXPECT_FLOAT_EQ(text.color.g, 1);
}

TEST(AnimatorTemplate, ClipsFromATemplateBehaveLikeRunTimeOnes) {
    World w;
    w.resources().RegisterTemplate("Prefabs/Item", [](World& wd) -> GameObject& {
        GameObject& item = wd.CreateObject("Item");
        auto& a = item.AddComponent<Animator>();
        AnimationClip appear{"appear", 0.4f};
        appear.AddEvent(0.4f, "SetAppeared");
        a.AddClip(appear);
        // No one calls Play here: the default clip has to start by itself on the new object and
        // reach its event at 0.4 s within the second stepped below.
        a.defaultClip = "appear";
        item.AddComponent<EventLog>().Listen("SetAppeared");
        return item;
    });
    GameObject* item = w.Instantiate("Prefabs/Item");
    ASSERT_NE(item, nullptr);
    w.StepSeconds(1);
    EXPECT_EQ(item->GetComponent<EventLog>()->Count("SetAppeared"), 1);
}

}  // namespace
