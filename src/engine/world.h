#pragma once
// A World bundles the object tree, clock, routines, generator, input, store, audio and
// device. One call of Step is one frame, in this order:
//
//   1. Start of every component created in an earlier frame that has not started yet
//   2. fixed steps (zero or more, 0.02 s of scaled time each): FixedUpdate, physics,
//      routines waiting for a fixed step
//   3. input sampling
//   4. Update of every active, enabled component (creation order)
//   5. routines waiting for a frame, for seconds or for a condition
//   6. LateUpdate
//   7. drawing (the render hook of the back end, if any)
//   8. routines waiting for the end of the frame
//   9. destroys: queued ones and delayed ones whose time has come
//
// Headless worlds step a fixed 1/60 s per frame without waiting on the wall clock.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/store.h"

namespace engine {

class World {
  public:
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;

    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects -------------------------------------------------------------------
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds the registered template at `path`. Components added while a template is
    /// built receive Awake/OnEnable only once the whole template is built, so factories
    /// may configure them first. Nothing (nullptr) when no such template exists.
    GameObject* Instantiate(std::string_view path, Vec3 position = {},
                            GameObject* parent = nullptr);
    /// Runs `build` as a template: the same deferred Awake as Instantiate.
    GameObject& Build(const std::function<GameObject&(World&)>& build);
    /// Takes effect at the end of the frame (or `delay` seconds of scaled time later).
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component);
    /// Destroys every object now (used when a world is torn down or restarted).
    void Clear();

    /// An active object by name, or by path of names from a scene root ("A/B/C").
    GameObject* Find(std::string_view nameOrPath) const;
    /// Like Find, inactive objects included.
    GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return root_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        root_->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    GameObject& sceneRoot() const { return *root_; }

    // --- services ------------------------------------------------------------------
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Physics2D& physics() { return physics_; }
    Resources& resources() { return resources_; }
    Store& store() { return *store_; }
    AudioOutput& audio() { return *audio_; }
    Device& device() { return *device_; }
    void SetStore(std::unique_ptr<Store> s) { store_ = std::move(s); }
    void SetAudio(std::unique_ptr<AudioOutput> a) { audio_ = std::move(a); }
    void SetDevice(std::unique_ptr<Device> d) { device_ = std::move(d); }

    /// The player asked for less motion: decorations (shakes, entrance animations,
    /// parallax) stay still or land at once; nothing that the game's timing hangs on.
    bool reducedMotion = false;

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }

    // --- stepping ------------------------------------------------------------------
    void Step(float dt = kHeadlessFrame);
    void StepFrames(int frames);
    void StepSeconds(float seconds);
    /// Steps until `done` holds (checked after each frame) or `maxSeconds` of scaled
    /// time pass (frames count as 1/60 s when the time scale is 0). Returns whether done.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);
    void SetRenderHook(std::function<void()> hook) { render_ = std::move(hook); }
    /// Set to leave the application's loop (quit requested by the game).
    bool quitRequested = false;

    /// Components that the frame loop still calls in some phase.
    size_t componentCount() const;

    /// A per-world list that components of one kind keep themselves in (canvases, event
    /// systems), so finding them never walks the whole tree.
    template <class T>
    std::vector<T*>& Registry() const {
        auto& slot = registries_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<std::vector<T*>>();
        return *static_cast<std::vector<T*>*>(slot.get());
    }

  private:
    friend class GameObject;
    friend class Component;
    void Register(Component* c);
    void Awaken(Component* c);
    void DeliverEnable(Component* c);
    void DeliverDisable(Component* c);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    /// Delivers the end to every component of the subtree. With `wholeWorld` the per-frame
    /// lists and the routines are left alone: Clear empties them all at once afterwards.
    void TearDown(GameObject& object, bool wholeWorld = false);
    void ProcessDestroys();
    void Unlist(Component* c);
    /// Puts `c` in or out of each per-frame list by whether that phase may call it.
    void Relist(Component* c);
    void Relist(Component* c, int list);
    static bool Wants(const Component* c, int list);
    /// The per-frame hooks that components of a class (by TypeKey) have been seen to leave
    /// to the base: a class's hooks are the same for each of its components, so a new one
    /// never joins those lists (learnt per thread; nothing for a component without a key).
    static unsigned BaseHooksOf(const void* typeKey);
    static void NoteBaseHook(const void* typeKey, int list);
    void CompactLists();
    template <class Hook>
    void RunHook(int list, Hook hook);
    template <class Visit>
    void ForEachListed(int list, Visit visit);
    template <class Visit>
    void ForEachTagged(std::string_view tag, Visit visit) const;
    GameObject* FindImpl(std::string_view nameOrPath, bool includeInactive) const;
    template <class F>
    GameObject& BuildWith(F&& build);

    Clock clock_;
    Scheduler scheduler_{clock_};
    Random random_;
    Input input_;
    Physics2D physics_;
    Resources resources_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<GameObject> root_;
    // Per-frame lists in creation order (start pending, fixed, update, late) of the
    // components each phase may call: active, enabled, started, hook overridden and awake.
    // Null slots are left by those that leave; those that (re)join wait, in creation
    // order, in `joining_` (a phase visits both, merged) until the lists are compacted at
    // the end of the frame.
    std::vector<Component*> lists_[Component::kHookLists];
    std::vector<Component*> joining_[Component::kHookLists];
    bool listDirty_[Component::kHookLists] = {};
    uint64_t joinEdits_[Component::kHookLists] = {};
    uint64_t nextOrder_ = 0;
    uint64_t clears_ = 0;  // bumped by Clear, so a phase stops when a hook cleared the world
    std::vector<Component*> pendingAwake_;
    std::vector<std::vector<Component*>> awakeSpare_;  // emptied pending lists, kept for reuse
    int building_ = 0;
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue_;
    // The soonest time a queued destroy is due (-1: one is due now), so a frame with none
    // due does not walk the queue.
    static constexpr double kNoneDue = 1e300;
    double soonestDue_ = kNoneDue;
    std::vector<PendingDestroy> dueSpare_;  // emptied list of due destroys, kept for reuse
    std::function<void()> render_;
    mutable std::unordered_map<std::type_index, std::shared_ptr<void>> registries_;
    int screenWidth_ = 1080, screenHeight_ = 1920;
};

}  // namespace engine
