/*
 * Keeps a set of child line renderers in step with a list of points: SetVertexCount decides how
 * many are enabled, and AddPoint gives a segment its two ends. Both work on the cached segments_,
 * which Collect refills from the children when a reference has died.
 */
#include "match/chain_line.h"

#include <algorithm>

namespace bloom {

void Line::Collect() {
    // The segments are this object's children with a line renderer; looked up again only
    // when one has gone.
    if (collected_ && std::none_of(segments_.begin(), segments_.end(),
                                   [](const engine::Ref<engine::LineRenderer>& r) { return !r; }))
        return;
    segments_.clear();
    for (const auto& child : gameObject().children())
        if (auto* r = child->GetComponent<engine::LineRenderer>()) segments_.emplace_back(r);
    // Tells an object without segments from one not yet searched, since an empty list also passes
    // the check above.
    collected_ = true;
}

std::vector<engine::LineRenderer*> Line::Segments() {
    Collect();
    std::vector<engine::LineRenderer*> out;
    for (const auto& r : segments_) out.push_back(r.get());
    return out;
}

int Line::enabledSegments() {
    Collect();
    int n = 0;
    for (const auto& r : segments_) n += r->enabled() ? 1 : 0;
    return n;
}

void Line::SetVertexCount(int n) {
    Collect();
    // With 1 segment and n = 3, one is added and both are enabled; the third needs another call.
    if (static_cast<int>(segments_.size()) < n) {
        if (engine::GameObject* seg = world().Instantiate(segmentPrefab, {}, &gameObject())) {
            if (auto* r = seg->GetComponent<engine::LineRenderer>()) segments_.emplace_back(r);
        }
    }
    for (size_t i = 0; i < segments_.size(); ++i) {
        engine::LineRenderer* r = segments_[i].get();
        const bool on = static_cast<int>(i) < n;
        if (r->enabled() != on) r->SetEnabled(on);
    }
}

void Line::AddPoint(engine::Vec3 position, int index) {
    if (index < 0 || index >= kMaxPoints) return;
    points[static_cast<size_t>(index)] = position;
    // Point 0 has no predecessor, so it is only stored.
    if (index < 1) return;
    if (!collected_) Collect();
    if (static_cast<size_t>(index) >= segments_.size()) return;
    if (engine::LineRenderer* r = segments_[static_cast<size_t>(index)].get())
        r->positions = {points[static_cast<size_t>(index) - 1], position};
}

}  // namespace bloom
