/*
 * Answers which colliders lie under a point and moves rigid bodies step by step. Colliders and
 * bodies enter the Physics2D lists when enabled and leave when disabled, so list order is the
 * order of enabling. Queries filter by layer bit, bring the point into each collider's own frame
 * and leave the shape test to Contains. Forces gather on a body until Step has it simulated.
 */
#include "engine/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/world.h"

namespace engine {

namespace {
struct LayerName {
    int layer;
    const char* name;
};
constexpr LayerName kLayerNames[] = {{Layers::Default, "Default"},
                                     {Layers::TransparentFX, "TransparentFX"},
                                     {Layers::IgnoreRaycast, "Ignore Raycast"},
                                     {Layers::Water, "Water"},
                                     {Layers::UI, "UI"},
                                     {Layers::Item, "Item"}};
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    for (auto& l : kLayerNames)
        if (name == l.name) return l.layer;
    return -1;
}

const char* Layers::LayerToName(int layer) {
    for (auto& l : kLayerNames)
        if (l.layer == layer) return l.name;
    return "";
}

unsigned Layers::GetMask(std::initializer_list<std::string_view> names) {
    // Unknown names are skipped; Water and Item give 16 + 256 = 272. A mask of 0 matches no
    // collider.
    unsigned mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

void Collider2D::OnEnable() {
    world().physics().Add(this);
}
void Collider2D::OnDisable() {
    world().physics().Remove(this);
}

Vec2 Collider2D::ToLocal(Vec2 worldPoint) const {
    // The offset is taken off after the transform, so it is in the object's own units and turns
    // and scales with it. Physics2D::OverlapPoint does the same sum through ParentFrames; the two
    // must agree.
    return transform().InverseTransformPointXY(worldPoint) - offset;
}

bool BoxCollider2D::Contains(Vec2 p) const {
    // Points on the edge count as inside.
    return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

bool CircleCollider2D::Contains(Vec2 p) const {
    return p.SqrLength() <= radius * radius;
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (mode == ForceMode2D::Impulse) {
        // An impulse changes the velocity at once, without dt: 2 on a mass of 4 adds 0.5. The
        // floor on mass avoids dividing by zero.
        velocity += force / std::max(mass, 1e-4f);
    } else {
        pendingForce_ += force;
    }
}

void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
    // Rotated by the heading at the time of the call; turning later does not redirect a force
    // still pending.
    AddForce(Rotate(force, transform().rotation()), mode);
}

void Rigidbody2D::Simulate(float dt) {
    if (isKinematic) {
        // Dropped so that forces do not pile up and act all at once when the body stops being
        // kinematic.
        pendingForce_ = {};
        return;
    }
    velocity += (Physics2D::gravity * gravityScale + pendingForce_ / std::max(mass, 1e-4f)) * dt;
    pendingForce_ = {};
    // Clamped so strong drag stops the body instead of reversing it: drag 20 over 0.1 s would give
    // a factor of -1.
    if (drag > 0) velocity = velocity * std::max(0.0f, 1 - drag * dt);
    Transform& t = transform();
    Vec3 p = t.position();
    t.SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
    if (angularVelocity != 0) t.SetRotation(t.rotation() + angularVelocity * dt);
}

void Rigidbody2D::OnEnable() {
    world().physics().Add(this);
}
void Rigidbody2D::OnDisable() {
    world().physics().Remove(this);
}

namespace {

// The point in the frames of the parents met, remembered by height above the collider for
// the length of one query: siblings (the pieces on a board) share their parent's, so it is
// worked out once instead of once per collider. Each value is the one the collider's own
// walk up the chain would give.
class ParentFrames {
  public:
    explicit ParentFrames(Vec2 world) : world_(world) {}

    Vec2 InFrameOf(const Transform& t) { return t.FromParentXY(InParentOf(t, 0)); }

  private:
    static constexpr int kKept = 4;
    Vec2 InParentOf(const Transform& t, int height) {
        const Transform* up = t.parent();
        if (!up) return world_;
        // The second of two siblings hits at height 0 and skips the whole walk. Entries are
        // matched by parent only, so no transform may move while this object is in use.
        if (height < kKept && kept_[height].frame == up) return kept_[height].point;
        Vec2 p = up->FromParentXY(InParentOf(*up, height + 1));
        if (height < kKept) kept_[height] = {up, p};
        return p;
    }

    struct Kept {
        const Transform* frame = nullptr;
        Vec2 point{};
    };
    Vec2 world_;
    Kept kept_[kKept];
};

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint, unsigned layerMask) const {
    Collider2D* best = nullptr;
    float bestZ = 0;
    ParentFrames frames(worldPoint);
    for (Collider2D* c : colliders_) {
        // The shift needs a layer from 0 to 31.
        if (!(layerMask & (1u << c->gameObject().layer))) continue;
        if (!c->Contains(frames.InFrameOf(c->transform()) - c->offset)) continue;
        float z = c->transform().position().z;
        // The <= lets the later enabled collider win a tie in z.
        if (!best || z <= bestZ) {
            best = c;
            bestZ = z;
        }
    }
    return best;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint, unsigned layerMask) const {
    std::vector<Collider2D*> out;
    for (Collider2D* c : colliders_)
        if ((layerMask & (1u << c->gameObject().layer)) && c->OverlapPoint(worldPoint))
            out.push_back(c);
    return out;
}

void Physics2D::Step(float dt) {
    // Copy: a body may be disabled while another is simulated.
    auto bodies = bodies_;
    for (Rigidbody2D* b : bodies)
        if (std::find(bodies_.begin(), bodies_.end(), b) != bodies_.end()) b->Simulate(dt);
}

}  // namespace engine
