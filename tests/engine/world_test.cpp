// The engine contract the rules rely on: frame order, routines, time, destroy, Start.
#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"

using namespace engine;

namespace {

// Keeps lines in the order they arrive. Recorder and Waits write into the same log, so the place
// of a line shows when a hook or a routine ran relative to the others. The tests clear it between
// stages, so each expected list covers one stretch of steps.
struct Log {
    std::vector<std::string> lines;
    void operator()(std::string s) { lines.push_back(std::move(s)); }
};

// Turns the engine's callbacks into lines of text. The log is held by reference and OnDisable and
// OnDestroy write to it as well, so it has to outlive the component, which means declaring it
// before the World.
class Recorder : public Component {
  public:
    explicit Recorder(Log& log) : log_(log) {}
    Log& log_;

  protected:
    void Awake() override { log_("Awake"); }
    void OnEnable() override { log_("OnEnable"); }
    void Start() override { log_("Start"); }
    void FixedUpdate() override { log_("FixedUpdate"); }
    void Update() override { log_("Update"); }
    void LateUpdate() override { log_("LateUpdate"); }
    void OnDisable() override { log_("OnDisable"); }
    void OnDestroy() override { log_("OnDestroy"); }
};

// Adds nothing to Component. Routines are started on a component and end with it, so this gives
// them an owner that runs no hooks of its own.
class Host : public Component {};

// Goes through three kinds of wait in turn. Each line is logged right after a wait returns, so its
// place among Recorder's lines shows at which point of the frame that wait resumes.
Routine Waits(Log& log) {
    co_await NextFrame();
    log("frame routine");
    co_await NextFixedStep();
    log("fixed routine");
    co_await EndOfFrame();
    log("end-of-frame routine");
}

// Counts before it waits, so n is 1 as soon as the routine starts and k + 1 after k more frames.
// The loop has no exit: the routine ends only when it is stopped or its owner goes. The counter is
// taken by reference and must live as long as the routine runs.
Routine Counter(int& n) {
    for (;;) {
        ++n;
        co_await NextFrame();
    }
}

}  // namespace

TEST(World, PhasesRunInFrameOrder) {
    Log log;  // outlives the world: components log their teardown into it
    World world;
    GameObject& obj = world.CreateObject("a");
    obj.AddComponent<Recorder>(log);
    // Adding a component to an active object runs Awake and OnEnable inside the call. Start is
    // missing here because it waits for the next Step.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Awake", "OnEnable"}));
    log.lines.clear();
    auto& host = obj.AddComponent<Host>();
    world.Step(0.02f);  // frame 1: exactly one fixed step
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Start", "FixedUpdate", "Update", "LateUpdate"}));
    log.lines.clear();
    (void)host.StartCoroutine(Waits(log));
    // Starting the routine ran it to its first wait and logged nothing. This step resumes
    // NextFrame between Update and LateUpdate. By then the frame's fixed step has passed, so
    // NextFixedStep is met in the second step, right after FixedUpdate, and EndOfFrame comes after
    // that step's LateUpdate.
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "FixedUpdate", "Update", "frame routine", "LateUpdate", "FixedUpdate",
                             "fixed routine", "Update", "LateUpdate", "end-of-frame routine"}));
    log.lines.clear();
    // Destroy only queues the object: the log stays empty until the next step carries it out.
    world.Destroy(&obj);
    EXPECT_TRUE(log.lines.empty());
    world.Step();
    // Looks at the last line alone, because the object is still there during its final frame and
    // its ordinary hooks may log before the teardown.
    EXPECT_EQ(log.lines.back(), "OnDestroy");
}

TEST(World, StartRunsTheFrameAfterCreation) {
    Log log, late;  // outlive the world
    World world;
    world.Step();
    world.CreateObject("a").AddComponent<Recorder>(log);
    // Drops the Awake and OnEnable lines that AddComponent has just logged, so that front() below
    // is the first thing the step itself did.
    log.lines.clear();
    // Created before any frame ran: the first frame starts it.
    world.Step();
    // ASSERT rather than EXPECT, since front() on an empty vector is undefined and the test has to
    // stop here.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Start");

    // Created during a frame's Update: no Start and no Update until the next frame.
    class Spawner : public Component {
      public:
        // Set after AddComponent has returned, so it is still null while the component wakes.
        // Update is the one hook that reads it, and that runs in a later Step.
        Log* log = nullptr;
        bool spawned = false;
        void Update() override {
            // Without this guard each further frame would create another object writing to the
            // same log, and the exact list expected below would no longer hold.
            if (spawned) return;
            spawned = true;
            world().CreateObject("late").AddComponent<Recorder>(*log);
        }
    };
    world.CreateObject("spawner").AddComponent<Spawner>().log = &late;
    world.Step();  // spawner starts and spawns
    EXPECT_EQ(late.lines, (std::vector<std::string>{"Awake", "OnEnable"}));
    world.Step();
    // Stops the test before index 2 is read from a list that may be too short.
    ASSERT_GE(late.lines.size(), 3u);
    EXPECT_EQ(late.lines[2], "Start");
    // Searches for Update instead of naming its index, so it does not matter whether this frame
    // also held a fixed step and logged FixedUpdate first.
    EXPECT_NE(std::find(late.lines.begin(), late.lines.end(), "Update"), late.lines.end());
}

TEST(World, SecondsWaitResumesOnFirstFrameAtOrAfterTheTime) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    // Minus one stands for "not resumed yet": the clock starts at zero, so a resumed routine
    // writes a value of zero or more.
    double resumedAt = -1;
    uint64_t frame = 0;
    // A coroutine made from a lambda reads its captures through the closure object, not from a
    // copy in its frame. The closure is therefore kept in a named variable that lives past the
    // last step; calling a temporary one with captures would leave the routine reading a dead
    // object.
    auto wait = [&]() -> Routine {
        co_await Seconds(0.5f);
        resumedAt = world.clock().time;
        frame = world.clock().frameCount;
    };
    (void)host.StartCoroutine(wait());
    // At 1/60 s a frame, 29 frames make about 0.483 s, just short of the wait. The thirtieth
    // brings the clock to 0.5 s. The check on the time allows a small error because the added
    // frames need not sum to exactly 0.5.
    world.StepFrames(29);
    EXPECT_LT(resumedAt, 0);
    world.Step();
    EXPECT_EQ(frame, 30u);
    EXPECT_NEAR(resumedAt, 0.5, 1e-6);

    // Uneven frames: first frame at or after 0.5 s.
    World w2;
    auto& h2 = w2.CreateObject("h").AddComponent<Host>();
    bool done = false;
    auto wait2 = [&]() -> Routine {
        co_await Seconds(0.5f);
        done = true;
    };
    (void)h2.StartCoroutine(wait2());
    // The clock reads 0.3, then 0.45, then 0.55 s, so the wait ends in the third frame, the first
    // to pass 0.5 s. The overshoot is accepted; no frame is cut short to hit the time.
    w2.Step(0.3f);
    EXPECT_FALSE(done);
    w2.Step(0.15f);
    EXPECT_FALSE(done);
    w2.Step(0.1f);
    EXPECT_TRUE(done);
}

TEST(World, TimeScaleZeroFreezesSecondsAndFixedStepsButNotFramesOrRealSeconds) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    bool secondsDone = false, fixedDone = false;
    int frames = 0;
    uint64_t realDoneAt = 0;
    auto real = [&]() -> Routine {
        co_await RealSeconds(0.1f);
        realDoneAt = world.clock().frameCount;
    };
    auto s = [&]() -> Routine {
        co_await Seconds(0.1f);
        secondsDone = true;
    };
    auto f = [&]() -> Routine {
        co_await NextFixedStep();
        fixedDone = true;
    };
    // Set before the routines start, so the scaled waits begin and stay at time zero while 120
    // frames, two seconds of real time, go by.
    world.clock().timeScale = 0;
    (void)host.StartCoroutine(s());
    (void)host.StartCoroutine(f());
    (void)host.StartCoroutine(Counter(frames));
    (void)host.StartCoroutine(real());
    world.StepFrames(120);
    EXPECT_EQ(realDoneAt, 6u) << "0.1 s of unscaled time: the sixth frame of 1/60 s";
    EXPECT_FALSE(secondsDone);
    EXPECT_FALSE(fixedDone);
    // One count from starting the routine plus one for each of the 120 frames: frame waits ignore
    // the time scale.
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(world.clock().time, 0);
    world.clock().timeScale = 1;
    // Seven frames are about 0.117 s of scaled time, enough for the whole 0.1 s wait. Nothing of
    // it was used up while time stood still, so it has to run in full now.
    world.StepFrames(7);
    EXPECT_TRUE(secondsDone);
    EXPECT_TRUE(fixedDone);
}

TEST(World, RoutinesEndWithTheirOwner) {
    struct Case {
        const char* what;
        // Takes everything that some case needs, so all the ways of ending fit one signature and
        // each lambda leaves out what it doesn't use.
        std::function<void(World&, GameObject&, Host&, uint64_t id)> end;
    };
    std::vector<Case> cases = {
        {"object destroyed", [](World& w, GameObject& o, Host&, uint64_t) { w.Destroy(&o); }},
        {"object deactivated", [](World&, GameObject& o, Host&, uint64_t) { o.SetActive(false); }},
        {"parent deactivated",
         [](World&, GameObject& o, Host&, uint64_t) { o.parent()->SetActive(false); }},
        {"component destroyed", [](World& w, GameObject&, Host& h, uint64_t) { w.Destroy(&h); }},
        {"stopped by id", [](World&, GameObject&, Host& h, uint64_t id) { h.StopCoroutine(id); }},
        {"stopped by name",
         [](World&, GameObject&, Host& h, uint64_t) { h.StopCoroutine("count"); }},
        {"stopped all", [](World&, GameObject&, Host& h, uint64_t) { h.StopAllCoroutines(); }},
    };
    // Each case gets its own world, so the routine counts checked below can't include leftovers
    // from the case before.
    for (auto& c : cases) {
        World world;
        GameObject& parent = world.CreateObject("p");
        GameObject& obj = world.CreateObject("o", &parent);
        auto& host = obj.AddComponent<Host>();
        int n = 0;
        // Started with a name and with its id kept, because one case stops it by the name and
        // another by the id.
        uint64_t id = host.StartCoroutine(Counter(n), "count");
        EXPECT_EQ(n, 1) << c.what << ": starting runs to the first wait";
        // Others of the same component come and go first (one ends at once, one after a
        // frame, one is stopped): the counter still ends with its owner.
        int other = 0;
        (void)host.StartCoroutine([]() -> Routine { co_return; }());
        (void)host.StartCoroutine([]() -> Routine { co_await NextFrame(); }());
        // The inner call runs the counter to its first wait and returns its id, and the outer call
        // stops it at once. It must vanish without taking the watched counter along, although both
        // belong to the same component.
        host.StopCoroutine(host.StartCoroutine(Counter(other)));
        world.Step();
        world.Step();
        // After two steps the short routines are gone and the stopped one is no longer counted,
        // which leaves just the watched counter.
        EXPECT_EQ(world.scheduler().Count(), 1u) << c.what;
        c.end(world, obj, host, id);
        // Destroying takes effect at the end of a frame, so the counter may still advance during
        // this step. The value to compare with is therefore read after it, not before.
        world.Step();
        int after = n;
        world.StepFrames(5);
        EXPECT_EQ(n, after) << c.what;
        EXPECT_FALSE(world.scheduler().IsRunning(id)) << c.what;
        EXPECT_EQ(world.scheduler().Count(), 0u) << c.what;
    }
}

TEST(World, RoutineStartedOnInactiveObjectNeverRuns) {
    World world;
    GameObject& obj = world.CreateObject("o");
    auto& host = obj.AddComponent<Host>();
    obj.SetActive(false);
    int n = 0;
    // An id of 0 means no routine was started. On an active object the counter would have run to
    // its first wait and left n at 1; here the body isn't entered at all.
    EXPECT_EQ(host.StartCoroutine(Counter(n)), 0u);
    EXPECT_EQ(n, 0);
}

TEST(World, AwaitingARoutineRunsItAsAChild) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    std::vector<std::string> log;
    // Logs on both sides of its wait, so the order of lines shows whether the parent really held
    // until the child had finished.
    auto child = [&](int k) -> Routine {
        log.push_back("child " + std::to_string(k) + " start");
        co_await Seconds(0.1f);
        log.push_back("child " + std::to_string(k) + " end");
    };
    auto parent = [&]() -> Routine {
        log.push_back("parent start");
        // The child begins within the same call, before any frame passes, which is why "child 1
        // start" is already logged when StartCoroutine returns. The parent goes on once the child
        // has ended.
        co_await child(1);
        co_await child(2);
        log.push_back("parent end");
    };
    (void)host.StartCoroutine(parent());
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child 1 start"}));
    // Two waits of 0.1 s, one after the other, fit well inside 0.5 s. The six lines are the
    // parent's start and end plus a start and an end for each child.
    world.StepSeconds(0.5f);
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(world.scheduler().Count(), 0u);
}

TEST(World, UntilWaitsForItsCondition) {
    World world;
    auto& host = world.CreateObject("h").AddComponent<Host>();
    bool flag = false, done = false;
    auto r = [&]() -> Routine {
        // The condition captures flag by reference, so each check sees its present value. Setting
        // the flag doesn't resume the routine by itself; that takes the next step.
        co_await Until([&] { return flag; });
        done = true;
    };
    (void)host.StartCoroutine(r());
    world.StepFrames(3);
    EXPECT_FALSE(done);
    flag = true;
    world.Step();
    EXPECT_TRUE(done);
}

TEST(World, RefReadsGoneOnceTheDestroyTakesEffect) {
    World world;
    GameObject& obj = world.CreateObject("o");
    GameObject& child = world.CreateObject("c", &obj);
    Ref<GameObject> ref(&obj), childRef(&child);
    Ref<Host> comp(&child.AddComponent<Host>());
    // Only the parent is destroyed, yet the references to its child and to the child's component
    // must read gone too, as the whole subtree goes with it.
    world.Destroy(&obj);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(comp);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(World, RefCopiesMovesAndAssignmentsFollowTheirObject) {
    // Declared outside the inner block so that the world's destructor runs while this reference
    // still exists.
    Ref<GameObject> outlives;  // held past the end of its world
    {
        World world;
        GameObject& a = world.CreateObject("a");
        GameObject& b = world.CreateObject("b");
        Ref<GameObject> ra(&a);
        Ref<GameObject> copy = ra;
        Ref<GameObject> moved = std::move(copy);
        EXPECT_FALSE(copy) << "a moved-from reference is empty";
        Ref<GameObject> assigned(&b);
        assigned = ra;
        // Through this alias the assignment gets its own target as the source. A reference that
        // let go of the target before reading the source would end up empty; this one must still
        // point to a, as the loop below checks.
        const Ref<GameObject>& same = assigned;
        assigned = same;  // onto itself
        Ref<GameObject> moveAssigned(&b);
        // The target already follows b, so it has to stop following b and take over what the
        // temporary followed. Otherwise it would survive the destruction of a further down.
        moveAssigned = Ref<GameObject>(&a);
        Ref<Object> asBase = ra;
        outlives = &b;
        Ref<GameObject> dropped(&a);
        dropped.reset();
        EXPECT_FALSE(dropped);
        // Goes over pointers because an initializer list of references would hold copies, and the
        // copies would be tested instead of the originals.
        for (const Ref<GameObject>* r : {&ra, &moved, &assigned, &moveAssigned})
            EXPECT_EQ(r->get(), &a);
        EXPECT_EQ(asBase.get(), &a);

        world.Destroy(&a);
        world.Step();
        for (const Ref<GameObject>* r : {&ra, &moved, &assigned, &moveAssigned}) EXPECT_FALSE(*r);
        EXPECT_FALSE(asBase);
        EXPECT_TRUE(outlives);
        // Taken after its object is gone, a reference reads gone at once.
        assigned = moveAssigned;
        EXPECT_FALSE(assigned);
    }
    EXPECT_FALSE(outlives) << "the world's end destroys what it held";
    // Runs with the world already gone, so the reference has to let go without reaching into it.
    outlives.reset();
}

TEST(World, DelayedDestroyUsesScaledTime) {
    World world;
    Ref<GameObject> ref(&world.CreateObject("o"));
    world.Destroy(ref.get(), 1.5f);
    world.StepSeconds(1.4f);
    EXPECT_TRUE(ref);
    world.clock().timeScale = 0;
    // The clock stands at about 1.4 s and gains nothing during these frames, so the object due at
    // 1.5 s stays. Another 0.2 s at normal speed takes the clock to about 1.6 s and past the due
    // time.
    world.StepSeconds(5);
    EXPECT_TRUE(ref);
    world.clock().timeScale = 1;
    world.StepSeconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST(World, DelayedDestroysFallDueEachAtItsOwnTime) {
    // Queued out of order, with destroys now and more delayed ones queued while they wait,
    // some by an ending hook: each goes in the first frame at or after its time.
    World world;
    auto make = [&](const char* name) { return Ref<GameObject>(&world.CreateObject(name)); };
    Ref<GameObject> late = make("late"), soon = make("soon"), now = make("now"),
                    chained = make("chained"), added = make("added");
    // Runs a given function as its object is torn down. It must be set before that happens, since
    // calling an empty std::function throws.
    struct OnEnd : Component {
        std::function<void()> then;
        void OnDestroy() override { then(); }
    };
    // Queues a new destroy while the world is busy carrying out others, so the queue must stand
    // being added to at that moment.
    soon->AddComponent<OnEnd>().then = [&] { world.Destroy(chained.get(), 0.1f); };
    world.Destroy(late.get(), 0.5f);
    world.Destroy(soon.get(), 0.2f);
    world.Destroy(now.get());
    world.Step();
    EXPECT_FALSE(now);
    EXPECT_TRUE(soon && late);
    world.Destroy(added.get(), 0.05f);
    // Holds pointers to the references, so each frame reads their present state.
    const std::pair<const char*, Ref<GameObject>*> watched[] = {
        {"late", &late}, {"soon", &soon}, {"chained", &chained}, {"added", &added}};
    // Records only the first frame in which a reference reads gone. An object that stays alive has
    // no entry, and looking it up below gives 0, which fails the comparison.
    std::map<std::string, int> goneAt;
    // Starts at 2 because frame 1 was the single step above.
    for (int frame = 2; frame <= 60; ++frame) {
        world.Step();
        for (auto& [name, ref] : watched)
            if (!*ref && !goneAt.count(name)) goneAt[name] = frame;
    }
    // At 60 frames a second, with a tolerance of a millionth of a second.
    EXPECT_EQ(goneAt["added"], 4);     // queued at frame 1 for 0.05 s: due at frame 4
    EXPECT_EQ(goneAt["soon"], 12);     // 0.2 s
    EXPECT_EQ(goneAt["chained"], 18);  // 0.1 s after its ending hook ran, at frame 12
    EXPECT_EQ(goneAt["late"], 30);     // 0.5 s
}

TEST(World, FindByNamePathAndTag) {
    World world;
    GameObject& canvas = world.CreateObject("CanvasGlobal");
    GameObject& menu = world.CreateObject("MenuPause", &canvas);
    GameObject& image = world.CreateObject("Image", &menu);
    image.tag = "Item";
    EXPECT_EQ(world.Find("CanvasGlobal/MenuPause/Image"), &image);
    EXPECT_EQ(world.Find("Image"), &image);
    // The search on a transform is relative: the path begins with a child and leaves out the
    // canvas's own name.
    EXPECT_EQ(canvas.transform().Find("MenuPause/Image"), &image.transform());
    EXPECT_EQ(world.FindGameObjectsWithTag("Item").size(), 1u);
    menu.SetActive(false);
    // The image's own active flag wasn't touched. World searches go by whether the whole chain of
    // parents is active.
    EXPECT_EQ(world.Find("Image"), nullptr);
    EXPECT_EQ(world.FindGameObjectsWithTag("Item").size(), 0u);
    EXPECT_EQ(canvas.transform().Find("MenuPause/Image"), &image.transform())
        << "child look-ups include inactive objects";
    EXPECT_EQ(world.FindIncludingInactive("Image"), &image);
    EXPECT_EQ(image.Path(), "CanvasGlobal/MenuPause/Image");
    // Depth-first in tree order: a deep object comes before a later sibling of its parent.
    GameObject& later = world.CreateObject("Later", &canvas);
    later.tag = "Item";
    // The image carries the same tag but still sits under the inactive menu, so the later object
    // is the one found.
    EXPECT_EQ(world.FindWithTag("Item"), &later);
    menu.SetActive(true);
    EXPECT_EQ(world.FindWithTag("Item"), &image);
    EXPECT_EQ(world.FindGameObjectsWithTag("Item"), (std::vector<GameObject*>{&image, &later}));
}

TEST(World, ActivationDeliversEnableAndDisable) {
    Log log;
    World world;
    GameObject& parent = world.CreateObject("p");
    parent.SetActive(false);
    // The new object is active in its own right but sits under an inactive parent, and that is
    // enough to hold Awake back until the parent is switched on.
    GameObject& obj = world.CreateObject("o", &parent);
    obj.AddComponent<Recorder>(log);
    EXPECT_TRUE(log.lines.empty()) << "no Awake while inactive";
    parent.SetActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Awake", "OnEnable"}));
    parent.SetActive(false);
    EXPECT_EQ(log.lines.back(), "OnDisable");
    // The object is already off through its parent, so clearing its own flag sends no second
    // OnDisable. The count of three below is Awake, OnEnable and OnDisable, once each.
    obj.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(log.lines.size(), 3u) << "child stays inactive by itself";
}

TEST(World, TemplatesAwakeOnlyOnceBuilt) {
    World world;
    struct Configured : public Component {
        int value = 0;
        // Tells the outcomes apart: -1 if Awake didn't run, 0 if it ran before the builder set the
        // value, 7 if it ran afterwards.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    world.resources().RegisterTemplate("Prefabs/Thing", [](World& w) -> GameObject& {
        GameObject& g = w.CreateObject("Thing");
        // The value is assigned after AddComponent returns. On an ordinary active object Awake
        // would have run by then and seen 0, so Instantiate has to hold it back until the builder
        // is done.
        g.AddComponent<Configured>().value = 7;
        return g;
    });
    GameObject& parent = world.CreateObject("Field");
    parent.transform().localPosition = {10, 0, 0};
    // The position given is in world space. With the parent at x = 10, the local x becomes 1 - 10
    // = -9.
    GameObject* made = world.Instantiate("Prefabs/Thing", {1, 2, 0}, &parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetComponent<Configured>()->seenInAwake, 7);
    EXPECT_EQ(made->parent(), &parent);
    EXPECT_EQ(made->transform().position(), Vec3(1, 2, 0));
    EXPECT_EQ(made->transform().localPosition, Vec3(-9, 2, 0));
    EXPECT_EQ(world.Instantiate("Prefabs/Missing"), nullptr);
}

TEST(World, TemplateThatReplacesItselfWhileBuildingFinishesAsItWas) {
    World world;
    // The builder's own captures are read after it has registered its successor.
    const std::string first = "first-built-object-with-a-long-name";
    world.resources().RegisterTemplate("Prefabs/Self", [first](World& w) -> GameObject& {
        // Replaces the entry whose function is running at this moment. The world must keep that
        // function alive until it returns, because the next line still reads its captured name.
        w.resources().RegisterTemplate(
            "Prefabs/Self", [](World& w2) -> GameObject& { return w2.CreateObject("second"); });
        return w.CreateObject(first);
    });
    GameObject* a = world.Instantiate("Prefabs/Self");
    // A view of the first 12 characters, "Prefabs/Self", with no terminator after them. A look-up
    // that ignored the view's length would read on and search for "Prefabs/Self/extra".
    GameObject* b = world.Instantiate(std::string_view("Prefabs/Self/extra").substr(0, 12));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->name, first);
    EXPECT_EQ(b->name, "second");
}

TEST(World, TransformsComposeWithParents) {
    World world;
    GameObject& a = world.CreateObject("a");
    a.transform().localPosition = {1, 1, 0};
    a.transform().localScale = {2, 2, 1};
    a.transform().localRotation = 90;
    GameObject& b = world.CreateObject("b", &a);
    b.transform().localPosition = {1, 0, -0.5f};
    // Scale first, then rotation, then position: (1, 0) becomes (2, 0), a quarter turn makes it
    // (0, 2), and adding (1, 1) gives (1, 3). InverseTransformPoint goes the same way backwards
    // and returns (1, 0).
    Vec3 p = b.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    EXPECT_NEAR(p.z, -0.5f, 1e-5);
    Vec3 back = a.transform().InverseTransformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);
    // With no parent left, local and world position are the same, so keeping the world position
    // makes the local y 3 instead of 0.
    b.transform().SetParent(static_cast<Transform*>(nullptr));
    EXPECT_NEAR(b.transform().localPosition.y, 3, 1e-5) << "world position stays";
}

TEST(World, NamedOperationsAndMessages) {
    World world;
    GameObject& obj = world.CreateObject("o");
    auto& host = obj.AddComponent<Host>();
    std::string got;
    host.Bind("Buy", [&](const Component::Args& a) { got = a.empty() ? "" : a[0]; });
    // Sent to the object, the message reaches the operation bound on its component. The result
    // says whether something took it, hence false for "Sell" below.
    EXPECT_TRUE(obj.SendMessage("Buy", {"Bomb"}));
    EXPECT_EQ(got, "Bomb");
    EXPECT_FALSE(obj.SendMessage("Sell"));
    // An operation may bind its own name again while it runs, to either kind: the running
    // one finishes, the next call runs the new one, arguments reaching only the kind that
    // takes them.
    std::vector<std::string> calls;
    // The first call logs "plain" and binds the second version, the second logs "args Gems" and
    // binds the third, and the third logs "plain again". Each closure still uses its captures
    // after rebinding the name, so it has to stay alive until it returns even though its entry has
    // been replaced.
    host.Bind("Buy", [&] {
        calls.push_back("plain");
        host.Bind("Buy", [&](const Component::Args& a) {
            calls.push_back("args " + a.at(0));
            host.Bind("Buy", [&] { calls.push_back("plain again"); });
            calls.push_back("still running");
        });
        calls.push_back("still running");
    });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(host.Invoke("Buy", {"Gems"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "still running", "args Gems",
                                               "still running", "plain again"}));
    EXPECT_TRUE(host.HasOperation("Buy"));
}

TEST(Random, SameSeedSameSequence) {
    // a and b share a seed and make the same calls in the same order, so each pair of draws must
    // agree. c makes the same kinds of calls from another seed, and a single different number in
    // the thousand rounds is enough.
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 6);
        EXPECT_EQ(x, b.Range(0, 6));
        EXPECT_GE(x, 0);
        // The upper bound is left out: Range(0, 6) gives 0 to 5.
        EXPECT_LT(x, 6);
        differs |= x != c.Range(0, 6);
        Vec2 p = a.insideUnitCircle();
        EXPECT_EQ(p, b.insideUnitCircle());
        EXPECT_LE(p.SqrLength(), 1.0f);
        c.insideUnitCircle();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5) << "empty range gives its minimum";
    // A maximum below the minimum is treated like an empty range and also gives the first
    // argument.
    EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(Random, RangeCoversEveryValue) {
    Random r(7);
    std::vector<int> hits(6);
    for (int i = 0; i < 6000; ++i) hits[static_cast<size_t>(r.Range(0, 6))]++;
    // An even spread gives about 1000 hits for each value. The limit of 800 leaves room for
    // chance, and the fixed seed makes each run draw the same numbers.
    for (int h : hits) EXPECT_GT(h, 800);
}
