#include "engine/camera.h"

#include <atomic>

#include "engine/world.h"

namespace engine {

namespace {

// Bumped whenever a camera joins or leaves any world's list, on any thread.
std::atomic<uint64_t> listEdits{1};

// The list that the last call on this thread found, so the common call does not look it up
// in the world's registries. It is kept only while the list holds a camera: the world then
// lives until that camera leaves, which bumps the count, so the list never dangles even if a
// later world takes the same address.
struct KeptList {
    const World* world = nullptr;
    const std::vector<Camera*>* list = nullptr;
    uint64_t edits = 0;
};
thread_local KeptList kept;

}  // namespace

// Cameras keep themselves in a per-world list: the main camera is asked for every frame.
void Camera::Awake() {
    world().Registry<Camera>().push_back(this);
    listEdits.fetch_add(1);
}
Camera::~Camera() {
    std::erase(world().Registry<Camera>(), this);
    listEdits.fetch_add(1);
}

Camera* Camera::main(const World& world) {
    const uint64_t edits = listEdits.load(std::memory_order_acquire);
    const std::vector<Camera*>* list = kept.list;
    if (kept.world != &world || kept.edits != edits) {
        list = &world.Registry<Camera>();
        kept = list->empty() ? KeptList{} : KeptList{&world, list, edits};
    }
    // Which camera is main is worked out on every call: whether it is enabled, active, being
    // destroyed or tagged can change without any notice to the camera.
    for (Camera* c : *list)
        if (c->isActiveAndEnabled() && !c->destroyPending() &&
            c->gameObject().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

float Camera::aspect() const {
    const World& w = world();
    return w.screenHeight() > 0 ? static_cast<float>(w.screenWidth()) / w.screenHeight() : 1.0f;
}

float Camera::unitsPerPixel() const {
    int h = world().screenHeight();
    return h > 0 ? 2 * orthographicSize / static_cast<float>(h) : 0.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const World& w = world();
    Vec3 c = transform().position();
    float u = unitsPerPixel();
    return {c.x + (screen.x - w.screenWidth() * 0.5f) * u,
            c.y + (w.screenHeight() * 0.5f - screen.y) * u, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 p) const {
    const World& w = world();
    Vec3 c = transform().position();
    float u = unitsPerPixel();
    if (u == 0) return {};
    return {w.screenWidth() * 0.5f + (p.x - c.x) / u, w.screenHeight() * 0.5f - (p.y - c.y) / u};
}

}  // namespace engine
