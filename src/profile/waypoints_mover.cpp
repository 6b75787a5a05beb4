/*
 * Moves the component's transform along a list of waypoints, one segment at a time. Move sets the
 * start, goal and direction, and TakeNextWaypoint picks each next point and prepares its curve if
 * the path is curved. Update advances the position every frame and, once a segment is used up,
 * snaps to its end and asks for the next. Reaching the goal stops the walk and runs the callback.
 */
#include "profile/waypoints_mover.h"

#include <algorithm>

namespace bloom {

engine::Vec3 SplineCurve::At(float t) const {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // a and d only shape the bend: at t = 0 the sum reduces to b, at t = 1 to c, so neighbouring
    // segments meet exactly.
    auto axis = [&](float a, float b, float c, float d) {
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                       (-a + 3 * b - 3 * c + d) * t3);
    };
    return {axis(p[0].x, p[1].x, p[2].x, p[3].x), axis(p[0].y, p[1].y, p[2].y, p[3].y),
            axis(p[0].z, p[1].z, p[2].z, p[3].z)};
}

void WaypointsMover::Move(int from, int to, std::function<void()> finishedAction) {
    const int last = static_cast<int>(Path.Waypoints.size()) - 1;
    // On an empty path nothing starts and the callback is not run.
    if (last < 0) return;
    _nextInd = std::clamp(from, 0, last);
    _finishInd = std::clamp(to, 0, last);
    _isForwardDirection = _finishInd > _nextInd;
    _finishedAction = std::move(finishedAction);
    transform().SetPosition(Path.Waypoints[static_cast<std::size_t>(_nextInd)]);
    _isRunning = true;
    // When both indices are equal after clamping, this runs the callback before Move returns.
    TakeNextWaypoint();
}

void WaypointsMover::BuildSpline(int b) {
    const int last = static_cast<int>(Path.Waypoints.size()) - 1;
    const int d = _isForwardDirection ? 1 : -1;
    // Points are taken in walking order: backwards from 5 they are 6, 5, 4, 3. Past either end of
    // the path the end point is repeated.
    const int idx[4] = {b - d, b, b + d, b + 2 * d};
    for (int i = 0; i < 4; ++i)
        _splineCurve.p[i] = Path.Waypoints[static_cast<std::size_t>(std::clamp(idx[i], 0, last))];
    const float length =
        engine::Distance(Path.Waypoints[static_cast<std::size_t>(b)],
                         Path.Waypoints[static_cast<std::size_t>(std::clamp(b + d, 0, last))]);
    // Time follows the straight distance, so 16 units at speed 8 take 2 seconds. The floor keeps
    // Update from dividing by zero when two points coincide.
    _partTime = Speed > 0 ? std::max(length / Speed, 1e-4f) : 1e-4f;
    _splineT = 0;
}

void WaypointsMover::TakeNextWaypoint() {
    if (_nextInd == _finishInd) {
        _isRunning = false;
        // The callback is moved out and the member cleared before the call, so it may start a new
        // Move without its own action being wiped.
        if (auto done = std::move(_finishedAction)) {
            _finishedAction = nullptr;
            done();
        }
        return;
    }
    const int start = _nextInd;
    _nextInd += _isForwardDirection ? 1 : -1;
    if (Path.IsCurved) BuildSpline(start);
}

void WaypointsMover::Update() {
    if (!_isRunning) return;
    const float dt = world().clock().deltaTime;
    const engine::Vec3 target = Path.Waypoints[static_cast<std::size_t>(_nextInd)];
    if (Path.IsCurved) {
        _splineT += dt / _partTime;
        if (_splineT <= 1) {
            transform().SetPosition(_splineCurve.At(_splineT));
        } else {
            transform().SetPosition(target);
            TakeNextWaypoint();
        }
        return;
    }
    const engine::Vec3 at = transform().position();
    const float step = Speed * dt;
    const float left = engine::Distance(at, target);
    // A step past the waypoint is cut off there; the surplus is not carried into the next segment.
    if (step > left) {
        transform().SetPosition(target);
        TakeNextWaypoint();
    } else {
        transform().SetPosition(at + (target - at) * (step / left));
    }
}

}  // namespace bloom
