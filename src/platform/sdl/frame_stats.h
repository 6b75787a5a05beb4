#pragma once
// Figures of a benchmark run: time to the first drawn frame, processor time per frame and
// the peak resident memory.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cpu_time.h"

namespace bloom::sdl {

using engine::ThreadCpuSeconds;
using engine::WallSeconds;
/// Peak resident set size of the process in bytes (0 when unknown).
int64_t PeakResidentBytes();

class FrameStats {
  public:
    void Add(double seconds) { samples_.push_back(seconds); }
    size_t count() const { return samples_.size(); }
    /// The p-th percentile (0..100) by nearest rank; 0 without samples.
    double Percentile(double p) const;
    double Mean() const;

  private:
    std::vector<double> samples_;
};

}  // namespace bloom::sdl
