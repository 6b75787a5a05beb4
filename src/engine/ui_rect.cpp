#include "engine/ui_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/ui_layout.h"
#include "engine/world.h"

namespace engine {

namespace ui_detail {

UiFrame Resolve(const GameObject& object) {
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
        UiFrame f;
        Vec2 size = canvas->size();
        f.rect = {0, 0, size.x, size.y};
        f.scaleFactor = canvas->scaleFactor();
        f.screenHeight = static_cast<float>(object.world().screenHeight());
        return f;
    }
    const GameObject* parent = object.parent();
    if (!parent || !parent->parent()) {
        // Not under a canvas: the screen in pixels.
        UiFrame f;
        f.rect = {0, 0, static_cast<float>(object.world().screenWidth()),
                  static_cast<float>(object.world().screenHeight())};
        f.screenHeight = f.rect.y1;
        return f;
    }
    UiFrame p = Resolve(*parent);
    const Transform& tr = object.transform();
    Vec2 offset = tr.localPosition.xy();
    Vec2 scale{tr.localScale.x, tr.localScale.y};

    UiFrame f = p;
    Vec2 pivotPos;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        float pw = p.rect.x1 - p.rect.x0, ph = p.rect.y1 - p.rect.y0;
        float ax0 = p.rect.x0 + pw * rt->anchorMin.x, ax1 = p.rect.x0 + pw * rt->anchorMax.x;
        float ay0 = p.rect.y0 + ph * rt->anchorMin.y, ay1 = p.rect.y0 + ph * rt->anchorMax.y;
        float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
        pivotPos = {ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x + offset.x,
                    ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y + offset.y};
        f.rect = {pivotPos.x - w * rt->pivot.x, pivotPos.y - h * rt->pivot.y,
                  pivotPos.x + w * (1 - rt->pivot.x), pivotPos.y + h * (1 - rt->pivot.y)};
    } else {
        f.rect = {p.rect.x0 + offset.x, p.rect.y0 + offset.y, p.rect.x1 + offset.x,
                  p.rect.y1 + offset.y};
        pivotPos = {(f.rect.x0 + f.rect.x1) * 0.5f, (f.rect.y0 + f.rect.y1) * 0.5f};
    }
    // Own scale about the pivot: canvas = pk * (pivot + (q - pivot) * s) + pb.
    f.k = {p.k.x * scale.x, p.k.y * scale.y};
    f.b = {p.b.x + p.k.x * pivotPos.x * (1 - scale.x), p.b.y + p.k.y * pivotPos.y * (1 - scale.y)};
    return f;
}

Rect ToScreen(const UiFrame& f) {
    float x0 = f.k.x * f.rect.x0 + f.b.x, x1 = f.k.x * f.rect.x1 + f.b.x;
    float y0 = f.k.y * f.rect.y0 + f.b.y, y1 = f.k.y * f.rect.y1 + f.b.y;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    float s = f.scaleFactor;
    return {x0 * s, f.screenHeight - y1 * s, (x1 - x0) * s, (y1 - y0) * s};
}

}  // namespace ui_detail

using ui_detail::Resolve;
using ui_detail::ToScreen;

// --- RectTransform ---------------------------------------------------------------------

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Rect RectTransform::ScreenRect() const {
    return ToScreen(Resolve(gameObject()));
}

Vec2 RectTransform::size() const {
    ui_detail::UiFrame f = Resolve(gameObject());
    return {f.rect.x1 - f.rect.x0, f.rect.y1 - f.rect.y0};
}

Vec2 RectTransform::PixelsPerUnit() const {
    ui_detail::UiFrame f = Resolve(gameObject());
    return {std::abs(f.k.x) * f.scaleFactor, std::abs(f.k.y) * f.scaleFactor};
}

Rect ScreenRectOf(const GameObject& object) {
    return ToScreen(Resolve(object));
}

// --- Canvas ----------------------------------------------------------------------------

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor() : 1.0f;
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(world().screenWidth()) / s,
            static_cast<float>(world().screenHeight()) / s};
}

std::vector<Canvas*> Canvas::Collect(World& world) {
    std::vector<Canvas*> all = world.FindObjectsOfType<Canvas>();
    std::erase_if(all, [](const Canvas* c) { return !c->enabled(); });
    // Tree order is drawing order between equal sorting orders; keep it.
    std::stable_sort(all.begin(), all.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return all;
}

Canvas* Canvas::Of(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

// --- CanvasScaler ----------------------------------------------------------------------

float CanvasScaler::scaleFactor() const {
    return ScaleFactorFor(world().screenWidth(), world().screenHeight());
}

float CanvasScaler::ScaleFactorFor(int screenWidth, int screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    // A zero-sized window or reference would give a zero or infinite scale.
    if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1;
    float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

}  // namespace engine
