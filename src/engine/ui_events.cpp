#include "engine/ui_events.h"

#include <algorithm>

#include "engine/ui_rect.h"
#include "engine/ui_widgets.h"
#include "engine/world.h"

namespace engine {

namespace {

// Whether a point on a graphic may hit it: masks clip and groups may let the pointer through.
bool Reachable(const Graphic& g, Vec2 p, const GameObject& canvasObject) {
    for (const GameObject* o = g.gameObject().parent(); o; o = o->parent()) {
        if (auto* group = o->GetComponent<CanvasGroup>();
            group && group->enabled() && !group->blocksRaycasts)
            return false;
        if (auto* mask = o->GetComponent<RectMask2D>();
            mask && mask->enabled() && !ScreenRectOf(*o).Contains(p))
            return false;
        if (o == &canvasObject) break;
    }
    auto* own = g.GetComponent<CanvasGroup>();
    return !(own && own->enabled() && !own->blocksRaycasts);
}

template <class T>
T* NearestUp(GameObject* from) {
    return from ? from->GetComponentInParent<T>() : nullptr;
}

}  // namespace

EventSystem* EventSystem::current(const World& world) {
    for (EventSystem* s : world.Registry<EventSystem>())
        if (!s->destroyPending()) return s;
    return nullptr;
}

void EventSystem::Awake() {
    world().Registry<EventSystem>().push_back(this);
}

// Unregistered on destruction rather than in OnDestroy: a component that never woke (an
// inactive object) is freed without OnDestroy.
EventSystem::~EventSystem() {
    std::erase(world().Registry<EventSystem>(), this);
}

void EventSystem::Update() {
    Process();
}

namespace {

bool TakesThePointer(const Canvas& canvas) {
    auto* raycaster = canvas.GetComponent<GraphicRaycaster>();
    return raycaster && raycaster->enabled();
}

// The topmost graphic of `canvas` at `p` under `o`: the last of the canvas's graphics
// (GetComponentsInChildren order) that takes the point, read from the end without listing
// them. A subtree under a canvas of its own is passed over: its graphics hit-test with that
// canvas.
Graphic* TopHit(const GameObject& o, Vec2 p, const Canvas& canvas) {
    if (!o.activeInHierarchy()) return nullptr;
    if (&o != &canvas.gameObject() && o.GetComponent<Canvas>()) return nullptr;
    const auto& children = o.children();
    for (auto c = children.rbegin(); c != children.rend(); ++c)
        if (Graphic* g = TopHit(**c, p, canvas)) return g;
    const auto& list = o.components();
    for (auto c = list.rbegin(); c != list.rend(); ++c) {
        Graphic* graphic = ComponentAs<Graphic>(c->get());
        if (!graphic || !graphic->raycastTarget || !graphic->enabled()) continue;
        if (!graphic->ScreenRect().Contains(p)) continue;
        if (!Reachable(*graphic, p, canvas.gameObject())) continue;
        return graphic;
    }
    return nullptr;
}

}  // namespace

Graphic* EventSystem::Raycast(Vec2 p) const {
    const std::vector<Canvas*> canvases = Canvas::Collect(world(), TakesThePointer);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas& canvas = **it;
        // The graphics of an object with two canvases belong to its first.
        if (canvas.gameObject().GetComponent<Canvas>() != &canvas) continue;
        if (Graphic* g = TopHit(canvas.gameObject(), p, canvas)) return g;
    }
    return nullptr;
}

Graphic* EventSystem::hovered() {
    Process();
    if (hoverFrame_ != world().clock().frameCount) {
        hoverFrame_ = world().clock().frameCount;
        hovered_ = Raycast(world().input().mousePosition());
    }
    return hovered_.get();
}

bool EventSystem::IsPointerOverUI() {
    return hovered() != nullptr;
}

void EventSystem::Process() {
    const uint64_t frame = world().clock().frameCount;
    if (processedFrame_ == frame) return;
    processedFrame_ = frame;
    const Input& in = world().input();
    if (!in.GetMouseButtonDown() && !in.GetMouseButton() && !in.GetMouseButtonUp()) return;
    Vec2 p = in.mousePosition();

    if (in.GetMouseButtonDown()) {
        Graphic* g = hovered();
        GameObject* hit = g ? &g->gameObject() : nullptr;
        downPos_ = p;
        dragging_ = false;
        pressedButton_ = NearestUp<Button>(hit);
        pressedToggle_ = NearestUp<Toggle>(hit);
        pressedScroll_ = NearestUp<ScrollRect>(hit);
        // The nearer of a button and a toggle above the hit takes the click.
        if (pressedButton_ && pressedToggle_) {
            bool toggleNearer = false;
            for (GameObject* o = hit; o; o = o->parent()) {
                if (o == &pressedButton_->gameObject()) break;
                if (o == &pressedToggle_->gameObject()) {
                    toggleNearer = true;
                    break;
                }
            }
            if (toggleNearer)
                pressedButton_.reset();
            else
                pressedToggle_.reset();
        }
    }

    if (pressedScroll_ && !dragging_ && Distance(p, downPos_) > dragThreshold) {
        dragging_ = true;
        pressedButton_.reset();  // a drag is not a click
        pressedToggle_.reset();
        pressedScroll_->BeginDrag(downPos_);
    }
    if (dragging_ && pressedScroll_) pressedScroll_->Drag(p);

    if (in.GetMouseButtonUp()) {
        if (dragging_ && pressedScroll_) {
            pressedScroll_->EndDrag();
        } else if (pressedButton_ || pressedToggle_) {
            Graphic* g = hovered();
            GameObject* hit = g ? &g->gameObject() : nullptr;
            if (pressedButton_ && NearestUp<Button>(hit) == pressedButton_.get())
                pressedButton_->Press();
            else if (pressedToggle_ && NearestUp<Toggle>(hit) == pressedToggle_.get())
                pressedToggle_->Press();
        }
        pressedButton_.reset();
        pressedToggle_.reset();
        pressedScroll_.reset();
        dragging_ = false;
    }
}

bool IsPointerOverUI(World& world) {
    EventSystem* s = EventSystem::current(world);
    return s && s->IsPointerOverUI();
}

}  // namespace engine
