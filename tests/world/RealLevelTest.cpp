// The world on the first map of the real shareware set, without a device.
#include "tests/world/RealLevel.h"

#include "render/GridWalk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::RealLevel;
using test::RunPasses;

// Steps a level built from real game data in passes of fixed length and checks what the world
// holds afterwards. The fixture opens the map anew for each test, so a test may move its walls and
// doors freely. Tests walk or place the player, set input flags before the passes that read them,
// clear them again, and then look at doors, grids, counters and area links. The last test opens
// another data set itself and casts views from the player's start.
class FirstMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
        std::string error;
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // half-opened level.
        ASSERT_TRUE(level.Open(folder, "WL1.zpk", 0, error)) << error;
    }
    World& world() { return level.world; }
    const Camera& camera() { return level.world.player.camera; }
    // Holds Forward until the cell in front of the player is not floor.
    void WalkToWhatIsInFront() {
        world().input.Forward = true;
        for (int i = 0; i < 1000; ++i) {
            int x = 0, y = 0, facing = 0;
            FacingCell(camera(), x, y, facing);
            // Both conditions must hold: the faced cell has a wall or door code, and the player is
            // past 0.6 of his own cell. Before a door in column 32 he walks on at x 31.5 and stops
            // at 31.62. The fraction is taken along x, so this suits a walk to the east only.
            if (world().map.TileCode[world().map.Cell(x, y)] != 0 &&
                camera().PosX - camera().TileX > 0.6f)
                break;
            RunPasses(world(), 1, 16);
        }
        world().input.Forward = false;
    }
    RealLevel level;
};

TEST_F(FirstMapTest, TheFirstDoorOpensInAbout1024MsAndClosesAfter4286MsOpen) {
    // The map's start: cell (29, 57) facing east, the first door three
    // cells on.
    EXPECT_EQ(camera().TileX, 29);
    EXPECT_EQ(camera().TileY, 57);
    EXPECT_EQ(camera().Angle, 0);
    WalkToWhatIsInFront();
    ASSERT_EQ(camera().TileX, 31);
    const int doorCell = world().map.Cell(32, 57);
    ASSERT_EQ(world().map.TileKind[doorCell], kTileDoor);
    const int n = world().map.TileCode[doorCell];
    // A door cell's tile code is the door's number, and the reference lets the loops below see
    // each change of state.
    const Door& door = world().doors.Doors[n];
    EXPECT_TRUE(door.Vertical);

    world().input.Use = true;
    RunPasses(world(), 1, 16);
    world().input.Use = false;
    ASSERT_EQ(door.State, kDoorOpening);
    // Counting starts after the pass that used the door. 64 passes make 1024 ms, so the bounds
    // admit 64 or 65.
    int opening = 0;
    while (door.State != kDoorOpen && opening < 5000) {
        RunPasses(world(), 1, 16);
        opening += 16;
    }
    EXPECT_GE(opening, 1024);
    EXPECT_LE(opening, 1024 + 16);
    EXPECT_EQ(world().map.Blocker[doorCell], 0);

    // In steps of 16 ms only 268 passes, 4288 ms, fall between 4286 and 4302.
    int open = 0;
    while (door.State == kDoorOpen && open < 10000) {
        RunPasses(world(), 1, 16);
        open += 16;
    }
    EXPECT_GE(open, 4286);
    EXPECT_LE(open, 4286 + 16);
    EXPECT_EQ(door.State, kDoorClosing);
}

TEST_F(FirstMapTest, TheFirstDoorStaysOpenWhileThePlayerStandsInIt) {
    WalkToWhatIsInFront();
    world().input.Use = true;
    RunPasses(world(), 1, 16);
    world().input.Use = false;
    // 70 passes are 1120 ms: enough for the door to open, far less than it then stays open.
    RunPasses(world(), 70, 16);
    const int doorCell = world().map.Cell(32, 57);
    const Door& door = world().doors.Doors[world().map.TileCode[doorCell]];
    ASSERT_EQ(door.State, kDoorOpen);
    // Into the door's cell, then wait far beyond the closing time.
    world().input.Forward = true;
    for (int i = 0; i < 200 && camera().TileX != 32; ++i)
        RunPasses(world(), 1, 16);
    world().input.Forward = false;
    ASSERT_EQ(camera().TileX, 32);
    RunPasses(world(), 600, 16);
    EXPECT_EQ(door.State, kDoorOpen);
}

TEST_F(FirstMapTest, APushWallSlidesTwoCellsAndCountsASecret) {
    LevelMap& map = world().map;
    EXPECT_EQ(world().counters.SecretTotal, 5);
    // The first marked wall with floor on one side and two free cells on
    // the other.
    int wallX = -1, wallY = -1, direction = -1;
    for (int cell = 0; cell < map.CellCount() && direction < 0; ++cell) {
        if (map.PlaneValue(1, cell) != kPushWallMarker)
            continue;
        const int x = cell % map.MapWidth, y = cell / map.MapWidth;
        for (int d = 0; d < 4 && direction < 0; ++d) {
            // The player will stand at (bx, by), on the side away from the push; t1 and t2 are the
            // two cells the wall slides into. A non-zero blocker in any of the three rules the
            // direction out.
            const int bx = x - PushStepX(d), by = y - PushStepY(d);
            const int t1 = map.Cell(x + PushStepX(d), y + PushStepY(d));
            const int t2 = map.Cell(x + 2 * PushStepX(d), y + 2 * PushStepY(d));
            if (map.Blocker[map.Cell(bx, by)] == 0 && map.Blocker[t1] == 0 &&
                map.Blocker[t2] == 0) {
                wallX = x, wallY = y, direction = d;
            }
        }
    }
    ASSERT_GE(direction, 0);
    // Read before the push, because the slide clears this cell.
    const int code = map.TileCode[map.Cell(wallX, wallY)];
    // Stand in front of it, facing it (north 90, east 0, south 270, west 180).
    const int angles[] = {90, 0, 270, 180};
    test::PlacePlayer(world(), wallX - PushStepX(direction) + 0.5f,
                      wallY - PushStepY(direction) + 0.5f, angles[direction]);
    world().input.Use = true;
    RunPasses(world(), 1, 16);
    world().input.Use = false;
    EXPECT_EQ(world().counters.SecretsFound, 1);
    ASSERT_GT(world().pushWall.Tics, 0);
    int ms = 0;
    // The pass that started the push is not counted. 256 tics are 3657 ms, and the tolerance of 20
    // admits 228 or 229 passes, 3648 or 3664 ms.
    while (world().pushWall.Tics != 0 && ms < 10000) {
        RunPasses(world(), 1, 16);
        ms += 16;
    }
    // Two cells of 128 tics of 1/70 s.
    EXPECT_NEAR(ms, 256 * 14.285714, 20);
    const int endX = wallX + 2 * PushStepX(direction), endY = wallY + 2 * PushStepY(direction);
    EXPECT_EQ(map.TileCode[map.Cell(endX, endY)], code);
    EXPECT_EQ(map.Blocker[map.Cell(endX, endY)], code);
    EXPECT_EQ(map.TileCode[map.Cell(wallX, wallY)], 0);
    EXPECT_EQ(map.Blocker[map.Cell(wallX, wallY)], 0);
    EXPECT_EQ(world().counters.SecretsFound, 1);
}

TEST_F(FirstMapTest, WalkingIntoAWallSlidesAlongIt) {
    // From the start facing north-east: the room's north wall is the top
    // edge of row 56.
    test::PlacePlayer(world(), 29.5f, 57.5f, 60);
    world().input.Forward = true;
    // One pass moves 32 x 150/65536 cells.
    const float step = 32.0f * kStepFactor;
    // 25 passes at 60 degrees would carry the player 25 x 0.0732 x 0.866 = 1.59 cells north, more
    // than the 1.5 to the wall, so he has met it by then.
    RunPasses(world(), 25, 16);
    EXPECT_GE(camera().PosY, 56.0f + kHalfSize);
    EXPECT_LT(camera().PosY, 56.0f + kHalfSize + step) << "against the north wall";
    const float x = camera().PosX;
    const float y = camera().PosY;
    RunPasses(world(), 5, 16);
    EXPECT_NEAR(camera().PosX - x, 5 * step * 0.5f, 1e-3) << "sliding east along it at cos 60";
    EXPECT_EQ(camera().PosY, y);
}

TEST_F(FirstMapTest, AreaLinksFollowTheDoors) {
    LevelMap& map = world().map;
    // A door between two different areas, one of them the player's.
    int n = 0, a = -1, b = -1;
    for (int d = 1; d <= world().doors.Count() && n == 0; ++d) {
        const Door& door = world().doors.Doors[d];
        // A vertical door joins the cells west and east of it, a horizontal one those north and
        // south.
        const int s1 =
            door.Vertical ? map.Plane0At(door.X - 1, door.Y) : map.Plane0At(door.X, door.Y - 1);
        const int s2 =
            door.Vertical ? map.Plane0At(door.X + 1, door.Y) : map.Plane0At(door.X, door.Y + 1);
        if (s1 >= kFirstAreaCode && s2 >= kFirstAreaCode && s1 != s2 &&
            (s1 - kFirstAreaCode == world().player.PlayerArea ||
             s2 - kFirstAreaCode == world().player.PlayerArea)) {
            n = d, a = s1 - kFirstAreaCode, b = s2 - kFirstAreaCode;
        }
    }
    ASSERT_GT(n, 0);
    const int other = a == world().player.PlayerArea ? b : a;
    EXPECT_FALSE(AreaReachable(world(), other));
    OpenDoor(world(), n);
    RunPasses(world(), 1, 16);
    // The link counts from the start of the opening: one pass of 16 ms has run, and the leaf needs
    // 1024.
    EXPECT_EQ(world().areas.Links(a, b), 1);
    EXPECT_TRUE(AreaReachable(world(), other));
    // 406 passes, 6496 ms, cover the opening, the open wait and the closing.
    RunPasses(world(), (1100 + 4300 + 1100) / 16, 16);
    EXPECT_EQ(world().doors.Doors[n].State, kDoorClosed);
    EXPECT_EQ(world().areas.Links(a, b), 0);
    EXPECT_FALSE(AreaReachable(world(), other));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

TEST(DemoFirstMapTest, SetsUpWithThePlayerOnItsStart) {
    VELMORA_REQUIRE_GAMEDATA(folder, "sod-demo");
    test::RealLevel level;
    std::string error;
    ASSERT_TRUE(level.Open(folder, "SDM.zpk", 0, error)) << error;
    World& world = level.world;
    EXPECT_EQ(world.map.MapWidth, 64);
    EXPECT_GT(world.doors.Count(), 0);
    EXPECT_GT(world.statics.StaticCount, 0);
    const Camera& camera = world.player.camera;
    const int start = world.map.Cell(camera.TileX, camera.TileY);
    EXPECT_EQ(world.map.Blocker[start], 0);
    EXPECT_EQ(world.map.PlaneValue(0, start) - kFirstAreaCode, world.player.PlayerArea);
    // Walls in every direction from the start.
    GridWalkResult walk;
    // Eight headings, 0 to 315; the position stays the same because PlacePlayer is given the
    // camera's own.
    for (int angle = 0; angle < 360; angle += 45) {
        test::PlacePlayer(world, camera.PosX, camera.PosY, angle);
        WalkGrid(world.player.camera, world.map, walk);
        EXPECT_FALSE(walk.Faces.empty()) << angle;
    }
}

} // namespace
} // namespace velmora
