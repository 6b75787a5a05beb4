// The map's path follower, camera bounds, found-target button and level completion.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "profile/game_log.h"
#include "profile/levels_map.h"
#include "profile/map_camera.h"
#include "profile/waypoints_mover.h"
#include "support/game_fixture.h"

namespace bloom {
namespace {

TEST(SplineCurve, RunsFromTheSecondPointToTheThird) {
    // One section takes four points but spans only the middle two: t = 0 lands on (1, 0, 0) and t
    // = 1 on (2, 1, 0). The first and last points are never reached.
    SplineCurve c{{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}}};
    EXPECT_FLOAT_EQ(c.At(0).x, 1);
    EXPECT_FLOAT_EQ(c.At(1).x, 2);
    EXPECT_FLOAT_EQ(c.At(1).y, 1);
    // Evenly spaced points on a line give even steps.
    SplineCurve line{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
    // Halfway between x 1 and x 2. Unevenly weighted outer points would pull this off 1.5.
    EXPECT_FLOAT_EQ(line.At(0.5f).x, 1.5f);
}

// Runs four walks: straight and curved, each forwards over the whole path (0 to 4) and backwards
// over a part of it (4 to 1).
TEST(WaypointsMover, WalksEitherWayAndArrivesOnce) {
    for (bool curved : {false, true}) {
        for (auto [from, to] : {std::pair{0, 4}, std::pair{4, 1}}) {
            engine::World world;
            auto& mover = world.CreateObject("Marker").AddComponent<WaypointsMover>();
            mover.Path.IsCurved = curved;
            for (int i = 0; i < 5; ++i)
                mover.Path.Waypoints.push_back({static_cast<float>(i), i % 2 ? 1.0f : 0.0f, 0});
            mover.Speed = 4;
            int arrived = 0;
            // Gives the mover its first frame before Move is called.
            world.Step();
            mover.Move(from, to, [&] { ++arrived; });
            // Move puts the marker on the starting waypoint at once, before the next frame.
            EXPECT_FLOAT_EQ(mover.transform().position().x, static_cast<float>(from));
            // 0.2 s must fall inside the walk and the further 3 s past its end, for the shorter
            // route 4 to 1 as well. Changing Speed or the waypoints may call for other times.
            world.StepSeconds(0.2f);
            EXPECT_TRUE(mover.isRunning()) << curved << " " << from;
            world.StepSeconds(3);
            // A counter instead of a flag, because the frames go on after the arrival and a second
            // callback would show up as 2.
            EXPECT_EQ(arrived, 1) << curved << " " << from;
            EXPECT_FALSE(mover.isRunning());
            EXPECT_FLOAT_EQ(mover.transform().position().x, static_cast<float>(to));
        }
    }
}

TEST(MapCamera, KeepsTheViewInsideTheBounds) {
    engine::World world;
    world.SetScreenSize(1080, 1920);
    engine::GameObject& obj = world.CreateObject("Main Camera");
    obj.AddComponent<engine::Camera>().orthographicSize = 10;  // 20 high, 11.25 wide
    auto& cam = obj.AddComponent<MapCamera>();
    // Half the view is 5.625 wide and 10 high, so the centre may move from -8 + 5.625 = -2.375 to
    // 2.375 across and from 10 to 90 upwards. Each axis is clamped separately.
    cam.Bounds = {{-8, 0}, {8, 100}};
    struct Case {
        engine::Vec2 in, out;
    };
    for (const Case& c :
         {Case{{0, 50}, {0, 50}}, Case{{-9, -5}, {-2.375f, 10}}, Case{{9, 200}, {2.375f, 90}}}) {
        const engine::Vec2 p = cam.ApplyBounds(c.in);
        EXPECT_FLOAT_EQ(p.x, c.out.x) << c.in.x;
        EXPECT_FLOAT_EQ(p.y, c.out.y) << c.in.y;
    }
}

class MapGame : public test::GameFixture {
  protected:
    void SetUp() override {
        // The log is shared by all tests of the process, and the completion test reads its last
        // line.
        GameLog::Clear();
        game.ShowMap();
        game.world.Step();
    }
    // Valid only after ShowMap has built the map, so not before SetUp.
    MapCamera& camera() { return *MapCamera::Instance; }
};

TEST(LevelsMap, ListsItsButtonsByNumberAndFindsTheFirstOfANumber) {
    engine::World world;
    engine::GameObject& map = world.CreateObject("Map");
    engine::GameObject& root = world.CreateObject("Levels", &map);
    // Out of order, with a number twice: the first of the two made is the one found.
    std::vector<MapLevel*> made;
    for (int number : {3, 1, 2, 1}) {
        auto& level = world.CreateObject("Level", &root).AddComponent<MapLevel>();
        level.Number = number;
        made.push_back(&level);
    }
    // Added after the buttons exist; the list is checked without a frame in between.
    map.AddComponent<LevelsMap>();
    // The numbers were made as 3, 1, 2, 1, so made[1] and made[3] share number 1 and must keep the
    // order they were made in.
    EXPECT_EQ(LevelsMap::GetMapLevels(),
              (std::vector<MapLevel*>{made[1], made[3], made[2], made[0]}));
    EXPECT_EQ(LevelsMap::GetLevel(1), made[1]);
    EXPECT_EQ(LevelsMap::GetLevel(3), made[0]);
    EXPECT_EQ(LevelsMap::GetLevel(4), nullptr);
}

TEST_F(MapGame, TheFoundTargetButtonShowsThirteenUnitsAway) {
    const float target = camera().cameraOnTarget;
    struct Case {
        float above;
        bool shown;
    };
    // The limit is inclusive: 12.9 units above the target still hides the button, exactly 13 shows
    // it.
    for (const Case& c : {Case{12.9f, false}, Case{13, true}}) {
        camera().transform().SetPosition({0, target + c.above, -10});
        game.world.Step();
        // Makes sure the frame left the camera where it was put; otherwise the button would be
        // judged at another distance.
        ASSERT_NEAR(camera().transform().position().y, target + c.above, 1e-4f);
        EXPECT_EQ(camera().foundTarget->activeSelf(), c.shown) << c.above;
    }
    // The button glides the camera back onto the marker's level (within the bounds).
    camera().FoundTargetButtonClick();
    game.world.StepSeconds(1.2f);
    // The target can lie too near the map's edge to be centred, so the expected height goes
    // through the same clamping.
    const engine::Vec2 expected = camera().ApplyBounds({0, target});
    EXPECT_NEAR(camera().transform().position().y, expected.y, 1e-3f);
}

TEST_F(MapGame, CompletingALevelKeepsTheBestAndRefusesBadCounts) {
    game.world.store().SetInt("Level.002.StarsCount", 1);
    // Lets the map pick up level 2's star. Level 3's stars are stored only afterwards, so level 4
    // opening further down comes from CompleteLevel's own refresh.
    LevelsMap::Reset();
    game.world.store().SetInt("Level.003.StarsCount", 3);
    LevelsMap::CompleteLevel(3, 4);
    EXPECT_EQ(GameLog::Recent().back(), "Can't complete level 3. Invalid stars count 4.");
    // Two stars are valid but fewer than the stored three, so the stored count stays.
    LevelsMap::CompleteLevel(3, 2);
    EXPECT_EQ(game.world.store().GetInt("Level.003.StarsCount"), 3);
    LevelsMap::CompleteLevel(9, 1);
    EXPECT_EQ(GameLog::Recent().back(), "Can't complete locked level 9.");
    // GetInt would give 0 for a missing key and for a stored 0 alike; HasKey proves nothing was
    // written.
    EXPECT_FALSE(game.world.store().HasKey("Level.009.StarsCount"));
    // Completing refreshes the map: level 4 opens.
    EXPECT_FALSE(LevelsMap::GetLevel(4)->IsLocked);
    EXPECT_EQ(LevelsMap::maxNumb, 4);
}

}  // namespace
}  // namespace bloom
