/*
 * Keeps the object tree, its activation and the components' named operations. Each object owns its
 * children and components, so reparenting and reordering move the owning pointer between lists.
 * Only local transform values are stored; world values are worked out through the parents on each
 * call. SetActive and SetParent find an object's effective state, and SetActiveInHierarchy carries
 * it through the components and then the children, having the world deliver hooks and update its
 * per-frame lists. Routines are passed on to the world's scheduler.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/routine.h"
#include "engine/world.h"

namespace engine {

// --- Transform -------------------------------------------------------------------------

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale comes first, then rotation, then offset. With scale 2, rotation 90 and position (5,
    // 0), the local point (1, 0) becomes (2, 0), then (0, 2), then (5, 2), which is in the
    // parent's frame and goes on up.
    Vec2 scaled{local.x * localScale.x, local.y * localScale.y};
    Vec2 r = localRotation != 0 ? Rotate(scaled, localRotation) : scaled;
    Vec3 p{r.x + localPosition.x, r.y + localPosition.y, local.z * localScale.z + localPosition.z};
    const Transform* up = parent();
    return up ? up->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* up = parent();
    // The exact reverse order of TransformPoint: the outermost ancestor is undone first, this
    // transform last. An axis with zero scale cannot be undone and gives 0.
    Vec3 p = up ? up->InverseTransformPoint(world) : world;
    Vec2 xy = FromParentXY({p.x, p.y});
    return {xy.x, xy.y, DivideOrZero(p.z - localPosition.z, localScale.z)};
}

Vec2 Transform::InverseTransformPointXY(Vec2 world) const {
    const Transform* up = parent();
    return FromParentXY(up ? up->InverseTransformPointXY(world) : world);
}

// localPosition is already in the parent's frame, so this object's own scale and rotation play no
// part.
Vec3 Transform::position() const {
    const Transform* up = parent();
    return up ? up->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* up = parent();
    localPosition = up ? up->InverseTransformPoint(world) : world;
}

float Transform::rotation() const {
    const Transform* up = parent();
    return localRotation + (up ? up->rotation() : 0.0f);
}

void Transform::SetRotation(float worldDegrees) {
    const Transform* up = parent();
    localRotation = worldDegrees - (up ? up->rotation() : 0.0f);
}

// Multiplies axis by axis and ignores rotation: a parent scale of 2 and a local scale of 3 give 6.
Vec3 Transform::lossyScale() const {
    const Transform* up = parent();
    return up ? Vec3::Scale(up->lossyScale(), localScale) : localScale;
}

void Transform::SetParent(GameObject* p, bool worldPositionStays) {
    SetParent(p ? &p->transform() : nullptr, worldPositionStays);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = *owner_;
    // No parent means the scene root, which parent() in turn reports as null.
    GameObject* target = newParent ? &newParent->gameObject() : &self.world().sceneRoot();
    if (target == self.parent_) return;
    for (GameObject* a = target; a; a = a->parent_)
        if (a == &self) return;  // cannot become a child of its own descendant
    // Read before the move, because these values depend on the old chain of parents.
    Vec3 pos = position();
    float rot = rotation();
    Vec3 scale = lossyScale();
    // Owns the object while it is in neither child list; without it the removal would destroy the
    // object.
    std::unique_ptr<GameObject> holder;
    self.parent_->RemoveChild(&self, holder);
    target->children_.push_back(std::move(holder));
    self.parent_ = target;
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent() ? parent()->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 becomes 3 locally. Where the parent's scale
        // is 0, the world value is kept as the local one.
        auto div = [](float a, float s) { return s != 0 ? a / s : a; };
        localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    // Done last, so hooks that run because of the move see the new parent and transform.
    bool active = self.activeSelf_ && target->activeInHierarchy_;
    if (active != self.activeInHierarchy_) self.SetActiveInHierarchy(active);
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// Follows the first child with a matching name at each step and does not back up to try a later
// one of the same name. An empty path gives null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == owner_ ? nullptr : const_cast<Transform*>(&cur->transform_);
}

int Transform::GetSiblingIndex() const {
    GameObject* p = owner_->parent_;
    if (!p) return 0;
    for (size_t i = 0; i < p->children_.size(); ++i)
        if (p->children_[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* p = owner_->parent_;
    if (!p) return;
    std::unique_ptr<GameObject> holder;
    p->RemoveChild(owner_, holder);
    // The index counts places after the removal: in A, B, C, moving A to 1 gives B, A, C. The size
    // itself is allowed and means the end.
    index = std::clamp(index, 0, static_cast<int>(p->children_.size()));
    p->children_.insert(p->children_.begin() + index, std::move(holder));
}

void Transform::SetAsLastSibling() {
    // The count still includes this object, so it is one too high after the removal and is clamped
    // to the end.
    if (owner_->parent_) SetSiblingIndex(static_cast<int>(owner_->parent_->children_.size()));
}

// --- GameObject ------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name_) : name(std::move(name_)), world_(&world) {
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

// Hands ownership to the caller through `out`, which is left untouched if the child is not found.
void GameObject::RemoveChild(GameObject* child, std::unique_ptr<GameObject>& out) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    out = std::move(*it);
    children_.erase(it);
}

// Under an inactive parent only the object's own flag changes; it takes effect when the parent
// becomes active.
void GameObject::SetActive(bool active) {
    activeSelf_ = active;
    bool inHierarchy = active && parent_ && parent_->activeInHierarchy_;
    if (inHierarchy != activeInHierarchy_) SetActiveInHierarchy(inHierarchy);
}

namespace {

// The per-frame lists of the world in which a component's place may change by what it
// wants now (as bits, list l at bit l). A component listed somewhere may leave: every list.
// One listed nowhere joins only the lists it wants: none when inactive, disabled or
// destroyed; the start list alone when not started yet; else those of its per-frame hooks
// that are overridden and awake. Most of a screen's components want none, and a screen
// shown or hidden walks them all.
unsigned ListsToWeigh(bool live, bool started, unsigned offHooks, const uint8_t* where, int lists) {
    const unsigned all = (1u << lists) - 1;
    for (int l = 0; l < lists; ++l)
        if (where[l] != 0) return all;
    if (!live) return 0;
    if (!started) return 1u;  // the start list (list 0)
    // With four lists and only Update off (bit 2), 1111 becomes 1010: the fixed and late lists.
    return all & ~offHooks & ~1u;
}

}  // namespace

void GameObject::SetActiveInHierarchy(bool active) {
    // Set before any hook runs, so hooks read the new state and a nested change can be noticed
    // below.
    activeInHierarchy_ = active;
    // Index loops: hooks may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (active) {
            if (!c->awoken_) {
                // A component that has not awoken gets no plain enable here, and is left unawoken
                // while building_ is non-zero.
                if (world_->building_ == 0) world_->Awaken(c);
            } else if (c->enabled_) {
                world_->DeliverEnable(c);
            }
        } else {
            world_->DeliverDisable(c);
            world_->scheduler().StopAll(c);
        }
        if (activeInHierarchy_ != active) return;  // a hook changed it again
        // Worked out after the hooks, since they may have disabled or destroyed the component.
        const bool live = !c->destroyed_ && c->enabled_ && activeInHierarchy_;
        const unsigned weigh = ListsToWeigh(live, c->started_, c->unusedHooks_ | c->sleepingHooks_,
                                            c->where_, Component::kHookLists);
        for (int l = 0; l < Component::kHookLists; ++l)
            if (weigh & (1u << l)) world_->Relist(c, l);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        GameObject* child = children_[i].get();
        // A child switched off by its own flag is already inactive with everything below it, so
        // its subtree is skipped.
        if (child->activeSelf_ && child->activeInHierarchy_ != active)
            child->SetActiveInHierarchy(active);
    }
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, const void* typeKey) {
    // The raw pointer stays valid after the move; owner and key are set before the world is told
    // of the component.
    Component* raw = c.get();
    raw->owner_ = this;
    raw->typeKey_ = typeKey;
    components_.push_back(std::move(c));
    world_->Register(raw);
}

// Neither activation nor the enabled flag is checked, so inactive objects receive messages too.
bool GameObject::SendMessage(std::string_view name_, const std::vector<std::string>& args) {
    bool any = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Most components bind nothing: passed over without a call.
        if (!c->destroyed_ && !c->operations_.empty() && c->Invoke(name_, args)) any = true;
    }
    return any;
}

bool GameObject::BroadcastMessage(std::string_view name_, const std::vector<std::string>& args) {
    bool any = SendMessage(name_, args);
    for (size_t i = 0; i < children_.size(); ++i)
        any = children_[i]->BroadcastMessage(name_, args) || any;
    return any;
}

std::string GameObject::Path() const {
    if (!parent_) return name;
    // The root's name is left out: B under A under the root gives "A/B". Only the root itself
    // returns its own name.
    std::string up = parent_->parent_ ? parent_->Path() + "/" : std::string();
    return up + name;
}

// --- Component -------------------------------------------------------------------------

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Relisted even on an inactive object, while the hooks below need an active object and a
    // component that has awoken.
    world().Relist(this);
    if (!owner_->activeInHierarchy() || destroyed_) return;
    if (!awoken_) return;
    if (enabled)
        world().DeliverEnable(this);
    else
        world().DeliverDisable(this);
}

void Component::NotOverridden(int list) {
    // Bit and list share a number, so the base Update sets bit 2. The class is noted as well, for
    // its other components.
    unusedHooks_ |= 1u << list;
    World::NoteBaseHook(typeKey_, list);
    if (owner_) world().Relist(this, list);
}

void Component::SetHookActive(Hook hook, bool active) {
    const unsigned bit = 1u << static_cast<int>(hook);
    // Nothing to do when the hook is already in the wanted state.
    if (active == !(sleepingHooks_ & bit)) return;
    sleepingHooks_ = active ? sleepingHooks_ & ~bit : sleepingHooks_ | bit;
    if (owner_) world().Relist(this, static_cast<int>(hook));
}

uint64_t Component::StartCoroutine(Routine routine, std::string name_) {
    // A routine of an inactive object never runs (and is dropped at once).
    if (!owner_->activeInHierarchy() || destroyed_) return 0;
    return world().scheduler().Start(this, std::move(routine), std::move(name_));
}

void Component::StopCoroutine(uint64_t id) {
    world().scheduler().Stop(id);
}
void Component::StopCoroutine(std::string_view name_) {
    world().scheduler().StopNamed(this, name_);
}
void Component::StopAllCoroutines() {
    world().scheduler().StopAll(this);
}
bool Component::IsRunning(uint64_t id) const {
    return world().scheduler().IsRunning(id);
}

void Component::Bind(std::string_view name_, Operation op) {
    // Just one of the two members is filled; Invoke chooses by whether `plain` is set.
    Rebind(name_, std::allocate_shared<const BoundOperation>(
                      detail::BlockAllocator<BoundOperation>{}, BoundOperation{std::move(op), {}}));
}

void Component::Bind(std::string_view name_, std::function<void()> op) {
    Rebind(name_, std::allocate_shared<const BoundOperation>(
                      detail::BlockAllocator<BoundOperation>{}, BoundOperation{{}, std::move(op)}));
}

// Replaces an existing entry in place, so a name is bound at most once per component.
void Component::Rebind(std::string_view name_, std::shared_ptr<const BoundOperation> op) {
    for (auto& [n, o] : operations_)
        if (n == name_) {
            o = std::move(op);
            return;
        }
    // Components that bind bind a few (a piece three): room for them at once.
    if (operations_.empty()) operations_.reserve(4);
    operations_.emplace_back(BlockString(name_), std::move(op));
}

bool Component::HasOperation(std::string_view name_) const {
    for (auto& [n, o] : operations_)
        if (n == name_) return true;
    return false;
}

bool Component::Invoke(std::string_view name_, const Args& args) {
    for (auto& [n, o] : operations_)
        if (n == name_) {
            const std::shared_ptr<const BoundOperation> running = o;  // it may rebind itself
            if (running->plain)
                running->plain();
            else
                running->withArgs(args);
            // Returns without touching the loop again: the operation may have bound another name
            // and moved the entries.
            return true;
        }
    return false;
}

}  // namespace engine
