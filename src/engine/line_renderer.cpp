/*
 * Bounds-checked access to a line's points, plus width and colour blended by a fraction clamped to
 * 0..1.
 */
#include "engine/line_renderer.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list.
    positions.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

// An index out of range counts as the origin, which in local mode comes out at the object's own
// position.
Vec3 LineRenderer::WorldPosition(int index) const {
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

float LineRenderer::WidthAt(float t) const {
    return Lerp(startWidth, endWidth, Clamp01(t));
}

Color LineRenderer::ColorAt(float t) const {
    return Lerp(startColor, endColor, Clamp01(t));
}

}  // namespace engine
