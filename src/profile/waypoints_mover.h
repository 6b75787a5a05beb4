#pragma once
// Walks the map's marker along the path's waypoints, straight from point to point or on a
// Catmull-Rom curve through them, and calls back when it arrives.

#include <functional>
#include <vector>

#include "engine/engine.h"

namespace bloom {

/// A uniform Catmull-Rom segment from p[1] (t = 0) to p[2] (t = 1).
struct SplineCurve {
    engine::Vec3 p[4];
    engine::Vec3 At(float t) const;
};

struct WaypointsPath {
    std::vector<engine::Vec3> Waypoints;  // world positions, in walking order
    bool IsCurved = true;
};

class WaypointsMover : public engine::Component {
  public:
    WaypointsPath Path;
    float Speed = 8;  // world units per second

    /// Walks from waypoint `from` to waypoint `to`; `finishedAction` runs on arrival.
    void Move(int from, int to, std::function<void()> finishedAction);
    bool isRunning() const { return _isRunning; }
    /// The waypoint the marker heads for (or stands on when stopped).
    int nextIndex() const { return _nextInd; }

  protected:
    void Update() override;

  private:
    void TakeNextWaypoint();
    void BuildSpline(int segmentStart);

    int _nextInd = 0;
    int _finishInd = 0;
    bool _isForwardDirection = true;
    bool _isRunning = false;
    std::function<void()> _finishedAction;
    float _splineT = 0;
    float _partTime = 1;
    SplineCurve _splineCurve{};
};

}  // namespace bloom
