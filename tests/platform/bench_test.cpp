// The benchmark's figures: percentiles of the frame times.

#include <gtest/gtest.h>

#include "platform/sdl/frame_stats.h"

namespace bloom::sdl {
namespace {

TEST(FrameStats, PercentilesByNearestRank) {
    FrameStats s;
    EXPECT_EQ(s.Percentile(50), 0);
    for (int i = 100; i >= 1; --i) s.Add(i);
    EXPECT_EQ(s.Percentile(50), 50);
    EXPECT_EQ(s.Percentile(99), 99);
    EXPECT_EQ(s.Percentile(100), 100);
    EXPECT_EQ(s.Percentile(0), 1);
    EXPECT_DOUBLE_EQ(s.Mean(), 50.5);
    EXPECT_GT(PeakResidentBytes(), 0);
}

}  // namespace
}  // namespace bloom::sdl
