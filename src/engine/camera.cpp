#include "engine/camera.h"

#include "engine/world.h"

namespace engine {

// Cameras keep themselves in a per-world list: the main camera is asked for every frame.
void Camera::Awake() {
    world().Registry<Camera>().push_back(this);
}
Camera::~Camera() {
    std::erase(world().Registry<Camera>(), this);
}

Camera* Camera::main(const World& world) {
    for (Camera* c : world.Registry<Camera>())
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
