/*
 * Screen-space UI is converted through the main camera from its rectangle's centre; world-space
 * canvases, objects without a canvas and calls without a main camera use the transform's position.
 */
#include "rules/screen_points.h"

#include "engine/ui.h"

namespace bloom {

engine::Vec3 WorldPointOf(const engine::GameObject& object) {
    const engine::Canvas* canvas = engine::Canvas::Of(object);
    const engine::Camera* camera = engine::Camera::main(object.world());
    if (!canvas || canvas->renderMode == engine::Canvas::RenderMode::WorldSpace || !camera)
        return object.transform().position();
    return camera->ScreenToWorldPoint(engine::ScreenRectOf(object).center());
}

}  // namespace bloom
