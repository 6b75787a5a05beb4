// Per-frame dispatch: hooks put to sleep and woken, objects leaving and rejoining the frame
// lists, always in creation order.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

// Logs its Update and LateUpdate under its name; `onUpdate` lets a test act mid-phase.
class Ticker : public Component {
  public:
    // Keeps a reference to the caller's log, which must therefore outlive the component.
    Ticker(Lines& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    // Runs after the tag is logged, so a component that acts on itself or others still shows up
    // for that call.
    std::function<void()> onUpdate;
    std::function<void()> onDestroy;

  protected:
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
    void Update() override {
        log_.push_back(tag_);
        if (onUpdate) onUpdate();
    }
    // The ".late" suffix is what Frame() filters on, so a tag must not contain a dot.
    void LateUpdate() override { log_.push_back(tag_ + ".late"); }

  private:
    Lines& log_;
    std::string tag_;
};

class DispatchTest : public ::testing::Test {
  protected:
    Ticker& Add(const std::string& tag) {
        GameObject& g = world.CreateObject(tag);
        return g.AddComponent<Ticker>(log, tag);
    }
    // One frame's Update log (LateUpdate lines dropped).
    Lines Frame() {
        // The log is emptied first, so it holds one frame at a time. The LateUpdate lines are
        // dropped from the result only and can still be read in `log` afterwards.
        log.clear();
        world.Step();
        Lines updates;
        for (auto& l : log)
            if (l.find('.') == std::string::npos) updates.push_back(l);
        return updates;
    }

    // Declared before the world so that it is destroyed after it: the tickers and routines in the
    // world hold references to it.
    Lines log;
    World world;
};

}  // namespace

TEST_F(DispatchTest, SleepingHookIsSkippedAndWakesInCreationOrder) {
    Ticker& a = Add("a");
    Ticker& b = Add("b");
    Add("c");
    world.Step();  // Start
    b.SetHookActive(Component::Hook::Update, false);
    EXPECT_FALSE(b.hookActive(Component::Hook::Update));
    EXPECT_EQ(Frame(), (Lines{"a", "c"}));
    // Only Update sleeps: LateUpdate of b still runs.
    EXPECT_NE(std::find(log.begin(), log.end(), "b.late"), log.end());
    // b comes back between a and c; added at the end of the list it would run after c.
    b.SetHookActive(Component::Hook::Update, true);
    EXPECT_EQ(Frame(), (Lines{"a", "b", "c"}));
    // Sleep and wake again within one frame: no change, no double call.
    a.SetHookActive(Component::Hook::Update, false);
    a.SetHookActive(Component::Hook::Update, true);
    EXPECT_EQ(Frame(), (Lines{"a", "b", "c"}));
}

TEST_F(DispatchTest, WokenDuringThePhaseRunsThisFrameOnlyWhenStillAhead) {
    struct Case {
        int waker, sleeper;
        Lines thisFrame;
    };
    const Case cases[] = {
        {0, 2, {"a", "b", "c"}},  // c comes later: runs this frame
        {2, 0, {"b", "c"}},       // a already passed: next frame
        {1, 2, {"a", "b", "c"}},  // woken by the one just before it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.waker << " wakes " << k.sleeper);
        // The cases share one world, so each starts by emptying it; the pointers below are taken
        // anew for the same reason.
        world.Clear();
        Ticker* t[3] = {&Add("a"), &Add("b"), &Add("c")};
        // Gets all three started and listed first, so that the measured frame tests waking alone
        // and not joining.
        world.Step();
        Ticker* sleeper = t[k.sleeper];
        sleeper->SetHookActive(Component::Hook::Update, false);
        t[k.waker]->onUpdate = [sleeper] { sleeper->SetHookActive(Component::Hook::Update, true); };
        EXPECT_EQ(Frame(), k.thisFrame);
        // The sleeper is awake by now whichever case ran, so without the callback the next frame
        // must call all three.
        t[k.waker]->onUpdate = nullptr;
        EXPECT_EQ(Frame(), (Lines{"a", "b", "c"}));
    }
}

TEST_F(DispatchTest, LeavingInTheFrameOfJoiningSkipsTheComponentUntilItComesBack) {
    // In the frame they start, components are still joining the Update list.
    struct Case {
        const char* what;
        // Only installs the callbacks; they run inside the first Frame() below. No step comes
        // before it, so that frame is the one in which the tickers start.
        std::function<void(Ticker& a, Ticker& b, Ticker& c)> act;
        Lines thisFrame, nextFrame;
    };
    auto sleep = [](Ticker& t) { t.SetHookActive(Component::Hook::Update, false); };
    auto wake = [](Ticker& t) { t.SetHookActive(Component::Hook::Update, true); };
    const Case cases[] = {
        {"a puts b to sleep",
         [&](Ticker& a, Ticker& b, Ticker&) { a.onUpdate = [&] { sleep(b); }; },
         {"a", "c"},
         {"a", "c"}},
        {"a puts b to sleep and wakes it",
         [&](Ticker& a, Ticker& b, Ticker&) {
             a.onUpdate = [&] {
                 sleep(b);
                 wake(b);
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"c wakes b behind it",
         [&](Ticker& a, Ticker& b, Ticker& c) {
             a.onUpdate = [&] { sleep(b); };
             // b's turn has passed when c wakes it, so it is missing from this frame and back in
             // its old place in the next.
             c.onUpdate = [&] { wake(b); };
         },
         {"a", "c"},
         {"a", "b", "c"}},
        {"b is destroyed asleep",
         [&](Ticker& a, Ticker& b, Ticker&) {
             // b has two reasons to leave in one frame, asleep and destroyed; neither this frame
             // nor the next may call it.
             a.onUpdate = [&] {
                 sleep(b);
                 world.Destroy(&b.gameObject());
             };
         },
         {"a", "c"},
         {"a", "c"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        world.Clear();
        Ticker& a = Add("a");
        Ticker& b = Add("b");
        Ticker& c = Add("c");
        k.act(a, b, c);
        EXPECT_EQ(Frame(), k.thisFrame);
        // Only a and c are touched from here on: in the last case b is gone at the end of the
        // frame, so its reference is no longer valid.
        a.onUpdate = nullptr;
        c.onUpdate = nullptr;
        EXPECT_EQ(Frame(), k.nextFrame);
    }
}

TEST_F(DispatchTest, DeactivatedAndDisabledComponentsRejoinInCreationOrder) {
    Ticker& a = Add("a");
    Ticker& b = Add("b");
    Ticker& c = Add("c");
    world.Step();
    a.gameObject().SetActive(false);
    c.SetEnabled(false);
    EXPECT_EQ(Frame(), (Lines{"b"}));
    // They come back in the opposite order, c before a. Simply appending each would give b, c, a.
    c.SetEnabled(true);
    a.gameObject().SetActive(true);
    EXPECT_EQ(Frame(), (Lines{"a", "b", "c"}));
    // Off and on again during the phase, by a component that runs before it.
    b.onUpdate = [&] {
        c.gameObject().SetActive(false);
        c.gameObject().SetActive(true);
    };
    EXPECT_EQ(Frame(), (Lines{"a", "b", "c"}));
    // A sleeping hook stays asleep through deactivation.
    b.onUpdate = nullptr;
    // Sleep is kept apart from the active state, so turning the object off and on does not wake
    // the hook.
    b.SetHookActive(Component::Hook::Update, false);
    b.gameObject().SetActive(false);
    b.gameObject().SetActive(true);
    EXPECT_EQ(Frame(), (Lines{"a", "c"}));
}

TEST_F(DispatchTest, ComponentTurnedOffByAnEarlierOneIsNotCalledThatFrame) {
    struct Case {
        const char* what;
        std::function<void(Ticker& c)> act;
        Lines thisFrame, nextFrame;
    };
    const Case cases[] = {
        {"disabled", [](Ticker& c) { c.SetEnabled(false); }, {"a", "b"}, {"a", "b"}},
        {"deactivated", [](Ticker& c) { c.gameObject().SetActive(false); }, {"a", "b"}, {"a", "b"}},
        {"its parent deactivated",
         [](Ticker& c) { c.gameObject().parent()->SetActive(false); },
         {"a", "b"},
         {"a", "b"}},
        {"destroyed (at the end of the frame)",
         [this](Ticker& c) { world.Destroy(&c.gameObject()); },
         {"a", "b", "c"},
         {"a", "b"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        world.Clear();
        Add("a");
        Ticker& b = Add("b");
        GameObject& holder = world.CreateObject("holder");
        // c sits under a holder so that the third case can turn it off through its parent, without
        // touching c's own object.
        Ticker& c = world.CreateObject("c", &holder).AddComponent<Ticker>(log, "c");
        world.Step();  // all three started and listed
        b.onUpdate = [&] { k.act(c); };
        EXPECT_EQ(Frame(), k.thisFrame);
        // Cleared before the next frame because the callback refers to c, which no longer exists
        // after the last case.
        b.onUpdate = nullptr;
        EXPECT_EQ(Frame(), k.nextFrame);
    }
}

TEST(DispatchBaseHooks, AComponentLeavesEveryPhaseItDoesNotOverride) {
    struct LateOnly : Component {
        int late = 0;
        void LateUpdate() override { ++late; }
    };
    struct Nothing : Component {};
    World world;
    auto& late = world.CreateObject("late").AddComponent<LateOnly>();
    world.CreateObject("idle").AddComponent<Nothing>();
    for (int i = 0; i < 3; ++i) world.Step();
    EXPECT_EQ(late.late, 3);
    // Two components exist but the count is 1: it counts entries in the phase lists, one per hook,
    // and not components.
    EXPECT_EQ(world.componentCount(), 1u) << "only the late hook is still called";
    late.SetEnabled(false);
    late.SetEnabled(true);
    world.Step();
    EXPECT_EQ(late.late, 4);
    EXPECT_EQ(world.componentCount(), 1u) << "re-enabled, it rejoins only the late list";
    // Another of the same class, and one of a class that overrides Update: each is called
    // in the phases its class overrides, from its first frame on.
    auto& second = world.CreateObject("late2").AddComponent<LateOnly>();
    Lines log;
    world.CreateObject("ticker").AddComponent<Ticker>(log, "t");
    world.Step();
    world.Step();
    // Two frames have run since the second one was added, so it stands at 2 and the first at 4 + 2
    // = 6.
    EXPECT_EQ(second.late, 2);
    EXPECT_EQ(late.late, 6);
    EXPECT_EQ(log, (Lines{"t", "t.late", "t", "t.late"}));
    EXPECT_EQ(world.componentCount(), 4u) << "two late hooks, the ticker in both phases";
}

TEST_F(DispatchTest, ComponentsOfAnInactiveObjectStartWhenItIsActivated) {
    GameObject& parked = world.CreateObject("parked");
    parked.SetActive(false);
    Add("a");
    // The parked object is the oldest, but its component is made after a's and before b's. It
    // later runs between them, so the order goes by when components were made, not objects.
    parked.AddComponent<Ticker>(log, "p");
    Add("b");
    EXPECT_EQ(Frame(), (Lines{"a", "b"}));
    parked.SetActive(true);
    EXPECT_EQ(Frame(), (Lines{"a", "p", "b"}));
}

TEST_F(DispatchTest, ClearingTheWorldFromAHookEndsThePhase) {
    Ticker& a = Add("a");
    Add("b");
    world.Step();
    // a empties the world from inside its own Update. The phase has to stop there, since b, next
    // in line, no longer exists.
    a.onUpdate = [this] { world.Clear(); };
    EXPECT_EQ(Frame(), (Lines{"a"}));
    EXPECT_EQ(world.componentCount(), 0u);
}

// Does not end by itself, so it runs until something stops it. The log is taken by reference and
// has to outlive the routine.
Routine Forever(Lines& log) {
    for (;;) {
        log.push_back("routine");
        co_await NextFrame();
    }
}

TEST_F(DispatchTest, ClearingTheWorldLeavesNothingRunningEvenWhatItsEndStarted) {
    Ticker& a = Add("a");
    Ticker& b = Add("b");
    Ticker& c = Add("c");
    world.Step();
    c.SetHookActive(Component::Hook::Update, false);
    // a's end, before b and c end, starts a routine on b and wakes c.
    a.onDestroy = [&] {
        b.StartCoroutine(Forever(log), "Forever");
        c.SetHookActive(Component::Hook::Update, true);
    };
    // b already has a routine when the world is cleared, so both an old one and the one started by
    // a's end have to be gone afterwards.
    b.StartCoroutine(Forever(log), "Forever");
    world.Clear();
    EXPECT_TRUE(world.scheduler().Running().empty());
    EXPECT_EQ(world.componentCount(), 0u);
    // Neither "routine" nor the woken c may appear. The ticker added next shows that the world can
    // still be used after Clear.
    EXPECT_EQ(Frame(), Lines{});
    Add("d");
    EXPECT_EQ(Frame(), (Lines{"d"}));
}

TEST(DispatchIdle, AnimatorSleepsWhenIdleAndWakesOnTriggerOrPlay) {
    World world;
    GameObject& g = world.CreateObject("g");
    auto& anim = g.AddComponent<Animator>();
    AnimationClip clip;
    clip.name = "Grow";
    // The curve is pushed straight into the list, so the length is set by hand to match its last
    // key.
    clip.length = 0.1f;
    clip.curves.push_back({AnimProperty::LocalScaleX, AnimationCurve::Linear(0, 1, 0.1f, 2)});
    anim.AddClip(clip);
    anim.OnTrigger("Go", "Grow");
    world.StepFrames(3);  // Start, then nothing to do
    // Taken as the baseline once the animator has gone to sleep; the checks compare with it and do
    // not assume a fixed count.
    const size_t idle = world.componentCount();
    anim.SetTrigger("Go");
    EXPECT_GT(world.componentCount(), idle);  // awake again
    // Ten frames are about 0.17 s, enough for the 0.1 s clip to end and the animator to fall
    // asleep again.
    world.StepFrames(10);
    EXPECT_FLOAT_EQ(g.transform().localScale.x, 2);
    EXPECT_EQ(world.componentCount(), idle);  // the clip ended: asleep
    // A value the clip does not contain, so reading 1 after Play shows that the pose was written
    // without waiting for a frame.
    g.transform().localScale.x = 5;
    anim.Play("Grow");  // applies the first pose at once, then plays on
    EXPECT_FLOAT_EQ(g.transform().localScale.x, 1);
    world.Step();
    // One frame is about a sixth of the clip, so the scale is near 1.17: moving, but not finished.
    EXPECT_GT(g.transform().localScale.x, 1);
    EXPECT_LT(g.transform().localScale.x, 2);
}

TEST(DispatchIdle, IdleParticleSystemWakesOnEmit) {
    World world;
    GameObject& g = world.CreateObject("fx");
    auto& ps = g.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    // Equal bounds fix the lifetime at 0.1 s, so all four particles die within the frames stepped
    // below.
    ps.startLifetimeMin = ps.startLifetimeMax = 0.1f;
    world.StepFrames(3);
    // Emit has to wake the sleeping system: without its Update the particles would not age and the
    // count would stay at 4.
    ps.Emit(4);
    EXPECT_EQ(ps.particleCount(), 4);
    world.StepFrames(12);  // 0.2 s: they die
    EXPECT_EQ(ps.particleCount(), 0);
    // By now the system has run out of particles, so Play is tried on one with nothing left to do.
    ps.Play();
    world.Step();
    EXPECT_TRUE(ps.isPlaying());
}
