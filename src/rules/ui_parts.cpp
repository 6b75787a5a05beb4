#include "rules/ui_parts.h"

#include <cstring>

#include "engine/ui_layout.h"

namespace bloom {

using engine::GameObject;
using engine::Vec2;
using engine::World;

void AutoHide::OnEnable() {
    StartCoroutine(HideLater(), "HideLater");
}

engine::Routine AutoHide::HideLater() {
    co_await engine::Seconds(after);
    gameObject().SetActive(false);
}

inline bool RectInputs::Same(const GameObject& object, const Level& level) const {
    const auto& components = object.components();
    return level.object == &object && level.parent == object.parent() &&
           components.size() == level.parts &&
           (level.parts == 0 || level.last.get() == components.back().get());
}

bool RectInputs::Changed(const GameObject& object) {
    bool same = !levels_.empty(), sameWay = same;
    size_t depth = 0;
    for (const GameObject* o = &object;; o = o->parent(), ++depth) {
        // The parts of each object on the way are looked up again only when its list of
        // parts is not the one seen last.
        if (sameWay && (depth >= levels_.size() || !Same(*o, levels_[depth]))) sameWay = false;
        if (!sameWay) {
            same = false;
            levels_.resize(depth);
            Level& level = levels_.emplace_back();
            level.object = o;
            level.parent = o->parent();
            level.parts = o->components().size();
            level.last = level.parts ? o->components().back().get() : nullptr;
            level.canvas = o->GetComponent<engine::Canvas>();
            level.scaler = level.canvas ? o->GetComponent<engine::CanvasScaler>() : nullptr;
            level.rect = o->GetComponent<engine::RectTransform>();
        }
        Level& level = levels_[depth];
        const engine::World& world = o->world();
        Reading now{};
        const engine::Canvas* canvas = level.canvas;
        const bool end = (canvas && canvas->enabled()) || !o->parent() || !o->parent()->parent();
        if (canvas && canvas->enabled()) {
            // What the canvas's factor is worked out from, and the screen.
            const engine::CanvasScaler* scaler = level.scaler;
            now.v[0] = 1;
            now.v[1] = static_cast<float>(world.screenWidth());
            now.v[2] = static_cast<float>(world.screenHeight());
            if (scaler && scaler->enabled()) {
                now.v[3] = 1;
                now.v[4] = static_cast<float>(scaler->uiScaleMode);
                now.v[5] = scaler->referenceResolution.x;
                now.v[6] = scaler->referenceResolution.y;
                now.v[7] = scaler->matchWidthOrHeight;
                now.v[8] = scaler->constantScaleFactor;
                now.v[9] = scaler->minAspect;
                now.v[10] = scaler->maxAspect;
            }
        } else if (end) {
            now.v[0] = 2;
            now.v[1] = static_cast<float>(world.screenWidth());
            now.v[2] = static_cast<float>(world.screenHeight());
        } else {
            const engine::Vec3& at = o->transform().localPosition;
            now.v[0] = 3;
            now.v[1] = at.x;
            now.v[2] = at.y;
            if (const engine::RectTransform* r = level.rect) {
                now.v[0] = 4;
                now.v[3] = r->anchorMin.x, now.v[4] = r->anchorMin.y;
                now.v[5] = r->anchorMax.x, now.v[6] = r->anchorMax.y;
                now.v[7] = r->pivot.x, now.v[8] = r->pivot.y;
                now.v[9] = r->sizeDelta.x, now.v[10] = r->sizeDelta.y;
                // The offset moves the rectangle, and its size by rounding.
                now.v[11] = r->anchoredPosition.x, now.v[12] = r->anchoredPosition.y;
            }
        }
        // Compared to the bit: a value that only rounds the same still counts as a change.
        if (std::memcmp(&now, &level.seen, sizeof now) != 0) {
            level.seen = now;
            same = false;
        }
        if (end) break;
    }
    if (levels_.size() > depth + 1) {  // the way up got shorter: a canvas was switched on
        same = false;
        levels_.resize(depth + 1);
    }
    return !same;
}

void FitInParent::LateUpdate() {
    if (inputs_.Changed(gameObject())) {
        auto* own = GetComponent<engine::RectTransform>();
        engine::GameObject* parent = gameObject().parent();
        auto* room = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
        fits_ = own && room;
        if (!fits_) return;
        // The parent's frame once, for both sizes (one walk up to the canvas, not two).
        const engine::ui_detail::UiFrame roomFrame = engine::ui_detail::Resolve(*parent);
        const engine::ui_detail::UiFrame ownFrame =
            engine::ui_detail::ResolveUnder(gameObject(), roomFrame);
        const Vec2 need{ownFrame.rect.x1 - ownFrame.rect.x0, ownFrame.rect.y1 - ownFrame.rect.y0};
        const Vec2 have{roomFrame.rect.x1 - roomFrame.rect.x0,
                        roomFrame.rect.y1 - roomFrame.rect.y0};
        k_ = 1;
        if (need.x > have.x && need.x > 0) k_ = have.x / need.x;
        if (need.y * k_ > have.y && need.y > 0) k_ = have.y / need.y;
    }
    // Set every frame all the same: something else may have scaled the object meanwhile.
    if (fits_) transform().localScale = {k_, k_, 1};
}

engine::RectTransform& AddRect(GameObject& obj, Vec2 size, Vec2 at) {
    auto& r = obj.AddComponent<engine::RectTransform>();
    r.sizeDelta = size;
    r.anchoredPosition = at;
    return r;
}

void Pin(engine::RectTransform& r, Vec2 anchor) {
    r.anchorMin = r.anchorMax = r.pivot = anchor;
}

namespace {

// One axis of a frame slice: 0 the near edge, 1 the stretch between, 2 the far edge.
void SliceAxis(int part, float border, float& aMin, float& aMax, float& pivot, float& size,
               float& imgMin, float& imgMax, float& imgPivot, float& imgSize) {
    // The picture's frame is 64 of its 512 pixels on every side.
    constexpr float kShare = 64.0f / 512.0f;
    constexpr float kOver = kShare / (1 - 2 * kShare);  // frame width over the inner width
    if (part == 1) {
        aMin = 0, aMax = 1, pivot = 0.5f, size = -2 * border;
        imgMin = -kOver, imgMax = 1 + kOver, imgPivot = 0.5f, imgSize = 0;
        return;
    }
    const float edge = part == 0 ? 0.0f : 1.0f;
    aMin = aMax = pivot = edge, size = border;
    imgMin = imgMax = imgPivot = edge, imgSize = border / kShare;
}

}  // namespace

GameObject& MakeImage(World& w, GameObject& parent, const char* name, const char* sprite, Vec2 size,
                      Vec2 at, bool keepAspect) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    auto& image = obj.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.raycastTarget = false;
    image.preserveAspect = keepAspect;
    return obj;
}

GameObject& AddPanelFrame(World& w, GameObject& parent, float border) {
    // Nine clipped copies of the picture, each showing one part of it: the corners at their
    // size, the edges stretched along themselves only.
    GameObject& frame = w.CreateObject("Frame", &parent);
    frame.AddComponent<engine::RectTransform>().Stretch();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            GameObject& cell = w.CreateObject("Slice", &frame);
            auto& clip = cell.AddComponent<engine::RectTransform>();
            cell.AddComponent<engine::RectMask2D>();
            GameObject& picture = w.CreateObject("Picture", &cell);
            auto& pic = picture.AddComponent<engine::RectTransform>();
            SliceAxis(col, border, clip.anchorMin.x, clip.anchorMax.x, clip.pivot.x,
                      clip.sizeDelta.x, pic.anchorMin.x, pic.anchorMax.x, pic.pivot.x,
                      pic.sizeDelta.x);
            SliceAxis(2 - row, border, clip.anchorMin.y, clip.anchorMax.y, clip.pivot.y,
                      clip.sizeDelta.y, pic.anchorMin.y, pic.anchorMax.y, pic.pivot.y,
                      pic.sizeDelta.y);
            auto& image = picture.AddComponent<engine::Image>();
            image.sprite = "panel";
            image.raycastTarget = false;
        }
    }
    return frame;
}

}  // namespace bloom
