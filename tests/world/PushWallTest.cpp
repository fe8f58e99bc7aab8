/*
 * Starts pushable walls, by the use key or by calling PushWall directly, and steps them with
 * MovePushWall until Tics is 0 again, the sign that no wall is moving. The tests then read the
 * map: a wall in motion claims the cell ahead, and when it stops it is plain wall in its last cell
 * with open floor behind it. One record in world holds the moving wall, so there can be only one
 * at a time.
 */
#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;
using test::RecordingServices;

class PushWallTest : public ::testing::Test {
  protected:
    void Build(const std::vector<std::string>& rows) {
        world.services = &services;
        BuildLevel(world, rows);
        // The player stands right beside the wall P at (2, 1), so a use press reaches it without
        // walking.
        PlacePlayer(world, 1.5f, 1.5f, 0); // facing east
    }
    int Cell(int x, int y) const { return world.map.Cell(x, y); }
    World world;
    RecordingServices services;
};

TEST_F(PushWallTest, UsingAMarkedWallSlidesItTwoCellsAndCountsASecret) {
    Build({
        "#######",
        "#.P...#",
        "#######",
    });
    world.input.Use = true;
    UseAction(world);
    ASSERT_EQ(world.pushWall.Tics, 1);
    EXPECT_EQ(world.counters.SecretsFound, 1);
    EXPECT_EQ(services.Count(st_pushwall), 1);
    EXPECT_EQ(world.map.TileKind[Cell(2, 1)], kTileMovingPushWall);
    EXPECT_EQ(world.map.Blocker[Cell(3, 1)], 1) << "the next cell is claimed at once";

    // 128 tics of 1/70 s per cell at any frame rate, even at frame times
    // well under a tic.
    int elapsed = 0;
    // The time limit ends the loop if the wall never stops; the checks on elapsed then fail.
    while (world.pushWall.Tics != 0 && elapsed < 10000) {
        MovePushWall(world, 3);
        elapsed += 3;
        // 64 of the 128 tics for a cell have passed, so the wall is halfway. A tic lasts several
        // passes of 3 ms, so this is checked more than once.
        if (world.pushWall.Tics == 65) {
            EXPECT_EQ(world.pushWall.Amount, 32);
        }
    }
    // From tic 1 to tic 256.
    EXPECT_GE(elapsed, 255 * 14.285714);
    // Stopping is seen only at the end of a pass, so it may come up to one pass of 3 ms late.
    EXPECT_LT(elapsed, 255 * 14.285714 + 3);
    for (const int x : {2, 3}) {
        EXPECT_EQ(world.map.TileCode[Cell(x, 1)], 0) << x;
        EXPECT_EQ(world.map.Blocker[Cell(x, 1)], 0) << x;
        EXPECT_EQ(world.map.Plane0At(x, 1), kFirstAreaCode) << "floor of the player's area";
    }
    EXPECT_EQ(world.map.TileCode[Cell(4, 1)], 1);
    EXPECT_EQ(world.map.Blocker[Cell(4, 1)], 1);
    EXPECT_EQ(world.map.TileKind[Cell(4, 1)], kTilePlain) << "an ordinary wall from now on";
    // Using the empty cell again does nothing more.
    UseAction(world);
    EXPECT_EQ(world.counters.SecretsFound, 1);
}

TEST_F(PushWallTest, ABlockedTargetRefusesAndCountsNoSecret) {
    Build({
        "#####",
        "#.P2#",
        "#####",
    });
    // The wall 2 at (3, 1) fills the first cell ahead, so the push fails before anything is
    // changed.
    PushWall(world, 2, 1, 1, 2);
    EXPECT_EQ(world.pushWall.Tics, 0);
    EXPECT_EQ(world.counters.SecretsFound, 0);
    EXPECT_EQ(services.Count(st_noway), 1);
    EXPECT_EQ(world.map.TileKind[Cell(2, 1)], kTilePlain);
}

TEST_F(PushWallTest, StopsInItsFirstCellWhenTheSecondIsBlocked) {
    Build({
        "######",
        "#.P.2#",
        "######",
    });
    PushWall(world, 2, 1, 1, 2);
    // 400 passes of 16 ms are 6400 ms, more than the 3643 or so that two cells take.
    for (int i = 0; i < 400 && world.pushWall.Tics != 0; ++i)
        MovePushWall(world, 16);
    EXPECT_EQ(world.pushWall.Tics, 0);
    EXPECT_EQ(world.map.TileCode[Cell(3, 1)], 1);
    EXPECT_EQ(world.map.Blocker[Cell(3, 1)], 1);
    EXPECT_EQ(world.map.TileKind[Cell(3, 1)], kTilePlain);
    EXPECT_EQ(world.map.TileCode[Cell(2, 1)], 0);
}

TEST_F(PushWallTest, ASecondWallWaitsUntilTheFirstStops) {
    Build({
        "#######",
        "#.P...#",
        "#.P...#",
        "#######",
    });
    PushWall(world, 2, 1, 1, 2);
    PushWall(world, 2, 2, 1, 2);
    EXPECT_EQ(world.counters.SecretsFound, 1);
    EXPECT_EQ(world.pushWall.Y, 1);
    EXPECT_EQ(services.Count(st_pushwall), 1);
    // A push while another wall moves is ignored without the refusal sound, unlike a push against
    // a blocked cell.
    EXPECT_EQ(services.Count(st_noway), 0);
}

} // namespace
} // namespace velmora
