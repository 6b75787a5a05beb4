#pragma once
// The object tree: named objects with a transform, activation, tag, layer and components,
// plus checked weak references that read as "gone" once a destroy has taken effect.

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.h"
#include "engine/small_blocks.h"

namespace engine {

class World;
class GameObject;
class Component;
class Routine;
template <class T>
class Ref;

namespace detail {
template <class T>
inline constexpr char kTypeKey = 0;

/// Flags per component class (by TypeKey), kept per thread by open addressing on the key's
/// address. A class met when the table is full is not remembered: its callers work out
/// again what they would have read here.
class ClassFlags {
  public:
    unsigned Get(const void* key) const {
        for (size_t i = Slot(key), n = 0; n < kSlots; i = (i + 1) % kSlots, ++n) {
            if (slots_[i].key == key) return slots_[i].flags;
            if (!slots_[i].key) return 0;
        }
        return 0;
    }
    void Add(const void* key, unsigned flags) {
        for (size_t i = Slot(key), n = 0; n < kSlots; i = (i + 1) % kSlots, ++n) {
            if (slots_[i].key == key) {
                slots_[i].flags |= flags;
                return;
            }
            if (!slots_[i].key) {
                if (used_ + 1 >= kSlots) return;
                slots_[i] = {key, flags};
                ++used_;
                return;
            }
        }
    }

  private:
    static constexpr size_t kSlots = 256;
    static size_t Slot(const void* key) {
        return (reinterpret_cast<std::uintptr_t>(key) >> 3) % kSlots;
    }
    struct Entry {
        const void* key = nullptr;
        unsigned flags = 0;
    };
    Entry slots_[kSlots];
    size_t used_ = 0;
};

/// The classes known not to derive from T (flag 1): a lookup by a base class casts
/// dynamically once per class met, not once per component.
template <class T>
ClassFlags& NotDerivedFrom() {
    thread_local ClassFlags known;
    return known;
}
}  // namespace detail
/// One address per component class: lets a lookup by type compare a pointer instead of
/// casting dynamically.
template <class T>
const void* TypeKey() {
    return &detail::kTypeKey<T>;
}
/// `c` as a T, or null. A final class is found by its key alone; other classes (bases of
/// others) are cast dynamically when the key is not theirs.
template <class T>
T* ComponentAs(Component* c);

/// A list kept in the per-thread small blocks: the child and component lists of objects
/// that are made and dropped by the thousand grow without the allocator.
template <class T>
using BlockVector = std::vector<T, detail::BlockAllocator<T>>;
using BlockString = std::basic_string<char, std::char_traits<char>, detail::BlockAllocator<char>>;

namespace detail {
/// What a `Ref` watches: whether its object still exists, and how many hold the token (the
/// object and each Ref to it). An object and the references to it stay on the thread of
/// their world (one is handed to another thread only under a lock), so the count needs no
/// atomic operations; the token is freed by the last holder.
class LifeToken {
  public:
    static LifeToken* Make() { return ::new (TakeBlock(sizeof(LifeToken))) LifeToken; }
    void Hold() { ++holders_; }
    void Release() {
        if (--holders_ == 0) {
            this->~LifeToken();
            GiveBlock(this, sizeof(LifeToken));
        }
    }
    bool alive() const { return alive_; }
    void End() { alive_ = false; }

  private:
    LifeToken() = default;
    std::uint32_t holders_ = 1;  // the object itself
    bool alive_ = true;
};
}  // namespace detail

/// Base of everything that can be destroyed: owns the lifetime token that `Ref` watches.
class Object {
  public:
    Object() : token_(detail::LifeToken::Make()) {}
    virtual ~Object() {
        token_->End();
        token_->Release();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components are made and dropped by the thousand (a board's pieces, a
    // scene's widgets): they and their tokens come from the per-thread small blocks.
    static void* operator new(std::size_t size) { return detail::TakeBlock(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::GiveBlock(p, size); }

  private:
    template <class T>
    friend class Ref;
    detail::LifeToken* token_;
};

/// A checked, non-owning reference. Reads as null once the object is really destroyed
/// (at the end of the frame in which Destroy was called), never dangles.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) {
            token_ = static_cast<const Object*>(p)->token_;
            token_->Hold();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    Ref(const Ref& o) : ptr_(o.ptr_), token_(o.token_) {
        if (token_) token_->Hold();
    }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), token_(o.token_) {
        o.ptr_ = nullptr;
        o.token_ = nullptr;
    }
    Ref& operator=(const Ref& o) {
        if (o.token_) o.token_->Hold();  // first: `o` may be this one
        if (token_) token_->Release();
        ptr_ = o.ptr_;
        token_ = o.token_;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            if (token_) token_->Release();
            ptr_ = o.ptr_;
            token_ = o.token_;
            o.ptr_ = nullptr;
            o.token_ = nullptr;
        }
        return *this;
    }
    ~Ref() {
        if (token_) token_->Release();
    }

    T* get() const { return token_ && token_->alive() ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        if (token_) token_->Release();
        ptr_ = nullptr;
        token_ = nullptr;
    }

  private:
    T* ptr_ = nullptr;
    detail::LifeToken* token_ = nullptr;
};

/// Position, scale and rotation (degrees about the viewing axis) relative to the parent.
class Transform {
  public:
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees, counter-clockwise about z

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void SetParent(GameObject* parent, bool worldPositionStays = true);

    Vec3 position() const;
    void SetPosition(Vec3 world);
    float rotation() const;
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// The same in the plane: x and y as InverseTransformPoint gives them, z not worked out.
    Vec2 InverseTransformPointXY(Vec2 world) const;
    /// Undoes this transform's own offset, rotation and scale in the plane: a point given
    /// in the parent's frame, in this one's (one step of InverseTransformPointXY; inline, as
    /// a pointer query takes it once per collider).
    Vec2 FromParentXY(Vec2 inParent) const {
        Vec2 d{inParent.x - localPosition.x, inParent.y - localPosition.y};
        if (localRotation != 0) d = Rotate(d, -localRotation);
        return {DivideOrZero(d.x, localScale.x), DivideOrZero(d.y, localScale.y)};
    }

    int childCount() const;
    Transform* GetChild(int index) const;
    /// Child by path of names separated by '/', inactive children included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

  private:
    friend class GameObject;
    static float DivideOrZero(float a, float s) { return s != 0 ? a / s : 0.0f; }
    GameObject* owner_ = nullptr;
};

/// A named node of the scene tree. Owned by its parent (scene roots by the world).
class GameObject final : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const BlockVector<std::unique_ptr<GameObject>>& children() const { return children_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool destroyPending() const { return destroyPending_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c), TypeKey<T>());
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const BlockVector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the operation `name` on every component that binds it. Returns whether any did.
    bool SendMessage(std::string_view name, const std::vector<std::string>& args = {});
    /// Like SendMessage, on this object and then on every descendant.
    bool BroadcastMessage(std::string_view name, const std::vector<std::string>& args = {});

    /// Path of names from the scene root, e.g. "CanvasGlobal/MenuPause/Image".
    std::string Path() const;

  private:
    friend class Transform;
    friend class World;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> c, const void* typeKey);
    void SetActiveInHierarchy(bool active);
    void RemoveChild(GameObject* child, std::unique_ptr<GameObject>& out);

    World* world_;
    GameObject* parent_ = nullptr;
    // Read with the transform every frame (a board's pieces): kept on its cache line.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    Transform transform_;
    BlockVector<std::unique_ptr<GameObject>> children_;
    BlockVector<std::unique_ptr<Component>> components_;
};

/// Behaviour attached to an object. Hooks run in the frame order documented in World.
class Component : public Object {
  public:
    using Args = std::vector<std::string>;
    using Operation = std::function<void(const Args&)>;

    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    World& world() const { return owner_->world(); }
    const std::string& name() const { return owner_->name; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
    /// OnEnable has been delivered and OnDisable not since.
    bool enableDelivered() const { return enabledCalled_; }
    bool destroyPending() const { return destroyPending_ || owner_->destroyPending(); }

    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }

    /// The per-frame hooks a component may put to sleep while it has nothing to do.
    enum class Hook { FixedUpdate = 1, Update = 2, LateUpdate = 3 };
    /// A sleeping hook is not called (the component leaves that phase's list); waking it
    /// puts the component back in creation order. Woken during its own phase, it still
    /// runs this frame when it comes later in creation order than the component running.
    void SetHookActive(Hook hook, bool active);
    bool hookActive(Hook hook) const { return !(sleepingHooks_ & (1u << static_cast<int>(hook))); }

    // Routines: owned by this component; they end when it is destroyed or its object is
    // deactivated. Starting one runs it at once up to its first wait.
    uint64_t StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(uint64_t id);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();
    bool IsRunning(uint64_t id) const;

    /// Named operations: what buttons, animation events, tween completions and the
    /// command line's `invoke` call.
    void Bind(std::string_view name, Operation op);
    void Bind(std::string_view name, std::function<void()> op);
    bool HasOperation(std::string_view name) const;
    bool Invoke(std::string_view name, const Args& args = {});

  protected:
    // The base versions of the per-frame hooks note that they are not overridden, so the
    // world stops calling them: a frame costs only what the components really do. What one
    // component of a class notes holds for every component of that class (an override
    // never calls the base's per-frame hook).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { NotOverridden(kUpdateList); }
    virtual void FixedUpdate() { NotOverridden(kFixedList); }
    virtual void LateUpdate() { NotOverridden(kLateList); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    template <class T>
    friend T* ComponentAs(Component* c);
    // The world's per-frame lists a component sits in, and its slot in each.
    static constexpr int kStartList = 0, kFixedList = 1, kUpdateList = 2, kLateList = 3;
    static constexpr int kHookLists = 4;
    // Where a component is in each list: out, in the list proper, joining it (merged in
    // creation order at the end of the frame), or left behind among the joining (it left
    // again before the merge; skipped, and dropped at the merge).
    static constexpr uint8_t kOut = 0, kListed = 1, kJoining = 2, kLeftJoining = 3;
    /// A base hook ran: the component leaves that phase's list for good.
    void NotOverridden(int list);
    GameObject* owner_ = nullptr;
    const void* typeKey_ = nullptr;  // TypeKey of the class it was made as
    // One of the two kinds: an operation without arguments is kept as it was given, not
    // wrapped in one that takes them (a wrapper would not fit in place and cost a block).
    struct BoundOperation {
        Operation withArgs;
        std::function<void()> plain;
    };
    void Rebind(std::string_view name, std::shared_ptr<const BoundOperation> op);
    // Shared, so that running one holds it without copying it (it may rebind itself).
    BlockVector<std::pair<BlockString, std::shared_ptr<const BoundOperation>>> operations_;
    uint64_t createdFrame_ = 0;
    uint64_t order_ = 0;  // creation order, the order hooks run in
    size_t slots_[kHookLists] = {};
    uint8_t where_[kHookLists] = {};
    unsigned unusedHooks_ = 0;
    unsigned sleepingHooks_ = 0;
    // Its routines not finished yet: stopping those of one that has none (most of those
    // torn down or deactivated) looks at no routine.
    uint32_t routines_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
    bool destroyPending_ = false;
    bool destroyed_ = false;
};

inline Transform* Transform::parent() const {
    GameObject* p = owner_->parent_;
    if (!p || !p->parent_) return nullptr;  // the scene root is not a parent to the game
    return &p->transform_;
}

template <class T>
T* ComponentAs(Component* c) {
    if (c->typeKey_ == TypeKey<T>()) return static_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
        return nullptr;
    } else {
        // Made through AddComponent, a component's key names its class exactly.
        if (!c->typeKey_) return dynamic_cast<T*>(c);
        detail::ClassFlags& known = detail::NotDerivedFrom<T>();
        if (known.Get(c->typeKey_)) return nullptr;
        T* t = dynamic_cast<T*>(c);
        if (!t) known.Add(c->typeKey_, 1);
        return t;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    for (auto& c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
