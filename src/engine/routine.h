#pragma once
// Resumable routines on C++20 coroutines.
//
//   engine::Routine Blink(SpriteRenderer& s) {
//       for (;;) { s.color.a = 0; co_await engine::Seconds(0.3f); s.color.a = 1;
//                  co_await engine::NextFrame(); }
//   }
//   uint64_t id = component.StartCoroutine(Blink(sprite), "Blink");
//
// A routine is owned by the component that started it. Which waits respect the time scale:
//
//   wait                 | resumes                                    | at timeScale 0
//   ---------------------|--------------------------------------------|----------------
//   NextFrame()          | in the next frame, after Update            | goes on
//   Seconds(s)           | first frame with scaled time >= start + s  | stands still
//   RealSeconds(s)       | first frame with unscaled time >= start + s| goes on
//   NextFixedStep()      | after the next fixed step's FixedUpdate    | stands still
//   EndOfFrame()         | after drawing, this frame                  | goes on
//   Until(pred)          | first frame (after Update) where pred holds| goes on
//   co_await Routine     | when the awaited routine ends              | as its own waits
//
// No wait set during a frame completes in that same frame's routine phase, except
// EndOfFrame and Until when its condition already holds (then there is no wait at all).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;
struct Clock;
class Scheduler;

enum class WaitKind { None, Frame, Seconds, RealSeconds, FixedStep, EndOfFrame, Until, Child };

/// The bookkeeping of one started routine (and the child routines it awaits).
struct RoutineState {
    uint64_t id = 0;
    std::string name;
    Component* owner = nullptr;
    Scheduler* scheduler = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;  // the innermost routine, the one that set the wait
    WaitKind wait = WaitKind::None;
    double until = 0;
    uint64_t setFrame = 0;
    uint64_t setFixed = 0;
    bool setInEndOfFrame = false;
    std::function<bool()> predicate;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

namespace detail {
/// Coroutine frames come from the per-thread small blocks (engine/small_blocks.h), so a
/// routine started every move (a fall, a destroy) reuses a frame instead of asking the
/// allocator.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class [[nodiscard]] Routine {
  public:
    struct promise_type {
        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            detail::FreeFrame(frame, size);
        }
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.state) p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return bool(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child of the awaiting one, at once.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        handle_.promise().state = parent.promise().state;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

  private:
    Handle handle_;
};

namespace detail {
/// Sets a wait of time or phase (not Until): no condition is made or moved for it.
void SetWait(Routine::Handle h, WaitKind kind, double amount);
void SetWaitUntil(Routine::Handle h, std::function<bool()> pred);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};
struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};
struct RealSeconds {
    float seconds;
    explicit RealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h, WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::FixedStep, 0); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) const { detail::SetWaitUntil(h, predicate); }
    void await_resume() const noexcept {}
};
/// Waits while `pred` holds (the mirror of Until).
inline Until While(std::function<bool()> pred) {
    return Until([p = std::move(pred)] { return !p(); });
}

/// Description of one running routine, for debugging stuck sequences.
struct RoutineInfo {
    uint64_t id;
    std::string name;
    std::string owner;
    std::string waitingOn;
};

/// Runs the routines of one world. Phases are driven by World::Step.
class Scheduler {
  public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    uint64_t Start(Component* owner, Routine routine, std::string name = {});
    void Stop(uint64_t id);
    void StopNamed(const Component* owner, std::string_view name);
    void StopAll(const Component* owner);
    void StopEverything();
    bool IsRunning(uint64_t id) const;
    size_t Count() const;
    std::vector<RoutineInfo> Running() const;

    enum class Phase { Frame, FixedStep, EndOfFrame };
    void Resume(Phase phase);
    /// Sets what a routine waits on, keeping count of the routines waiting on each kind.
    void SetWaitKind(RoutineState& s, WaitKind kind) {
        --waiting_[static_cast<int>(s.wait)];
        ++waiting_[static_cast<int>(kind)];
        s.wait = kind;
    }
    bool inEndOfFrame() const { return inEndOfFrame_; }
    const Clock& clock() const { return clock_; }

  private:
    void Run(RoutineState& s);
    void Finish(RoutineState& s);
    void Compact();
    bool Ready(const RoutineState& s, Phase phase) const;
    /// Whether any routine may be ready in the phase: a phase none waits on is not walked.
    bool AnyWaitingIn(Phase phase) const;

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineState>> states_;
    std::vector<std::unique_ptr<RoutineState>> spare_;  // finished states, for reuse
    uint64_t nextId_ = 1;
    bool inEndOfFrame_ = false;
    int depth_ = 0;
    bool dirty_ = false;
    // Routines by what they wait on (finished ones wait on nothing; stopped ones that have
    // not finished yet still count, which only makes a phase walked that need not be).
    int waiting_[static_cast<int>(WaitKind::Child) + 1] = {};
};

}  // namespace engine
