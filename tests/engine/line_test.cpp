// The line renderer's points, space and blends.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Sets points through setters that ignore indexes out of range and reads them back, then checks
// how points turn from local to world space and how width and colour blend along the line.
TEST(LineRenderer, PointsResizeAndIgnoreBadIndexes) {
    World world;
    GameObject& seg = world.CreateObject("Line");
    auto& line = seg.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(0, {1, 2, 0});
    line.SetPosition(1, {3, 4, 0});
    line.SetPosition(2, {9, 9, 9});
    line.SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.GetPosition(1), (Vec3{3, 4, 0}));
    EXPECT_EQ(line.GetPosition(5), (Vec3{}));
    line.SetPositionCount(-3);
    EXPECT_EQ(line.positionCount(), 0);
}

TEST(LineRenderer, LocalPointsFollowTheTransformAndBlendsRunStartToEnd) {
    World world;
    GameObject& seg = world.CreateObject("Line");
    seg.transform().localPosition = {10, 0, 0};
    seg.transform().localScale = {2, 2, 1};
    auto& line = seg.AddComponent<LineRenderer>();
    line.positions = {{1, 1, 0}};
    EXPECT_EQ(line.WorldPosition(0), (Vec3{1, 1, 0}));
    line.useWorldSpace = false;
    // The point is scaled before it is moved: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2.
    EXPECT_EQ(line.WorldPosition(0), (Vec3{12, 2, 0}));

    line.startWidth = 0.2f;
    line.endWidth = 0.6f;
    line.startColor = {1, 0, 0, 1};
    line.endColor = {0, 0, 1, 0};
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 0.4f);
    // A fraction past the end is held at endWidth; carrying the blend on would give 0.2 + 3 * 0.4
    // = 1.4.
    EXPECT_FLOAT_EQ(line.WidthAt(3), 0.6f);
    EXPECT_EQ(line.ColorAt(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
}

}  // namespace
