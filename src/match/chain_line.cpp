#include "match/chain_line.h"

namespace bloom {

std::vector<engine::LineRenderer*> Line::Segments() const {
    std::vector<engine::LineRenderer*> out;
    for (const auto& child : gameObject().children())
        if (auto* r = child->GetComponent<engine::LineRenderer>()) out.push_back(r);
    return out;
}

int Line::enabledSegments() const {
    int n = 0;
    for (engine::LineRenderer* r : Segments()) n += r->enabled() ? 1 : 0;
    return n;
}

void Line::SetVertexCount(int n) {
    std::vector<engine::LineRenderer*> segments = Segments();
    if (static_cast<int>(segments.size()) < n) {
        if (engine::GameObject* seg = world().Instantiate(segmentPrefab, {}, &gameObject())) {
            if (auto* r = seg->GetComponent<engine::LineRenderer>()) segments.push_back(r);
        }
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        const bool on = static_cast<int>(i) < n;
        if (segments[i]->enabled() != on) segments[i]->SetEnabled(on);
    }
}

void Line::AddPoint(engine::Vec3 position, int index) {
    if (index < 0 || index >= kMaxPoints) return;
    points[static_cast<size_t>(index)] = position;
    if (index < 1) return;
    std::vector<engine::LineRenderer*> segments = Segments();
    if (static_cast<size_t>(index) >= segments.size()) return;
    engine::LineRenderer* r = segments[static_cast<size_t>(index)];
    r->positions = {points[static_cast<size_t>(index) - 1], position};
}

}  // namespace bloom
