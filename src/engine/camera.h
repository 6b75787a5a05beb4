#pragma once
// Orthographic camera: `orthographicSize` is half the visible height in world units.
// Screen points are window pixels with the origin at the top-left corner.

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Camera final : public Component {
  public:
    float orthographicSize = 5;
    Color backgroundColor{0.53f, 0.78f, 0.55f, 1};
    int depth = 0;

    /// The first active camera whose object is tagged "MainCamera".
    static Camera* main(const World& world);

    float aspect() const;  // width / height of the screen
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    /// World units per screen pixel.
    float unitsPerPixel() const;

    ~Camera() override;

  protected:
    void Awake() override;
};

}  // namespace engine
