#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace engine {

World::World(uint64_t seed)
    : random_(seed),
      store_(std::make_unique<MemoryStore>()),
      audio_(std::make_unique<NullAudio>()),
      device_(std::make_unique<FakeDevice>()),
      root_(std::make_unique<GameObject>(*this, "")) {
    root_->activeInHierarchy_ = true;
}

World::~World() {
    Clear();
}

void World::Clear() {
    scheduler_.StopEverything();
    // Let every component see its end while all objects still exist, then free the tree.
    TearDown(*root_, true);
    scheduler_.StopEverything();
    root_->children_.clear();
    root_->components_.clear();
    for (auto& list : lists_) list.clear();
    for (auto& list : joining_) list.clear();
    ++clears_;
    pendingAwake_.clear();
    destroyQueue_.clear();
    soonestDue_ = kNoneDue;
}

// --- objects ---------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    GameObject* p = parent ? parent : root_.get();
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.parent_ = p;
    ref.activeInHierarchy_ = p->activeInHierarchy_;
    p->children_.push_back(std::move(obj));
    return ref;
}

GameObject& World::Build(const std::function<GameObject&(World&)>& build) {
    return BuildWith(build);
}

template <class F>
GameObject& World::BuildWith(F&& build) {
    ++building_;
    GameObject* made = nullptr;
    try {
        made = &build(*this);
    } catch (...) {
        --building_;
        throw;
    }
    if (--building_ == 0) {
        // The pending list is handed over to a kept one (Awake may build more templates,
        // which gather in pendingAwake_ again), so neither is allocated anew each time.
        std::vector<Component*> pending;
        if (!awakeSpare_.empty()) {
            pending = std::move(awakeSpare_.back());
            awakeSpare_.pop_back();
        }
        pending.swap(pendingAwake_);
        for (Component* c : pending) {
            if (!c->destroyed_ && !c->awoken_ && c->owner_->activeInHierarchy()) Awaken(c);
        }
        pending.clear();
        awakeSpare_.push_back(std::move(pending));
    }
    return *made;
}

GameObject* World::Instantiate(std::string_view path, Vec3 position, GameObject* parent) {
    // Held, not copied: the factory may register templates itself.
    const std::shared_ptr<const Resources::Factory> factory = resources_.HoldTemplate(path);
    if (!factory) return nullptr;
    GameObject& made = BuildWith([&](World& w) -> GameObject& {
        GameObject& g = (*factory)(w);
        if (parent) g.transform().SetParent(parent, false);
        g.transform().SetPosition(position);
        return g;
    });
    return &made;
}

namespace {

// The per-frame hooks each class leaves to the base (a bit per list). When the table is
// full, classes not in it are learnt per component as their base hooks run.
detail::ClassFlags& BaseHooks() {
    thread_local detail::ClassFlags table;
    return table;
}

}  // namespace

unsigned World::BaseHooksOf(const void* typeKey) {
    return typeKey ? BaseHooks().Get(typeKey) : 0;
}

void World::NoteBaseHook(const void* typeKey, int list) {
    if (typeKey) BaseHooks().Add(typeKey, 1u << list);
}

void World::Register(Component* c) {
    c->createdFrame_ = clock_.frameCount;
    c->order_ = ++nextOrder_;
    c->unusedHooks_ |= BaseHooksOf(c->typeKey_);
    // Not started yet: the start list is the only one it may be in. The newest component
    // joins it at the end (what Relist would do, without weighing it first).
    if (Wants(c, Component::kStartList)) {
        ++joinEdits_[Component::kStartList];
        joining_[Component::kStartList].push_back(c);
        c->where_[Component::kStartList] = Component::kJoining;
    }
    if (building_ > 0) {
        pendingAwake_.push_back(c);
    } else if (c->owner_->activeInHierarchy()) {
        Awaken(c);
    }
}

void World::Awaken(Component* c) {
    c->awoken_ = true;
    c->Awake();
    if (!c->destroyed_ && c->enabled_ && c->owner_->activeInHierarchy()) DeliverEnable(c);
}

void World::DeliverEnable(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    c->OnEnable();
}

void World::DeliverDisable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void World::Destroy(GameObject* object, float delay) {
    if (!object || object == root_.get()) return;
    if (delay > 0) {
        const double at = clock_.time + delay;
        destroyQueue_.push_back({object, nullptr, at});
        soonestDue_ = std::min(soonestDue_, at);
        return;
    }
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    destroyQueue_.push_back({object, nullptr, -1});
    soonestDue_ = -1;
}

void World::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    destroyQueue_.push_back({nullptr, component, -1});
    soonestDue_ = -1;
}

void World::TearDown(GameObject& object, bool wholeWorld) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->destroyed_) continue;
        DeliverDisable(c);
        if (c->awoken_) c->OnDestroy();
        c->destroyed_ = true;
        if (wholeWorld) continue;
        scheduler_.StopAll(c);
        Unlist(c);
    }
    for (size_t i = 0; i < object.children_.size(); ++i) TearDown(*object.children_[i], wholeWorld);
}

void World::DestroyNow(GameObject* object) {
    TearDown(*object);
    std::unique_ptr<GameObject> holder;
    if (object->parent_) object->parent_->RemoveChild(object, holder);
    // `holder` frees the subtree here; references to it now read as gone.
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    DeliverDisable(c);
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    scheduler_.StopAll(c);
    Unlist(c);
    auto& list = c->owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::ProcessDestroys() {
    // OnDestroy hooks may destroy more: keep going until nothing due is left. Delayed
    // destroys wait here for many frames: a frame with none due allocates nothing.
    auto isDue = [this](const PendingDestroy& d) {
        return d.at < 0 || d.at <= clock_.time + Clock::kEpsilon;
    };
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        // None is due while the soonest is still ahead (the queue is not walked).
        if (soonestDue_ >= 0 && soonestDue_ > clock_.time + Clock::kEpsilon) break;
        // The due ones are taken into a kept list (a hook may destroy more, which gather in
        // destroyQueue_ meanwhile), so no round allocates one anew.
        std::vector<PendingDestroy> due;
        due.swap(dueSpare_);
        size_t kept = 0;
        soonestDue_ = kNoneDue;
        for (size_t r = 0; r < destroyQueue_.size(); ++r) {
            if (isDue(destroyQueue_[r])) {
                due.push_back(std::move(destroyQueue_[r]));
            } else {
                soonestDue_ = std::min(soonestDue_, destroyQueue_[r].at);
                if (kept != r) destroyQueue_[kept] = std::move(destroyQueue_[r]);
                ++kept;
            }
        }
        destroyQueue_.erase(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(kept),
                            destroyQueue_.end());
        for (auto& d : due) {
            if (GameObject* o = d.object.get()) {
                o->destroyPending_ = true;
                DestroyNow(o);
            } else if (Component* c = d.component.get()) {
                DestroyComponentNow(c);
            }
        }
        due.clear();
        dueSpare_.swap(due);
    }
}

void World::Unlist(Component* c) {
    // Destroyed: out of every list it is in (most of a scene's components are in none).
    for (int l = 0; l < Component::kHookLists; ++l)
        if (c->where_[l] != Component::kOut) Relist(c, l);
}

inline bool World::Wants(const Component* c, int l) {
    if (c->destroyed_ || !c->enabled_ || !c->owner_->activeInHierarchy()) return false;
    if (l == Component::kStartList) return !c->started_;
    return c->started_ && !((c->unusedHooks_ | c->sleepingHooks_) & (1u << l));
}

void World::Relist(Component* c) {
    for (int l = 0; l < Component::kHookLists; ++l) Relist(c, l);
}

void World::Relist(Component* c, int l) {
    const bool want = Wants(c, l);
    uint8_t& where = c->where_[l];
    const bool in = where == Component::kListed || where == Component::kJoining;
    auto& join = joining_[l];
    auto byOrder = [](const Component* a, uint64_t o) { return a->order_ < o; };
    auto eraseJoining = [&] {
        ++joinEdits_[l];
        if (join.back() == c) {
            join.pop_back();
        } else {
            auto it = std::lower_bound(join.begin(), join.end(), c->order_, byOrder);
            assert(it != join.end() && *it == c);
            join.erase(it);
        }
        where = Component::kOut;
    };
    if (want == in) {
        // A destroyed one must not stay behind among the joining: it is freed before the merge.
        if (where == Component::kLeftJoining && c->destroyed_) eraseJoining();
        return;
    }
    if (want) {
        ++joinEdits_[l];
        if (where == Component::kLeftJoining) {
            where = Component::kJoining;  // still in its place among the joining
            return;
        }
        // Most join in creation order (new components, a frame's starts): at the end.
        if (join.empty() || join.back()->order_ < c->order_)
            join.push_back(c);
        else
            join.insert(std::lower_bound(join.begin(), join.end(), c->order_, byOrder), c);
        where = Component::kJoining;
    } else if (where == Component::kListed) {
        lists_[l][c->slots_[l]] = nullptr;
        listDirty_[l] = true;
        where = Component::kOut;
    } else if (c->destroyed_) {
        eraseJoining();
    } else {
        // Left again in the frame it joined (a first Update that turned out to be the base's):
        // taking it out of the middle of a long joining list would move all behind it.
        where = Component::kLeftJoining;
    }
}

void World::CompactLists() {
    for (int l = 0; l < Component::kHookLists; ++l) {
        auto& list = lists_[l];
        auto& join = joining_[l];
        if (!listDirty_[l] && join.empty()) continue;
        // In place: the listed close up over the empty slots, then the joining are merged
        // in from the back, both in creation order. Only those that move are written.
        size_t kept = list.size();
        if (listDirty_[l]) {
            kept = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                Component* c = list[i];
                if (!c) continue;
                if (kept != i) {
                    list[kept] = c;
                    c->slots_[l] = kept;
                }
                ++kept;
            }
        }
        size_t joiners = 0;
        for (Component* joiner : join) {
            if (joiner->where_[l] == Component::kJoining)
                ++joiners;
            else
                joiner->where_[l] = Component::kOut;  // it left again before the merge
        }
        list.resize(kept + joiners);
        size_t w = kept + joiners, i = kept, j = join.size();
        while (j > 0) {
            Component* joiner = join[j - 1];
            if (joiner->where_[l] != Component::kJoining) {
                --j;
                continue;
            }
            Component* c;
            if (i > 0 && list[i - 1]->order_ > joiner->order_) {
                c = list[--i];
            } else {
                c = joiner;
                c->where_[l] = Component::kListed;
                --j;
            }
            list[--w] = c;
            c->slots_[l] = w;
        }
        join.clear();
        listDirty_[l] = false;
    }
}

size_t World::componentCount() const {
    size_t n = 0;
    for (auto& list : lists_)
        for (Component* c : list) n += c ? 1 : 0;
    for (int l = 0; l < Component::kHookLists; ++l)
        for (Component* c : joining_[l]) n += c->where_[l] == Component::kJoining ? 1 : 0;
    return n;
}

template <class Visit>
void World::ForEachListed(int l, Visit visit) {
    auto& list = lists_[l];
    auto& join = joining_[l];
    const uint64_t clears = clears_;
    // The listed and the joining components merged by creation order. Hooks may take
    // components out (null slots, or out of `join`) or put them in `join`: one that joins
    // behind the cursor waits for the next frame, as a listed one would.
    // Hooks only null slots of `list` (it grows at compaction alone, or empties in Clear).
    Component* const* const slots = list.data();
    const size_t n = list.size();
    size_t i = 0, j = 0;
    uint64_t last = 0, edits = joinEdits_[l];
    for (;;) {
        if (j >= join.size() && joinEdits_[l] == edits) {
            // Nobody joining ahead: walk the list proper until a hook changes `join`.
            while (i < n) {
                Component* comp = slots[i++];
                if (!comp) continue;
                last = comp->order_;
                visit(comp);
                if (clears_ != clears) return;
                if (joinEdits_[l] != edits) break;
            }
            if (joinEdits_[l] == edits) return;
        }
        while (i < n && !slots[i]) ++i;
        if (joinEdits_[l] != edits) {  // a hook changed `join`: find the cursor again
            edits = joinEdits_[l];
            j = static_cast<size_t>(
                std::upper_bound(join.begin(), join.end(), last,
                                 [](uint64_t o, const Component* c) { return o < c->order_; }) -
                join.begin());
        }
        while (j < join.size() && join[j]->where_[l] != Component::kJoining) ++j;  // left again
        Component* next = i < n ? slots[i] : nullptr;
        Component* joiner = j < join.size() ? join[j] : nullptr;
        if (next && (!joiner || next->order_ < joiner->order_)) {
            ++i;
        } else if (joiner) {
            next = joiner;
            ++j;
        } else {
            break;
        }
        last = next->order_;
        visit(next);
        if (clears_ != clears) return;
    }
}

template <class Hook>
void World::RunHook(int l, Hook hook) {
    ForEachListed(l, [&](Component* comp) {
        // Listed means started, enabled, alive and active in the hierarchy: whatever changes
        // one of these takes the component out at once (a null slot, or left among the
        // joining), so nothing is checked again here. A base hook that runs takes its
        // component out itself.
        assert(comp->started_ && comp->enabled_ && !comp->destroyed_ &&
               comp->owner_->activeInHierarchy());
        hook(comp);
    });
}

GameObject* World::FindImpl(std::string_view nameOrPath, bool includeInactive) const {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        for (auto& top : root_->children_) {
            if (top->name != first) continue;
            if (Transform* t = top->transform().Find(nameOrPath.substr(slash + 1))) {
                GameObject& g = t->gameObject();
                if (includeInactive || g.activeInHierarchy()) return &g;
            }
        }
        return nullptr;
    }
    // Depth-first in tree order.
    std::vector<const GameObject*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (g->name == nameOrPath) return const_cast<GameObject*>(g);
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

GameObject* World::Find(std::string_view nameOrPath) const {
    return FindImpl(nameOrPath, false);
}

GameObject* World::FindIncludingInactive(std::string_view nameOrPath) const {
    return FindImpl(nameOrPath, true);
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* first = nullptr;
    ForEachTagged(tag, [&](GameObject* g) {
        first = g;
        return false;  // the first in tree order is the one: the walk stops there
    });
    return first;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachTagged(tag, [&](GameObject* g) {
        out.push_back(g);
        return true;
    });
    return out;
}

namespace {

// Active objects with the tag below `g` (and `g` itself unless it is the scene root),
// depth-first in tree order, until `visit` says stop (then false).
template <class Visit>
bool VisitTagged(const GameObject& g, const GameObject* root, std::string_view tag, Visit& visit) {
    if (!g.activeInHierarchy()) return true;
    if (&g != root && g.tag == tag && !visit(const_cast<GameObject*>(&g))) return false;
    for (auto& child : g.children())
        if (!VisitTagged(*child, root, tag, visit)) return false;
    return true;
}

}  // namespace

template <class Visit>
void World::ForEachTagged(std::string_view tag, Visit visit) const {
    VisitTagged(*root_, root_.get(), tag, visit);
}

// --- stepping --------------------------------------------------------------------------

void World::Step(float dt) {
    dt = std::clamp(dt, 0.0f, clock_.maximumDeltaTime);
    Clock& c = clock_;
    ++c.frameCount;
    c.unscaledDeltaTime = dt;
    c.deltaTime = dt * c.timeScale;
    c.unscaledTime += dt;
    c.time += c.deltaTime;

    // 1. Start of components created in earlier frames; they then leave the start list.
    ForEachListed(Component::kStartList, [&](Component* comp) {
        if (comp->started_ || comp->createdFrame_ >= c.frameCount) return;
        if (!comp->awoken_ || !comp->isActiveAndEnabled()) return;
        comp->started_ = true;
        // Out of the start list, into the others it wants: those of hooks known to be the
        // base's or asleep are passed over while it is in none of them.
        Relist(comp, Component::kStartList);
        const unsigned off = comp->unusedHooks_ | comp->sleepingHooks_;
        for (int l = Component::kStartList + 1; l < Component::kHookLists; ++l)
            if (!(off & (1u << l)) || comp->where_[l] != Component::kOut) Relist(comp, l);
        comp->Start();
    });

    // 2. Fixed steps.
    c.fixedAccumulator += c.deltaTime;
    const float frameDelta = c.deltaTime;
    int steps = 0;
    constexpr int kMaxFixedSteps = 8;
    while (c.fixedAccumulator + Clock::kEpsilon >= Clock::fixedDeltaTime &&
           steps < kMaxFixedSteps) {
        c.fixedAccumulator -= Clock::fixedDeltaTime;
        c.fixedTime += Clock::fixedDeltaTime;
        ++c.fixedStepCount;
        ++steps;
        c.deltaTime = Clock::fixedDeltaTime;
        RunHook(Component::kFixedList, [](Component* comp) { comp->FixedUpdate(); });
        physics_.Step(Clock::fixedDeltaTime);
        scheduler_.Resume(Scheduler::Phase::FixedStep);
    }
    if (steps == kMaxFixedSteps) c.fixedAccumulator = std::min<double>(c.fixedAccumulator, 0);
    if (c.fixedAccumulator < 0) c.fixedAccumulator = std::max<double>(c.fixedAccumulator, -1e-3);
    c.deltaTime = frameDelta;

    // 3. Input.
    input_.BeginFrame();

    // 4. Update.
    RunHook(Component::kUpdateList, [](Component* comp) { comp->Update(); });

    // 5. Routines waiting for a frame, seconds or a condition.
    scheduler_.Resume(Scheduler::Phase::Frame);

    // 6. LateUpdate.
    RunHook(Component::kLateList, [](Component* comp) { comp->LateUpdate(); });

    // 7. Drawing.
    if (render_) render_();

    // 8. End of frame.
    scheduler_.Resume(Scheduler::Phase::EndOfFrame);

    // 9. Destroys.
    ProcessDestroys();
    CompactLists();
}

void World::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(float seconds) {
    int frames = static_cast<int>(seconds / kHeadlessFrame + 0.5f);
    StepFrames(frames);
}

bool World::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    int maxFrames = static_cast<int>(maxSeconds / kHeadlessFrame + 0.5f);
    for (int i = 0; i < maxFrames; ++i) {
        Step();
        if (done()) return true;
    }
    return done();
}

}  // namespace engine
