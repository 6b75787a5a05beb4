/*
 * Works out where UI objects land on the screen. A frame starts at an enabled canvas, or at the
 * plain screen, and InParent carries it down one object at a time, placing a rectangle inside the
 * parent's and folding the object's scale into a linear map; ToScreen then turns the result into
 * window pixels. Objects of a world-space canvas skip that chain and are projected from their
 * Transform through the main camera. A canvas takes its factor from its scaler, which remembers
 * its last answer, and canvases are found through a registry kept by the world.
 */
#include "engine/ui_rect.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/camera.h"
#include "engine/ui_layout.h"
#include "engine/world.h"

namespace engine {

namespace ui_detail {

namespace {

// The frame of an object that does not hang in its parent's: a canvas, or one outside any.
bool OwnFrame(const GameObject& object, UiFrame& f) {
    // An enabled canvas starts afresh even when nested in another: neither its parents' frame nor
    // its own transform enters the result.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
        f = UiFrame{};
        // The canvas's size is the screen over its factor (Canvas::size), asked for once.
        const float s = canvas->scaleFactor();
        const World& world = object.world();
        const float screenHeight = static_cast<float>(world.screenHeight());
        // On a 1080 x 1920 screen with a factor of 2 this is 540 x 960 units; ToScreen multiplies
        // by the factor again.
        f.rect = {0, 0, static_cast<float>(world.screenWidth()) / s, screenHeight / s};
        f.scaleFactor = s;
        f.screenHeight = screenHeight;
        return true;
    }
    const GameObject* parent = object.parent();
    // An object with no parent, or directly under a parentless root, gets the whole screen
    // whatever its RectTransform says. Getting past this test also guarantees Resolve a non-null
    // parent.
    if (!parent || !parent->parent()) {
        // Not under a canvas: the screen in pixels.
        f = UiFrame{};
        f.rect = {0, 0, static_cast<float>(object.world().screenWidth()),
                  static_cast<float>(object.world().screenHeight())};
        f.screenHeight = f.rect.y1;
        return true;
    }
    return false;
}

UiFrame InParent(const GameObject& object, const UiFrame& p);

}  // namespace

// Recurses upwards until OwnFrame answers, then applies InParent on the way back down, so the cost
// grows with depth in the tree.
UiFrame Resolve(const GameObject& object) {
    UiFrame own;
    if (OwnFrame(object, own)) return own;
    return InParent(object, Resolve(*object.parent()));
}

// OwnFrame is still asked first, because a nested canvas or an object just under the root must
// ignore parentFrame.
UiFrame ResolveUnder(const GameObject& object, const UiFrame& parentFrame) {
    UiFrame own;
    if (OwnFrame(object, own)) return own;
    return InParent(object, parentFrame);
}

namespace {

// Builds the rectangle in the parent's local units, before the object's own scale. That scale goes
// only into k and b, through which it reaches the children too.
UiFrame InParent(const GameObject& object, const UiFrame& p) {
    const Transform& tr = object.transform();
    Vec2 offset = tr.localPosition.xy();
    Vec2 scale{tr.localScale.x, tr.localScale.y};

    UiFrame f = p;
    Vec2 pivotPos;
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        float pw = p.rect.x1 - p.rect.x0, ph = p.rect.y1 - p.rect.y0;
        float ax0 = p.rect.x0 + pw * rt->anchorMin.x, ax1 = p.rect.x0 + pw * rt->anchorMax.x;
        float ay0 = p.rect.y0 + ph * rt->anchorMin.y, ay1 = p.rect.y0 + ph * rt->anchorMax.y;
        // The size is the anchors' span plus sizeDelta. For a parent 0..400 wide, anchors 0 and 1,
        // sizeDelta -20, pivot 0.5 and no offsets, w is 380, the pivot lands at 200 and the
        // rectangle runs from 10 to 390.
        float w = ax1 - ax0 + rt->sizeDelta.x, h = ay1 - ay0 + rt->sizeDelta.y;
        pivotPos = {ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x + offset.x,
                    ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y + offset.y};
        f.rect = {pivotPos.x - w * rt->pivot.x, pivotPos.y - h * rt->pivot.y,
                  pivotPos.x + w * (1 - rt->pivot.x), pivotPos.y + h * (1 - rt->pivot.y)};
    } else {
        // Without a RectTransform the parent's rectangle shifts as a whole, and its centre serves
        // as the pivot for scaling.
        f.rect = {p.rect.x0 + offset.x, p.rect.y0 + offset.y, p.rect.x1 + offset.x,
                  p.rect.y1 + offset.y};
        pivotPos = {(f.rect.x0 + f.rect.x1) * 0.5f, (f.rect.y0 + f.rect.y1) * 0.5f};
    }
    // Own scale about the pivot: canvas = pk * (pivot + (q - pivot) * s) + pb.
    f.k = {p.k.x * scale.x, p.k.y * scale.y};
    // The offset keeps the pivot in place. With parent k 1 and b 0, pivot 100 and scale 2, k is 2
    // and b is -100, so 100 maps to 100 and 110 to 120.
    f.b = {p.b.x + p.k.x * pivotPos.x * (1 - scale.x), p.b.y + p.k.y * pivotPos.y * (1 - scale.y)};
    return f;
}

}  // namespace

Rect ToScreen(const UiFrame& f) {
    float x0 = f.k.x * f.rect.x0 + f.b.x, x1 = f.k.x * f.rect.x1 + f.b.x;
    float y0 = f.k.y * f.rect.y0 + f.b.y, y1 = f.k.y * f.rect.y1 + f.b.y;
    // A negative scale or size swaps the corners; ordering them keeps width and height from going
    // negative.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    float s = f.scaleFactor;
    // The y axis flips here, so the upper edge y1 gives the top: screen height 1920, factor 2 and
    // y1 900 give y = 120.
    return {x0 * s, f.screenHeight - y1 * s, (x1 - x0) * s, (y1 - y0) * s};
}

}  // namespace ui_detail

using ui_detail::Resolve;
using ui_detail::ToScreen;

namespace {

bool InWorldSpace(const GameObject& object) {
    const Canvas* c = Canvas::Of(object);
    return c && c->renderMode == Canvas::RenderMode::WorldSpace;
}

// World units per window pixel through the main camera (1 without one).
float WorldUnitsPerPixel(const World& world) {
    const Camera* cam = Camera::main(world);
    // A camera that reports zero or less also falls back to 1, because the callers divide by this.
    float u = cam ? cam->unitsPerPixel() : 0;
    return u > 0 ? u : 1;
}

Rect WorldSpaceRect(const GameObject& object) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    Vec2 size = rt ? rt->sizeDelta : Vec2{};
    Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    Vec3 scale = object.transform().lossyScale();
    Vec3 p = object.transform().position();
    const World& world = object.world();
    float upp = WorldUnitsPerPixel(world);
    const Camera* cam = Camera::main(world);
    Vec2 c = cam ? cam->WorldToScreenPoint(p)
                 : Vec2{p.x, static_cast<float>(world.screenHeight()) - p.y};
    // Size 100 with scale 0.5 at 0.25 world units per pixel gives 200 pixels. The absolute value
    // keeps a mirrored object's size positive.
    float w = size.x * std::abs(scale.x) / upp, h = size.y * std::abs(scale.y) / upp;
    // pivot.y counts from the bottom while window y grows down, so the top edge lies h * (1 -
    // pivot.y) above the pivot.
    return {c.x - w * pivot.x, c.y - h * (1 - pivot.y), w, h};
}

}  // namespace

// --- RectTransform ---------------------------------------------------------------------

void RectTransform::Stretch() {
    // The pivot and the Transform stay as they are, so a localPosition or localScale still moves
    // the object off the parent's rectangle.
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Rect RectTransform::ScreenRect() const {
    return ScreenRectOf(gameObject());
}

Vec2 RectTransform::size() const {
    ui_detail::UiFrame f = Resolve(gameObject());
    // Scales live in k, not in rect, so neither the object's own scale nor its parents' shows in
    // this size.
    return {f.rect.x1 - f.rect.x0, f.rect.y1 - f.rect.y0};
}

Vec2 RectTransform::PixelsPerUnit() const {
    if (InWorldSpace(gameObject())) {
        Vec3 s = transform().lossyScale();
        float upp = WorldUnitsPerPixel(world());
        return {std::abs(s.x) / upp, std::abs(s.y) / upp};
    }
    ui_detail::UiFrame f = Resolve(gameObject());
    return {std::abs(f.k.x) * f.scaleFactor, std::abs(f.k.y) * f.scaleFactor};
}

Rect ScreenRectOf(const GameObject& object) {
    return InWorldSpace(object) ? WorldSpaceRect(object) : ToScreen(Resolve(object));
}

// --- Canvas ----------------------------------------------------------------------------

float Canvas::scaleFactor() const {
    // A disabled scaler counts as none, which leaves one canvas unit per pixel.
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->scaleFactor() : 1.0f;
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(world().screenWidth()) / s,
            static_cast<float>(world().screenHeight()) / s};
}

namespace {
// Position in the object tree as sibling indexes from the scene root: drawing order.
std::vector<int> TreeKey(const GameObject& object) {
    // Collected from the object upwards, then reversed so that comparison starts at the top; the
    // parentless root adds no index. Keys compare element by element, so {0}, {0, 2}, {1} puts a
    // parent before its child and both before the parent's next sibling.
    std::vector<int> key;
    for (const GameObject* o = &object; o && o->parent(); o = o->parent())
        key.push_back(o->transform().GetSiblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

// Canvases register themselves so finding them never walks the whole object tree.
void Canvas::Awake() {
    world().Registry<Canvas>().push_back(this);
}

// Unregistered on destruction rather than in OnDestroy: a component that never woke (an
// inactive object) is freed without OnDestroy.
Canvas::~Canvas() {
    // A canvas that never woke has no entry, and the erase then does nothing.
    std::erase(world().Registry<Canvas>(), this);
}

std::vector<Canvas*> Canvas::Collect(const World& world) {
    return Collect(world, [](const Canvas&) { return true; });
}

std::vector<Canvas*> Canvas::Collect(const World& world, bool (*keep)(const Canvas&)) {
    std::vector<std::pair<Canvas*, std::vector<int>>> found;
    for (Canvas* c : world.Registry<Canvas>())
        if (c->isActiveAndEnabled() && !c->destroyPending() && keep(*c))
            found.emplace_back(c, std::vector<int>{});
    // Keys are built only after filtering, since each one costs a walk up the parents.
    for (auto& [c, key] : found) key = TreeKey(c->gameObject());
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
        if (x.first->sortingOrder != y.first->sortingOrder)
            return x.first->sortingOrder < y.first->sortingOrder;
        return x.second < y.second;
    });
    std::vector<Canvas*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.first);
    return out;
}

Canvas* Canvas::Of(const GameObject& object) {
    return object.GetComponentInParent<Canvas>();
}

// --- CanvasScaler ----------------------------------------------------------------------

float CanvasScaler::scaleFactor() const {
    return ScaleFactorFor(world().screenWidth(), world().screenHeight());
}

// Gathers everything Compute depends on. A new setting read there must be added here too, or
// ScaleFactorFor would go on returning a stale factor after it changes.
CanvasScaler::Inputs CanvasScaler::InputsFor(int screenWidth, int screenHeight) const {
    Inputs in;
    in.screenWidth = screenWidth;
    in.screenHeight = screenHeight;
    in.mode = uiScaleMode;
    const float values[6] = {referenceResolution.x,
                             referenceResolution.y,
                             matchWidthOrHeight,
                             constantScaleFactor,
                             minAspect,
                             maxAspect};
    // Comparing bits lets a NaN setting match itself, which a float comparison would not; 0 and -0
    // differ, at the cost of one recompute.
    for (int i = 0; i < 6; ++i) in.bits[i] = std::bit_cast<std::uint32_t>(values[i]);
    return in;
}

float CanvasScaler::ScaleFactorFor(int screenWidth, int screenHeight) const {
    const Inputs in = InputsFor(screenWidth, screenHeight);
    // Only one answer is remembered, so alternating between two screen sizes recomputes each time.
    // hasLast_ keeps the initial 0 from being returned before the first Compute.
    if (!hasLast_ || !(in == lastInputs_)) {
        lastFactor_ = Compute(screenWidth, screenHeight);
        lastInputs_ = in;
        hasLast_ = true;
    }
    return lastFactor_;
}

float CanvasScaler::Compute(int screenWidth, int screenHeight) const {
    // Canvas sizes are divided by this factor, so a constant of zero or below is replaced by 1.
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    // A zero-sized window or reference would give a zero or infinite scale.
    if (screenWidth <= 0 || screenHeight <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1;
    float width = static_cast<float>(screenWidth), height = static_cast<float>(screenHeight);
    const float aspect = height / width;
    // Beyond a bounding shape, the factor of the screen of that shape with the same height
    // (or width): the canvas keeps that height (or width).
    if (minAspect > 0 && aspect < minAspect) {
        // A 1920 x 1080 screen has aspect 0.5625; with minAspect 1.5 its width is taken as 1080 /
        // 1.5 = 720.
        width = height / minAspect;
    } else if (maxAspect > 0 && aspect > maxAspect) {
        // A 1000 x 2500 screen has aspect 2.5; with maxAspect 2 its height is taken as 2000.
        height = width * maxAspect;
    }
    float logW = std::log2(width / referenceResolution.x);
    float logH = std::log2(height / referenceResolution.y);
    // In log space doubling and halving cancel out: factors 2 and 0.5 at a match of 0.5 give 1,
    // where a plain average would give 1.25.
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

}  // namespace engine
