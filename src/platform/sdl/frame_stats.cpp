/*
 * Asks the system for the process's peak memory and reduces the collected frame times to a mean
 * and percentiles.
 */
#include "platform/sdl/frame_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

namespace bloom::sdl {

int64_t PeakResidentBytes() {
    // VmHWM is the high-water mark of the resident set; getrusage is the fallback.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            int64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Drops the rest of the line, so that the next word read is again a key.
        status.ignore(1 << 12, '\n');
    }
    rusage ru{};
    // Linux gives this figure in kilobytes.
    if (getrusage(RUSAGE_SELF, &ru) == 0) return static_cast<int64_t>(ru.ru_maxrss) * 1024;
    return 0;
}

// Sorts a copy, which leaves the samples in the order they came.
double FrameStats::Percentile(double p) const {
    if (samples_.empty()) return 0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    // With 10 samples, p = 95 gives rank 10 and index 9; p = 0 gives rank 0, which is taken as the
    // smallest sample.
    double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * sorted.size());
    size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Mean() const {
    if (samples_.empty()) return 0;
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / samples_.size();
}

}  // namespace bloom::sdl
