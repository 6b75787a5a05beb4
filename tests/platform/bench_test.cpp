// The benchmark's own pieces: finding a chain to play in a state dump, and percentiles.

#include <gtest/gtest.h>

#include "platform/sdl/bench_driver.h"
#include "platform/sdl/frame_stats.h"

namespace bloom::sdl {
namespace {

// A dump with rows of colours; -1 is a cell without a piece, 10 + c a striped piece.
Json State(const std::vector<std::vector<int>>& colours) {
    Json cells = Json::array();
    for (size_t row = 0; row < colours.size(); ++row) {
        Json line = Json::array();
        for (size_t col = 0; col < colours[row].size(); ++col) {
            const int c = colours[row][col];
            Json item =
                c < 0 ? Json(nullptr)
                      : Json{{"kind", c >= 10 ? "VERTICAL_STRIPPED" : "NONE"}, {"color", c % 10}};
            line.push_back(
                Json{{"item", std::move(item)},
                     {"screen", Json::array({Json(col * 100 + 50), Json(row * 100 + 50)})}});
        }
        cells.push_back(std::move(line));
    }
    return Json{{"cells", std::move(cells)}};
}

TEST(FindChain, TakesThreeNeighboursOfOneColourDiagonalsIncluded) {
    auto chain = FindChain(State({{1, 2, 3}, {4, 1, 5}, {0, 4, 1}}));
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->size(), 3u);
    EXPECT_EQ((*chain)[0], (engine::Vec2{50, 50}));
    EXPECT_EQ((*chain)[1], (engine::Vec2{150, 150}));
    EXPECT_EQ((*chain)[2], (engine::Vec2{250, 250}));
}

TEST(FindChain, NeedsThreePlainPiecesInTouchWithEachOther) {
    EXPECT_FALSE(FindChain(State({{1, 2, 1}, {3, 4, 5}, {1, 0, 1}})));  // four 1s, no two touching
    EXPECT_FALSE(FindChain(State({{1, 11, 1}})));                       // the middle one is striped
    EXPECT_FALSE(FindChain(State({{1, -1, 1, 1}})));                    // only two touch
    EXPECT_TRUE(FindChain(State({{1, 1, 1}})));
    EXPECT_FALSE(FindChain(Json::object()));
}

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
