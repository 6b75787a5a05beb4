#pragma once
// The chain's line on screen: one line renderer per segment, children of this object,
// made from the segment template when more are needed.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace bloom {

class Line : public engine::Component {
  public:
    static constexpr int kMaxPoints = 200;
    std::string segmentPrefab = "Prefabs/LineSegment";
    std::vector<engine::Vec3> points = std::vector<engine::Vec3>(kMaxPoints);

    /// Makes (at most one more per call) and enables the first n segments; disables the rest.
    void SetVertexCount(int n);
    /// Stores the point; segment `index` then runs from point index - 1 to point index.
    void AddPoint(engine::Vec3 position, int index);
    /// The segment renderers, in order.
    std::vector<engine::LineRenderer*> Segments();
    /// Segments that are enabled.
    int enabledSegments();

  private:
    /// Finds the segments again unless every one found last is still there.
    void Collect();
    std::vector<engine::Ref<engine::LineRenderer>> segments_;
    bool collected_ = false;
};

}  // namespace bloom
