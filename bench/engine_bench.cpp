// Cost of one frame of a busy world: 1,000 objects with an updating component and 1,000
// routines waiting on seconds or the next frame.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

using namespace engine;

class Spinner : public Component {
  protected:
    // Scaling by deltaTime makes the turn depend on elapsed time, not on the number of frames: a
    // frame of 0.02 s adds 1.8.
    void Update() override { transform().localRotation += 90 * world().clock().deltaTime; }
};

// Never finishes on its own. The count is held by reference across every suspension, so the
// caller's int must stay in place for as long as the routine can be resumed.
Routine Ticking(float seconds, int& ticks) {
    for (;;) {
        co_await Seconds(seconds);
        ++ticks;
    }
}

Routine EveryFrame(int& ticks) {
    for (;;) {
        co_await NextFrame();
        ++ticks;
    }
}

// Owns the world and the counter that its routines write to. Each object hangs under GameField,
// and routines are dealt out over the objects in turn, so at least one object is needed whenever
// routines are asked for.
struct BusyWorld {
    World world;
    int ticks = 0;
    explicit BusyWorld(int objects, int routines) {
        GameObject& root = world.CreateObject("GameField");
        std::vector<Component*> hosts;
        for (int i = 0; i < objects; ++i) {
            GameObject& o = world.CreateObject("Item", &root);
            // Lays the objects out nine to a row: i = 10 gives x = 1, y = 1.
            o.transform().localPosition = {float(i % 9), float(i / 9), 0};
            hosts.push_back(&o.AddComponent<Spinner>());
        }
        for (int i = 0; i < routines; ++i) {
            Component& owner = *hosts[static_cast<size_t>(i) % hosts.size()];
            // Even routines wait on seconds, odd ones on the next frame. As i is even here, the
            // waits are 0.05, 0.07, 0.09, 0.11 or 0.13 s, which spreads the wake-ups over
            // different frames.
            if (i % 2 == 0)
                owner.StartCoroutine(Ticking(0.05f + 0.01f * float(i % 10), ticks), "Tick");
            else
                owner.StartCoroutine(EveryFrame(ticks), "Frame");
        }
        world.StepFrames(2);  // past every Start
    }
};

void BM_WorldStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BusyWorld busy(n, n);
    for (auto _ : state) busy.world.Step();
    benchmark::DoNotOptimize(busy.ticks);
    // Each step counts as n objects plus n routines, so 1,000 of each gives 2,000 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_WorldStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same frame with the animation and tween layers busy: every object animated and tweened.
void BM_WorldStepAnimated(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // No routines here, so the Ticking and EveryFrame waits stay out of this measurement.
    BusyWorld busy(n, 0);
    AnimationClip idle{"Idle", 1, true};
    // The first and last keys are both 1, so a repeat of the clip starts at the scale where the
    // last pass ended.
    idle.SetCurve(AnimProperty::LocalScaleX, AnimationCurve{{0, 1}, {0.5f, 1.1f}, {1, 1}});
    idle.SetCurve(AnimProperty::LocalScaleY, AnimationCurve{{0, 1}, {0.5f, 1.1f}, {1, 1}});
    for (auto& child : busy.world.Find("GameField")->children()) {
        auto& anim = child->AddComponent<Animator>();
        anim.AddClip(idle);
        anim.Play("Idle");
        Tween::MoveBy(
            *child, {.amount = Vec3{0, 0.2f, 0}, .islocal = true, .looptype = LoopType::pingPong});
    }
    // The animators and tweens were added after the constructor's own two frames, so they get
    // their first frames here, outside the timed loop.
    busy.world.StepFrames(2);
    for (auto _ : state) busy.world.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WorldStepAnimated)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
