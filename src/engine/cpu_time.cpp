/*
 * Reads POSIX clocks through one shared helper that returns seconds as a double.
 */
#include "engine/cpu_time.h"

#include <time.h>

namespace engine {

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    // 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double ProcessCpuSeconds() {
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

double ThreadCpuSeconds() {
    return Seconds(CLOCK_THREAD_CPUTIME_ID);
}

// The starting point is arbitrary, so only differences between readings mean something.
double WallSeconds() {
    return Seconds(CLOCK_MONOTONIC);
}

}  // namespace engine
