/*
 * Turns pointer and wheel input into camera moves over the map. Update handles a drag, the glide
 * after it and the wheel, and sends each move through SetPosition, which clamps it with
 * ApplyBounds. LateUpdate then clamps once more, which also covers GlideToTarget, as that writes
 * the transform directly. Input counts only while the map is active and InitScript::mapScrolling
 * is on, a flag that popups switch off and on.
 */
#include "profile/map_camera.h"

#include <algorithm>

#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"

namespace bloom {

namespace {
// The found-target button shows when the camera is this far from the marker's level.
constexpr float kTargetNear = 13;
}  // namespace

thread_local MapCamera* MapCamera::Instance = nullptr;

MapCamera::MapCamera() {
    Bind("FoundTargetButtonClick", [this] { FoundTargetButtonClick(); });
}

void MapCamera::Awake() {
    Instance = this;
    if (!Camera) Camera = GetComponent<engine::Camera>();
}

void MapCamera::OnDestroy() {
    // Cleared only if it still points here, so an old camera going away does not unregister a
    // newer one.
    if (Instance == this) Instance = nullptr;
}

bool MapCamera::MapShown() const {
    return LevelsMap::_instance && LevelsMap::_instance->gameObject().activeInHierarchy();
}

// Limits the centre so that the view's edges stay inside Bounds. With orthographicSize 5 and
// aspect 0.5 the view is 10 high and 5 wide, so the default bounds allow x from -5.5 to 5.5 and y
// from 5 to 95. Without a camera the point comes back unchanged.
engine::Vec2 MapCamera::ApplyBounds(engine::Vec2 p) const {
    if (!Camera) return p;
    const float h = 2 * Camera->orthographicSize;
    const float w = h * Camera->aspect();
    // The lower bound first, then the upper: a map narrower than the view keeps its right edge.
    p.x = std::max(p.x, Bounds.min.x + w / 2);
    p.x = std::min(p.x, Bounds.max.x - w / 2);
    p.y = std::max(p.y, Bounds.min.y + h / 2);
    p.y = std::min(p.y, Bounds.max.y - h / 2);
    return p;
}

void MapCamera::SetPosition(engine::Vec2 position) {
    const engine::Vec2 p = ApplyBounds(position);
    // The z coordinate is kept; the bounds apply to x and y alone.
    transform().SetPosition({p.x, p.y, transform().position().z});
}

void MapCamera::MoveCamera(engine::Vec2 prev, engine::Vec2 cur) {
    if (!Camera || engine::IsPointerOverUI(world())) return;
    const engine::Vec3 a = Camera->ScreenToWorldPoint(prev);
    const engine::Vec3 b = Camera->ScreenToWorldPoint(cur);
    const engine::Vec3 at = transform().position();
    // The camera goes against the pointer: a drag from world x 2 to world x 5 moves it by -3,
    // which carries the map along with the finger.
    SetPosition({at.x + a.x - b.x, at.y + a.y - b.y});
}

void MapCamera::Update() {
    if (!MapShown() || !InitScript::mapScrolling) return;
    engine::Input& input = world().input();
    const engine::Vec2 pos = input.mousePosition();
    // A press that begins over the UI leaves touched off, so holding and moving it afterwards does
    // not drag the map.
    if (input.GetMouseButtonDown() && !engine::IsPointerOverUI(world())) {
        touched = true;
        deltaV = {};
        _prevPosition = pos;
    } else if (touched && input.GetMouseButton()) {
        MoveCamera(_prevPosition, pos);
        // Screen y grows downwards; the glide works with y up.
        deltaV = {_prevPosition.x - pos.x, pos.y - _prevPosition.y};
        _prevPosition = pos;
    } else if (touched && !input.GetMouseButton()) {
        touched = false;
    }
    if (!touched) {
        const float dt = world().clock().unscaledDeltaTime;
        // The glide loses a share of its speed that grows with the frame time. At 0.02 seconds it
        // loses a fifth: a deltaV.x of 30 becomes 24 and moves the camera 0.8 world units.
        deltaV = deltaV - deltaV * (dt * 10);
        const engine::Vec3 at = transform().position();
        SetPosition({at.x + deltaV.x / 30, at.y + deltaV.y / 30});
    }
    if (const float wheel = input.mouseScrollDelta(); wheel != 0) {
        // Any remaining glide is dropped so that it does not add to the wheel's step.
        deltaV = {};
        const engine::Vec3 at = transform().position();
        SetPosition({at.x, at.y + wheel * wheelStep});
    }
}

void MapCamera::LateUpdate() {
    if (!MapShown()) return;
    const engine::Vec3 at = transform().position();
    SetPosition({at.x, at.y});
    if (foundTarget) {
        const float y = transform().position().y;
        const bool near = y > cameraOnTarget - kTargetNear && y < cameraOnTarget + kTargetNear;
        // The button must be shown exactly when the target is not near, so activeSelf equal to
        // near means it is in the wrong state. SetActive is called just for that change, not every
        // frame.
        if (foundTarget->activeSelf() == near) foundTarget->SetActive(!near);
    }
}

void MapCamera::FoundTargetButtonClick() {
    world().audio().PlayOneShot("click");
    // A second press restarts the glide; two routines running together would both write the
    // position.
    StopCoroutine("GlideToTarget");
    StartCoroutine(GlideToTarget(), "GlideToTarget");
}

// Moves y to cameraOnTarget in about one second of fixed steps, keeping the starting x and z. The
// clamp gives k = 1 on the last pass, so the routine itself finishes exactly on the target before
// the loop ends.
engine::Routine MapCamera::GlideToTarget() {
    const engine::Vec3 from = transform().position();
    const engine::Vec3 to{from.x, cameraOnTarget, from.z};
    float t = engine::Clock::fixedDeltaTime;
    while (true) {
        const float k = std::clamp(t, 0.0f, 1.0f);
        transform().SetPosition(from + (to - from) * k);
        if (t > 1) break;
        co_await engine::NextFixedStep();
        t += engine::Clock::fixedDeltaTime;
    }
}

// --- the level controller's calls into the map camera ---------------------------------

void LevelManager::SetMapScrolling(bool enable) {
    InitScript::mapScrolling = enable;
}

void LevelManager::MoveCameraX(float x) {
    engine::Vec3 p = transform().position();
    // A MapCamera on the same object keeps the move inside the map; without one, x is set as
    // given.
    if (MapCamera* map = GetComponent<MapCamera>()) {
        map->SetPosition({x, p.y});
        return;
    }
    p.x = x;
    transform().SetPosition(p);
}

}  // namespace bloom
