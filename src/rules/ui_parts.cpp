#include "rules/ui_parts.h"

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

void FitInParent::LateUpdate() {
    auto* own = GetComponent<engine::RectTransform>();
    engine::GameObject* parent = gameObject().parent();
    auto* room = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    if (!own || !room) return;
    // The parent's frame once, for both sizes (one walk up to the canvas a frame, not two).
    const engine::ui_detail::UiFrame roomFrame = engine::ui_detail::Resolve(*parent);
    const engine::ui_detail::UiFrame ownFrame =
        engine::ui_detail::ResolveUnder(gameObject(), roomFrame);
    const Vec2 need{ownFrame.rect.x1 - ownFrame.rect.x0, ownFrame.rect.y1 - ownFrame.rect.y0};
    const Vec2 have{roomFrame.rect.x1 - roomFrame.rect.x0, roomFrame.rect.y1 - roomFrame.rect.y0};
    float k = 1;
    if (need.x > have.x && need.x > 0) k = have.x / need.x;
    if (need.y * k > have.y && need.y > 0) k = have.y / need.y;
    transform().localScale = {k, k, 1};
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
