#pragma once
// The world's one clock. Scaled time drives game waits and fixed steps; unscaled time
// keeps running while the game is paused (time scale 0).

#include <cstdint>

namespace engine {

struct Clock {
    static constexpr float fixedDeltaTime = 0.02f;
    /// Longest frame we account for: a phone waking from sleep must not run a thousand
    /// fixed steps in one frame.
    float maximumDeltaTime = 1.0f / 3.0f;

    double time = 0;          // scaled seconds since the world started
    double unscaledTime = 0;  // wall seconds since the world started
    double fixedTime = 0;
    float deltaTime = 0;          // scaled length of this frame
    float unscaledDeltaTime = 0;  // unscaled length of this frame
    float timeScale = 1;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    double fixedAccumulator = 0;

    /// Tolerance for "at or after" comparisons of accumulated time.
    static constexpr double kEpsilon = 1e-6;
};

}  // namespace engine
