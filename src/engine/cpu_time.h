#pragma once
// The machine's clocks for measuring: processor time of the process or of one thread, and
// monotonic wall time, in seconds. Not the game's clock (engine/clock.h).

namespace engine {

/// Processor time of this process, in seconds.
double ProcessCpuSeconds();
/// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds();
/// Monotonic wall time, in seconds.
double WallSeconds();

}  // namespace engine
