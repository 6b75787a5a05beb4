/*
 * Starts coroutines, keeps a state for each and resumes them once their wait is over. Start runs a
 * routine at once up to its first wait, where the awaiter calls SetWait or SetWaitUntil to record
 * in the state what it waits for and when the wait was set. Resume walks the states in each phase,
 * asks Ready and calls Run, and Finish destroys the frame of a routine that ended or was stopped.
 * Finished states stay in states_ until Compact moves them to spare_ for a later Start.
 */
#include "engine/routine.h"

#include <algorithm>
#include <cassert>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/small_blocks.h"

namespace engine {

namespace detail {

void* AllocateFrame(std::size_t size) {
    return TakeBlock(size);
}

// The size must be the one given to AllocateFrame, since it selects the free list the block
// returns to.
void FreeFrame(void* frame, std::size_t size) noexcept {
    GiveBlock(frame, size);
}

namespace {

[[gnu::always_inline]] inline RoutineState& MarkWait(Routine::Handle h, WaitKind kind) {
    RoutineState* s = h.promise().state;
    assert(s && "a routine waited without being started by a component");
    const Clock& c = s->scheduler->clock();
    // Run resumes this handle, so a wait inside an awaited child continues the child, not the
    // root.
    s->leaf = h;
    s->scheduler->SetWaitKind(*s, kind);
    s->setFrame = c.frameCount;
    s->setFixed = c.fixedStepCount;
    s->setInEndOfFrame = s->scheduler->inEndOfFrame();
    return *s;
}

}  // namespace

void SetWait(Routine::Handle h, WaitKind kind, double amount) {
    RoutineState& s = MarkWait(h, kind);
    if (s.predicate) s.predicate = nullptr;  // none is left from a wait before (Run drops it)
    const Clock& c = s.scheduler->clock();
    // A deadline on the scaled clock: Seconds(0.5) set at time 2.0 gives 2.5.
    if (kind == WaitKind::Seconds) s.until = c.time + amount;
    if (kind == WaitKind::RealSeconds) s.until = c.unscaledTime + amount;
}

void SetWaitUntil(Routine::Handle h, std::function<bool()> pred) {
    MarkWait(h, WaitKind::Until).predicate = std::move(pred);
}
}  // namespace detail

// Finish writes to the owner's routine count, so components with unfinished routines must still be
// alive here.
Scheduler::~Scheduler() {
    StopEverything();
}

// Returns 0 for an empty routine; real ids count up from 1. The routine may already have finished
// when its id is returned.
uint64_t Scheduler::Start(Component* owner, Routine routine, std::string name) {
    if (!routine.valid()) return 0;
    std::unique_ptr<RoutineState> state;
    if (spare_.empty()) {
        state = std::make_unique<RoutineState>();
    } else {
        state = std::move(spare_.back());
        spare_.pop_back();
        *state = RoutineState{};
    }
    RoutineState& s = *state;
    s.id = nextId_++;
    s.name = std::move(name);
    s.owner = owner;
    if (owner) ++owner->routines_;
    s.scheduler = this;
    // From here the state owns the frame, and Finish destroys it.
    auto h = routine.Release();
    h.promise().state = &s;
    s.root = h;
    s.leaf = h;
    // Listed before it runs, so that the routine can be found and stopped from its own first
    // stretch of code.
    states_.push_back(std::move(state));
    uint64_t id = s.id;
    Run(s);
    return id;
}

void Scheduler::Run(RoutineState& s) {
    SetWaitKind(s, WaitKind::None);
    if (s.predicate) s.predicate = nullptr;
    s.running = true;
    // Counts nested runs, as when a routine starts another. Compact is held back until this is 0,
    // so indexes in an outer Resume don't shift.
    ++depth_;
    try {
        s.leaf.resume();
    } catch (...) {
        // The promise rethrows, so an exception in a child arrives here and not in the parent
        // awaiting it: the whole chain ends before the caller sees the exception.
        --depth_;
        s.running = false;
        s.done = true;
        Finish(s);
        throw;
    }
    --depth_;
    s.running = false;
    // The coroutine is suspended again, so a stop requested while it ran can now destroy its
    // frame.
    if (s.done || s.stopped) Finish(s);
}

void Scheduler::Finish(RoutineState& s) {
    // Destroying the root frame destroys the children it awaits (they live in its frame).
    if (s.root) {
        auto root = std::exchange(s.root, {});
        s.leaf = {};
        root.destroy();
    }
    s.done = true;
    if (s.owner) --s.owner->routines_;
    SetWaitKind(s, WaitKind::None);
    s.predicate = nullptr;
    // The state itself stays listed, because callers may be in the middle of walking states_.
    dirty_ = true;
}

void Scheduler::Stop(uint64_t id) {
    for (auto& s : states_) {
        if (s->id != id || s->done) continue;
        s->stopped = true;
        // A running routine can't have its frame destroyed under it; it goes on to its next wait
        // or its end, and Run finishes it there.
        if (!s->running) Finish(*s);
        return;
    }
}

// Stops every routine of that name, not just the first. A null owner means the routines started
// without a component, which have no count to allow the early return.
void Scheduler::StopNamed(const Component* owner, std::string_view name) {
    if (owner && owner->routines_ == 0) return;
    for (auto& s : states_) {
        if (s->owner != owner || s->done || s->name != name) continue;
        s->stopped = true;
        if (!s->running) Finish(*s);
    }
}

void Scheduler::StopAll(const Component* owner) {
    if (owner && owner->routines_ == 0) return;
    for (auto& s : states_) {
        if (s->owner != owner || s->done) continue;
        s->stopped = true;
        if (!s->running) Finish(*s);
    }
}

void Scheduler::StopEverything() {
    for (auto& s : states_) {
        if (s->done) continue;
        s->stopped = true;
        if (!s->running) Finish(*s);
    }
    if (depth_ == 0) Compact();
}

// False as soon as a stop is requested, even if the routine is still executing.
bool Scheduler::IsRunning(uint64_t id) const {
    for (auto& s : states_)
        if (s->id == id) return !s->done && !s->stopped;
    return false;
}

size_t Scheduler::Count() const {
    return std::count_if(states_.begin(), states_.end(),
                         [](auto& s) { return !s->done && !s->stopped; });
}

inline bool Scheduler::Ready(const RoutineState& s, Phase phase) const {
    const Clock& c = clock_;
    switch (s.wait) {
        case WaitKind::Frame:
            // A wait set in frame 10 ends in frame 11 at the earliest; Seconds(0) also takes a
            // frame for this reason.
            return phase == Phase::Frame && c.frameCount > s.setFrame;
        case WaitKind::Seconds:
            return phase == Phase::Frame && c.frameCount > s.setFrame &&
                   c.time + Clock::kEpsilon >= s.until;
        case WaitKind::RealSeconds:
            return phase == Phase::Frame && c.frameCount > s.setFrame &&
                   c.unscaledTime + Clock::kEpsilon >= s.until;
        // The frame test comes first, so the condition is not called again in the frame that set
        // the wait. After that it is called once per Frame phase until it holds.
        case WaitKind::Until:
            return phase == Phase::Frame && c.frameCount > s.setFrame && s.predicate &&
                   s.predicate();
        case WaitKind::FixedStep:
            return phase == Phase::FixedStep && c.fixedStepCount > s.setFixed;
        case WaitKind::EndOfFrame:
            // Set during frame 10's update, it ends at the end of frame 10; set by a routine
            // resumed in that end-of-frame phase, it ends in frame 11. Otherwise a loop on
            // EndOfFrame could go round again in the same pass.
            return phase == Phase::EndOfFrame && (c.frameCount > s.setFrame || !s.setInEndOfFrame);
        case WaitKind::None:
        case WaitKind::Child:
            return false;
    }
    return false;
}

bool Scheduler::AnyWaitingIn(Phase phase) const {
    auto waiting = [this](WaitKind k) { return waiting_[static_cast<int>(k)] > 0; };
    switch (phase) {
        case Phase::FixedStep:
            return waiting(WaitKind::FixedStep);
        case Phase::EndOfFrame:
            return waiting(WaitKind::EndOfFrame);
        case Phase::Frame:
            return waiting(WaitKind::Frame) || waiting(WaitKind::Seconds) ||
                   waiting(WaitKind::RealSeconds) || waiting(WaitKind::Until);
    }
    return true;
}

void Scheduler::Resume(Phase phase) {
    if (!AnyWaitingIn(phase)) {
        if (dirty_ && depth_ == 0) Compact();
        return;
    }
    // MarkWait copies this into each wait set during the pass, for Ready's end-of-frame test.
    inEndOfFrame_ = phase == Phase::EndOfFrame;
    // The kinds of wait the phase may end; the others are passed over without a closer look.
    auto bit = [](WaitKind k) { return 1u << static_cast<unsigned>(k); };
    // One bit per WaitKind value: FixedStep is 4, so its mask is 16, and the Frame phase gets 2 +
    // 4 + 8 + 64 = 78.
    const unsigned kinds = phase == Phase::FixedStep ? bit(WaitKind::FixedStep)
                           : phase == Phase::EndOfFrame
                               ? bit(WaitKind::EndOfFrame)
                               : bit(WaitKind::Frame) | bit(WaitKind::Seconds) |
                                     bit(WaitKind::RealSeconds) | bit(WaitKind::Until);
    // Routines started during this pass have already run to their first wait; they are
    // appended and looked at only if their wait allows it (never the same frame).
    for (size_t i = 0; i < states_.size(); ++i) {
        // The reference survives a Start that grows the vector, since only the owning pointers
        // move.
        RoutineState& s = *states_[i];
        if (!(kinds & bit(s.wait)) || s.done || s.stopped || s.running) continue;
        if (Ready(s, phase)) Run(*states_[i]);
    }
    inEndOfFrame_ = false;
    if (dirty_ && depth_ == 0) Compact();
}

// Keeps the survivors in start order, which is the order Resume visits them. With A and C done in
// A, B, C, D, B moves to slot 0 and D to slot 1, and the list shrinks to 2.
void Scheduler::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i]->done && !states_[i]->running) {
            spare_.push_back(std::move(states_[i]));
        } else {
            if (kept != i) states_[kept] = std::move(states_[i]);
            ++kept;
        }
    }
    states_.resize(kept);
    dirty_ = false;
}

std::vector<RoutineInfo> Scheduler::Running() const {
    // Indexed by WaitKind's value, so the order must match the enum.
    static const char* kWaitNames[] = {"nothing",      "next frame",      "seconds",
                                       "real seconds", "next fixed step", "end of frame",
                                       "a condition",  "a child routine"};
    std::vector<RoutineInfo> out;
    for (auto& s : states_) {
        if (s->done || s->stopped) continue;
        std::string owner = s->owner ? s->owner->gameObject().Path() : std::string("(world)");
        std::string wait = kWaitNames[static_cast<int>(s->wait)];
        // The number is the clock time at which the wait ends, not the time left.
        if (s->wait == WaitKind::Seconds || s->wait == WaitKind::RealSeconds)
            wait += " until " + std::to_string(s->until);
        out.push_back({s->id, s->name.empty() ? "(unnamed)" : s->name, owner, wait});
    }
    return out;
}

}  // namespace engine
