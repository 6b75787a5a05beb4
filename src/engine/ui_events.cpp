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

Graphic* EventSystem::Raycast(Vec2 p) const {
    std::vector<Canvas*> canvases = Canvas::Collect(world());
    std::vector<Graphic*> graphics;
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
        if (!raycaster || !raycaster->enabled()) continue;
        graphics.clear();
        canvas->gameObject().GetComponentsInChildren<Graphic>(graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* graphic = *g;
            if (!graphic->raycastTarget || !graphic->enabled()) continue;
            if (graphic->canvas() != canvas) continue;  // a nested canvas hit-tests itself
            if (!graphic->ScreenRect().Contains(p)) continue;
            if (!Reachable(*graphic, p, canvas->gameObject())) continue;
            return graphic;
        }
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
