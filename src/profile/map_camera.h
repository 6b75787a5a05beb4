#pragma once
// The camera over the map: dragged by the pointer, gliding on after a drag, scrolled by
// the mouse wheel, always kept inside the map's bounds. It hides the found-target button
// while the marker's level is in view and glides back to it when that button is pressed.

#include "engine/engine.h"

namespace bloom {

/// A world rectangle by its corners.
struct MapBounds {
    engine::Vec2 min{-8, 0};
    engine::Vec2 max{8, 100};
};

class MapCamera : public engine::Component {
  public:
    MapCamera();

    static thread_local MapCamera* Instance;

    engine::Vec2 _prevPosition{};
    engine::Ref<engine::Camera> Camera;
    MapBounds Bounds;
    /// The last drag step in screen units, y up.
    engine::Vec2 deltaV{};
    bool touched = false;
    /// World y of the marker's level.
    float cameraOnTarget = 0;
    /// The "back to my level" button, hidden while the marker's level is near.
    engine::Ref<engine::GameObject> foundTarget;
    /// World units one wheel step scrolls.
    float wheelStep = 2.5f;

    void SetPosition(engine::Vec2 position);
    engine::Vec2 ApplyBounds(engine::Vec2 position) const;
    /// Screen points: the camera moves so that the world under `prev` comes under `cur`.
    void MoveCamera(engine::Vec2 prevPosition, engine::Vec2 curPosition);
    void FoundTargetButtonClick();

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

  private:
    bool MapShown() const;
    engine::Routine GlideToTarget();
};

}  // namespace bloom
