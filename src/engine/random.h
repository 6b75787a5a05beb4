#pragma once
// The world's one seeded generator (xoshiro256**). Every random choice of the rules goes
// through it, so the same seed and the same input give the same game on every compiler.

#include <cstdint>

#include "engine/math.h"

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint64_t NextU64();
    /// Uniform in [0, 1).
    double NextDouble() { return static_cast<double>(NextU64() >> 11) * 0x1.0p-53; }
    /// Whole number in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    /// Real number in [min, max].
    float Range(float min, float max);
    /// Uniform in [0, 1].
    float value() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777215.0f); }
    Vec2 insideUnitCircle();
    Vec3 insideUnitSphere();

  private:
    uint64_t s_[4]{};
    uint64_t seed_ = 1;
};

}  // namespace engine
