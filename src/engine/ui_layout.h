#pragma once
// Internal to the UI code: how an object's rectangle is resolved up to its canvas.

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui_rect.h"

namespace engine::ui_detail {

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas units, y up
};

/// An object's own rectangle in its local units and the map from those to canvas units
/// (canvas = k * local + b), with the pixels per canvas unit.
struct UiFrame {
    Box rect;
    Vec2 k{1, 1};
    Vec2 b{0, 0};
    float scaleFactor = 1;
    float screenHeight = 0;
};

UiFrame Resolve(const GameObject& object);
/// Resolve(object) for one whose parent's frame is already known (`parentFrame` is
/// Resolve(*object.parent())): the same numbers without walking the parents again.
UiFrame ResolveUnder(const GameObject& object, const UiFrame& parentFrame);
Rect ToScreen(const UiFrame& frame);

}  // namespace engine::ui_detail
