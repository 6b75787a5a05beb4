#pragma once
// 2D point queries against colliders filtered by layer, and simple rigid bodies with
// gravity, forces and impulses (enough for thrown debris and falling effects).

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

/// Named layers of objects. Pieces live on "Item", cells on "Default".
struct Layers {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Item = 8;
    /// -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    static const char* LayerToName(int layer);
    /// Bit mask of the named layers, e.g. GetMask({"Item"}).
    static unsigned GetMask(std::initializer_list<std::string_view> names);
    static constexpr unsigned kAll = ~0u;
};

class Collider2D : public Component {
  public:
    Vec2 offset{};
    bool isTrigger = false;
    /// Whether the world point lies inside (scale and rotation of the object included).
    bool OverlapPoint(Vec2 worldPoint) const { return Contains(ToLocal(worldPoint)); }
    /// Whether a point in the object's own frame, less the offset, lies inside.
    virtual bool Contains(Vec2 local) const = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    Vec2 ToLocal(Vec2 worldPoint) const;
};

class BoxCollider2D final : public Collider2D {
  public:
    Vec2 size{1, 1};
    bool Contains(Vec2 local) const override;
};

class CircleCollider2D final : public Collider2D {
  public:
    float radius = 0.5f;
    bool Contains(Vec2 local) const override;
};

enum class ForceMode2D { Force, Impulse };

class Rigidbody2D final : public Component {
  public:
    Vec2 velocity{};
    float angularVelocity = 0;  // degrees per second
    float mass = 1;
    float gravityScale = 1;
    float drag = 0;
    bool isKinematic = false;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// A force given in the body's own axes (its rotation applied).
    void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void Simulate(float dt);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Vec2 pendingForce_{};
};

class Physics2D {
  public:
    static constexpr Vec2 gravity{0, -9.81f};

    /// The collider at a world point on the given layers: the one nearest the viewer
    /// (smallest z), the most recently enabled among equals. Null when none.
    Collider2D* OverlapPoint(Vec2 worldPoint, unsigned layerMask = Layers::kAll) const;
    std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint,
                                             unsigned layerMask = Layers::kAll) const;
    void Step(float dt);

    void Add(Collider2D* c) { colliders_.push_back(c); }
    // Each is in its list once: the search stops where it is found.
    void Remove(Collider2D* c) { EraseFirst(colliders_, c); }
    void Add(Rigidbody2D* b) { bodies_.push_back(b); }
    void Remove(Rigidbody2D* b) { EraseFirst(bodies_, b); }
    size_t colliderCount() const { return colliders_.size(); }

  private:
    template <class T>
    static void EraseFirst(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
};

}  // namespace engine
