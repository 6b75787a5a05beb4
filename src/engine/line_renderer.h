#pragma once
// A polyline drawn in the world, its width and colour blended from start to end.

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class LineRenderer final : public Component {
  public:
    std::vector<Vec3> positions;  // world points unless useWorldSpace is false
    bool useWorldSpace = true;    // false: points are local to the object's transform
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();
    int sortingLayer = 0;
    int sortingOrder = 0;
    std::string sprite;  // texture stretched along the line; empty draws plain colour

    int positionCount() const { return static_cast<int>(positions.size()); }
    /// Resizes the point list (new points at the origin).
    void SetPositionCount(int count);
    /// Sets point `index`; an index out of range is ignored.
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    /// Point `index` in world space.
    Vec3 WorldPosition(int index) const;
    /// Width and colour a fraction `t` (0..1) along the line.
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
};

}  // namespace engine
