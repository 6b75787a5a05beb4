/*
 * Runs the behaviour behind the UI widgets: image fills, text cuts, presses, exclusive toggles,
 * dragged scroll views and typed text. A press first checks the widget's state and the
 * CanvasGroups above it, then calls a copy of the listener list and last sends an optional named
 * message. A toggle turned on has its group switch the others off before its own listeners run. A
 * scroll view converts pointer pixels into content units, keeps the content within its range, and
 * hands the drag's smoothed speed to LateUpdate for coasting. Text is counted and cut by UTF-8
 * code point.
 */
#include "engine/ui_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/ui_layout.h"
#include "engine/world.h"

namespace engine {

namespace {

// One enabled, non-interactable group on the object or anywhere above it is enough to lock; a
// group nearer the object cannot unlock it again.
bool LockedByGroup(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return true;
    return false;
}

// UTF-8 bytes of the form 10xxxxxx continue a character, so counting the other bytes counts code
// points.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// --- Graphic ---------------------------------------------------------------------------

Color Graphic::EffectiveColor() const {
    // Groups multiply, starting with one on the object itself: alpha 0.8 under two groups at 0.5
    // ends at 0.2. Clamping each group's alpha keeps it from raising the result.
    Color c = color;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) c.a *= Clamp01(g->alpha);
    return c;
}

// --- Image -----------------------------------------------------------------------------

Rect Image::FilledRect() const {
    Rect r = ScreenRect();
    if (type != Type::Filled) return r;
    float f = fillAmount;
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        // Filling from the right moves the left edge: x 100, width 200 and a fill of 0.25 give w =
        // 50 and x = 250.
        if (fillOrigin == 1) r.x += r.width - w;
        r.width = w;
    } else if (fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        if (fillOrigin != 1) r.y += r.height - h;  // from the bottom (screen y grows down)
        r.height = h;
    }
    return r;
}

// --- Text ------------------------------------------------------------------------------

int Text::characterCount() const {
    int n = 0;
    for (char c : text) n += IsContinuationByte(c) ? 0 : 1;
    return n;
}

std::string Text::VisibleText() const {
    if (maxVisibleCharacters < 0) return text;
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // Cuts at the first byte of the character after the last visible one, so no character is
        // split. For "aéb" with a limit of 2, the third lead byte is at index 3 and three bytes
        // are kept; a limit of 0 gives an empty string.
        if (seen == maxVisibleCharacters) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// --- Button ----------------------------------------------------------------------------

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && !LockedByGroup(gameObject());
}

// True means the press was accepted, even when there is no listener and no operation to run.
bool Button::Press() {
    if (!IsInteractable()) return false;
    // Listeners may add or remove listeners, or destroy the button's object.
    auto listeners = onClick;
    for (auto& l : listeners)
        if (l) l();
    if (!onClickOperation.empty()) {
        GameObject* target = onClickTarget ? onClickTarget.get() : &gameObject();
        if (target) target->SendMessage(onClickOperation, onClickArgs);
    }
    return true;
}

// --- Toggle ----------------------------------------------------------------------------

std::vector<Toggle*> ToggleGroup::Toggles() const {
    // Hands out a separate list with empty references skipped. SetAllTogglesOff and NotifyOn loop
    // over it because SetIsOn runs listeners, which may change toggles_ through SetGroup.
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t) out.push_back(t.get());
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (auto& t : toggles_)
        if (t && t->isOn()) return true;
    return false;
}

void ToggleGroup::SetAllTogglesOff() {
    // allowSwitchOff is not consulted here; it only limits Toggle::Press. Each toggle that was on
    // notifies its listeners.
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

void ToggleGroup::NotifyOn(Toggle& on) {
    // Switching a toggle off never calls back into the group, so this does not recurse. The
    // others' listeners hear of the change before those of the newly chosen toggle.
    for (Toggle* t : Toggles())
        if (t != &on) t->SetIsOn(false);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    // The group is bypassed as well as the listeners, so the other toggles keep their state.
    isOn_ = on;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Returning early on an unchanged value also ends loops in which listeners set the same value
    // back; isOn_ is updated before any of them runs.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    if (on && group_) group_->NotifyOn(*this);
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        if (l) l(on);
    if (!onValueChangedOperation.empty()) {
        GameObject* target = onValueChangedTarget ? onValueChangedTarget.get() : &gameObject();
        if (target) target->SendMessage(onValueChangedOperation, {on ? "1" : "0"});
    }
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaving the old group first means that setting the same group again does not list the toggle
    // twice.
    if (group_) std::erase_if(group_->toggles_, [&](const Ref<Toggle>& t) { return t == this; });
    group_ = g;
    if (g) {
        g->toggles_.emplace_back(this);
        // A toggle that joins while on wins, and the members already on are switched off.
        if (isOn_) g->NotifyOn(*this);
    }
}

bool Toggle::IsInteractable() const {
    return interactable && isActiveAndEnabled() && !LockedByGroup(gameObject());
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    // The click counts as handled although nothing changes: in such a group, a press on another
    // toggle is what turns this one off.
    if (isOn_ && group_ && !group_->allowSwitchOff) return true;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::ShowGraphic() {
    if (graphic && graphic->activeSelf() != isOn_) graphic->SetActive(isOn_);
}

void Toggle::OnDestroy() {
    // Takes the toggle out of its group's list before it goes away.
    SetGroup(nullptr);
}

// --- ScrollRect ------------------------------------------------------------------------

namespace {
constexpr float kDragSmoothing = 0.25f;  // share of a frame's speed taken into the drag speed

inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

// Pixels per anchored unit of the content (its parent's local units).
Vec2 ContentPixelsPerUnit(const RectTransform& content) {
    // anchoredPosition is measured in the parent's units, so the parent's frame is used and the
    // content's own scale stays out.
    const GameObject* parent = content.gameObject().parent();
    if (!parent) return {1, 1};
    ui_detail::UiFrame f = ui_detail::Resolve(*parent);
    Vec2 ppu{std::abs(f.k.x) * f.scaleFactor, std::abs(f.k.y) * f.scaleFactor};
    // An axis scaled to zero counts as 1, because callers divide by the result.
    return {ppu.x > 0 ? ppu.x : 1, ppu.y > 0 ? ppu.y : 1};
}
}  // namespace

void ScrollRect::Bounds(Vec2& minPos, Vec2& maxPos) const {
    // In pixels: the content's left edge may go from (view right - content width) up to the
    // view's left edge; smaller content stays pinned to the top-left.
    Rect v = ScreenRectOf(gameObject());
    Rect c = content->ScreenRect();
    Vec2 ppu = ContentPixelsPerUnit(*content);
    Vec2 a = content->anchoredPosition;
    float dxMax = v.x - c.x;
    float dxMin = c.width > v.width ? v.x + v.width - (c.x + c.width) : dxMax;
    // Screen y grows down while anchored y grows up.
    float dyTop = v.y - c.y;  // screen move that puts the content's top on the view's top
    float dyBottom = c.height > v.height ? v.y + v.height - (c.y + c.height) : dyTop;
    minPos = {a.x + dxMin / ppu.x, a.y - dyTop / ppu.y};
    maxPos = {a.x + dxMax / ppu.x, a.y - dyBottom / ppu.y};
}

void ScrollRect::Clamp() {
    if (!content) return;
    Vec2 lo, hi;
    Bounds(lo, hi);
    Vec2& a = content->anchoredPosition;
    float x = engine::Clamp(a.x, lo.x, hi.x), y = engine::Clamp(a.y, lo.y, hi.y);
    // Stops only the axis that hit its edge, so coasting continues along the other.
    if (x != a.x) velocity.x = 0;
    if (y != a.y) velocity.y = 0;
    a = {x, y};
}

Vec2 ScrollRect::normalizedPosition() const {
    if (!content) return {0, 0};
    Vec2 lo, hi;
    Bounds(lo, hi);
    Vec2 a = content->anchoredPosition;
    // x: lo shows the right end (1), hi the left (0); y: lo shows the top (1), hi the bottom.
    float nx = hi.x > lo.x ? (hi.x - a.x) / (hi.x - lo.x) : 0;
    // With no room to scroll, y reads 1 and x reads 0, matching content pinned to the top-left.
    // With lo 0, hi 100 and a.y 25, y is 0.75.
    float ny = hi.y > lo.y ? (hi.y - a.y) / (hi.y - lo.y) : 1;
    return {Clamp01(nx), Clamp01(ny)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    if (!content) return;
    Vec2 lo, hi;
    Bounds(lo, hi);
    // The inverse of normalizedPosition, hence the lerp from hi to lo: 0.75 between 100 and 0
    // gives 25.
    content->anchoredPosition = {Lerp(hi.x, lo.x, Clamp01(p.x)), Lerp(hi.y, lo.y, Clamp01(p.y))};
    velocity = {};
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    // The other axis is read and written back, and the velocity of both axes is cleared.
    SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::BeginDrag(Vec2 pointer) {
    dragging_ = true;
    lastPointer_ = pointer;
    // Grabbing content that is still coasting stops it, and no speed is carried over from an
    // earlier drag.
    velocity = {};
    dragVelocity_ = {};
}

void ScrollRect::Drag(Vec2 pointer) {
    if (!dragging_ || !content) return;
    Vec2 d = (pointer - lastPointer_) * scrollSensitivity;
    // Advances even when the content is held at an edge, so reversing the pointer moves it at
    // once.
    lastPointer_ = pointer;
    Vec2 ppu = ContentPixelsPerUnit(*content);
    Vec2 move{horizontal ? d.x / ppu.x : 0, vertical ? -d.y / ppu.y : 0};
    Vec2 before = content->anchoredPosition;
    content->anchoredPosition += move;
    Clamp();
    // Measured after clamping, so pushing against an edge builds up no speed.
    Vec2 moved = content->anchoredPosition - before;
    float dt = world().clock().unscaledDeltaTime;
    if (dt <= 0) return;
    // Smoothed, so one still frame before release does not kill a flick, while holding
    // still for a while does.
    uint64_t frame = world().clock().frameCount;
    Vec2 now = moved / dt;
    // Several moves within one frame add up as one would: from rest, speeds of 400 and 200 give
    // 100, then 150, which is a quarter of 600. The old speed fades only once per frame, and only
    // when Drag is called.
    if (frame == lastDragFrame_) {
        dragVelocity_ += now * kDragSmoothing;
    } else {
        dragVelocity_ = Lerp(dragVelocity_, now, kDragSmoothing);
    }
    lastDragFrame_ = frame;
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    velocity = inertia ? dragVelocity_ : Vec2{};
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = world().clock().unscaledDeltaTime;
    if (!dragging_ && inertia && (velocity.x != 0 || velocity.y != 0) && dt > 0) {
        content->anchoredPosition += velocity * dt;
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed
        // of 100 drops to 13.5 after one second, however many steps that takes.
        velocity = velocity * std::pow(Clamp01(decelerationRate), dt);
        // The decay alone would only approach zero, so speeds under one unit per second are cut
        // off.
        if (velocity.Length() < 1) velocity = {};
    } else if (!inertia) {
        velocity = {};
    }
    // Runs during a drag and at rest too, so a change in the size of the content or viewport is
    // corrected.
    Clamp();
}

}  // namespace engine

namespace engine {

namespace {
bool ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
int CodePoints(const std::string& s) {
    int n = 0;
    for (char c : s) n += ContinuationByte(c) ? 0 : 1;
    return n;
}
}  // namespace

void InputField::SetText(const std::string& value) {
    // text is emptied before value is read, so value has to be another string; Update passes its
    // own copy.
    text.clear();
    int count = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only lead bytes count, so the cut falls between characters: with a limit of 2, "aéb"
        // keeps both bytes of é and stops at b.
        if (!ContinuationByte(value[i]) && ++count > characterLimit) break;
        text += value[i];
    }
    Show();
}

void InputField::Update() {
    if (!focused_) return;
    const Input& in = world().input();
    std::string next = text;
    // Removes one whole character, trailing bytes first and then its lead byte. Backspace acts
    // before the text typed in the same frame is appended.
    if (in.GetKeyDown(Key::Backspace) && !next.empty()) {
        while (!next.empty() && ContinuationByte(next.back())) next.pop_back();
        if (!next.empty()) next.pop_back();
    }
    // Control characters are no part of a one-line field.
    for (char c : in.typedText())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) next += c;
    // Input beyond characterLimit is dropped by SetText, and an unchanged text skips the refresh.
    if (next != text) SetText(next);
}

void InputField::Show() {
    if (textComponent) {
        if (password) {
            // One dot (U+2022) per character.
            std::string dots;
            for (int i = 0; i < CodePoints(text); ++i) dots += "\xE2\x80\xA2";
            textComponent->text = dots;
        } else {
            textComponent->text = text;
        }
    }
    // Depends on the stored text, not on the dots, and works without a textComponent.
    if (placeholder) placeholder->gameObject().SetActive(text.empty());
}

}  // namespace engine
