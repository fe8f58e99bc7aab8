#include "render/GridWalk.h"

#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>
#include <set>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;

class GridWalkTest : public ::testing::Test {
  protected:
    void Walk() { WalkGrid(world.player.camera, world.map, result); }
    World world;
    GridWalkResult result;
};

TEST_F(GridWalkTest, FacingAWallEveryColumnEndsOnItsNearFace) {
    BuildLevel(world, {
                          "#######",
                          "#.....#",
                          "#.....#",
                          "#.....3",
                          "#.....#",
                          "#.....#",
                          "#######",
                      });
    // Axis-parallel view: the middle ray has a zero y component.
    PlacePlayer(world, 3.5f, 3.5f, 0);
    Walk();
    ASSERT_FALSE(result.Faces.empty());
    bool sawCode3 = false;
    for (const WallFace& face : result.Faces) {
        EXPECT_EQ(face.Side, 0);
        EXPECT_EQ(face.StepX, 1);
        EXPECT_EQ(face.CellX, 6);
        sawCode3 |= face.CellY == 3;
    }
    EXPECT_TRUE(sawCode3);
    // Columns that see one face draw it once, in column order.
    std::set<int> rows;
    for (const WallFace& face : result.Faces)
        EXPECT_TRUE(rows.insert(face.CellY).second);
    for (std::size_t i = 1; i < result.Faces.size(); ++i)
        EXPECT_GT(result.Faces[i].FirstColumn, result.Faces[i - 1].FirstColumn);
    // Column 0 is the left edge: north when facing east.
    EXPECT_LT(result.Faces.front().CellY, result.Faces.back().CellY);
    EXPECT_EQ(world.map.SeenTiles[world.map.Cell(5, 3)], 1);
    EXPECT_EQ(world.map.SeenTiles[world.map.Cell(6, 3)], 1);
    EXPECT_EQ(world.map.SeenTiles[world.map.Cell(2, 3)], 0) << "behind the player";
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WallFaceEnds(result.Faces.front(), x1, y1, x2, y2);
    EXPECT_EQ(x1, 6.0f);
    EXPECT_EQ(x2, 6.0f);
    EXPECT_LT(y1, y2) << "a west face reads north to south";
}

TEST_F(GridWalkTest, FaceEndsReadLeftToRightForTheViewer) {
    const struct {
        int side, stepX, stepY;
        float x1, y1, x2, y2;
    } cases[] = {
        {1, 0, 1, 3, 2, 2, 2},  // north face, viewer looks south
        {1, 0, -1, 2, 3, 3, 3}, // south face
        {0, 1, 0, 2, 2, 2, 3},  // west face
        {0, -1, 0, 3, 3, 3, 2}, // east face
    };
    for (const auto& c : cases) {
        WallFace face;
        face.CellX = 2;
        face.CellY = 2;
        face.Side = c.side;
        face.StepX = c.stepX;
        face.StepY = c.stepY;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WallFaceEnds(face, x1, y1, x2, y2);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y2, c.y2);
    }
}

TEST_F(GridWalkTest, DoorsDoNotStopRaysAndTheirSideWallsShowFromTheDoorCellOnly) {
    BuildLevel(world, {
                          "#######",
                          "#aa#bb#",
                          "#aa|bb#",
                          "#aa#bb#",
                          "#######",
                      });
    // Looking east through the closed door from inside the door's cell row.
    PlacePlayer(world, 1.5f, 2.5f, 0);
    Walk();
    ASSERT_EQ(result.Doors.size(), 1u);
    EXPECT_EQ(result.Doors[0], 1);
    bool farWall = false;
    for (const WallFace& face : result.Faces) {
        // The walls beside the door are seen on their west faces, from
        // area a: their own texture.
        if (face.CellX == 3 && face.Side == 0) {
            EXPECT_EQ(face.DoorSideOf, 0);
        }
        farWall |= face.CellX == 6;
    }
    EXPECT_TRUE(farWall) << "the rays went on through the door";

    // From inside the door cell, looking north, the wall beside it is seen
    // across the door cell: the door-side face.
    PlacePlayer(world, 3.5f, 2.5f, 90);
    Walk();
    bool doorSide = false;
    for (const WallFace& face : result.Faces) {
        if (face.CellX == 3 && face.CellY == 1) {
            EXPECT_EQ(face.DoorSideOf, 1);
            EXPECT_EQ(face.Side, 1);
            doorSide = true;
        }
    }
    EXPECT_TRUE(doorSide);
}

TEST_F(GridWalkTest, AMovingPushWallIsSeenThroughAndReported) {
    BuildLevel(world, {
                          "#######",
                          "#.5...#",
                          "#######",
                      });
    world.map.TileKind[world.map.Cell(2, 1)] = kTileMovingPushWall;
    PlacePlayer(world, 1.5f, 1.5f, 0);
    Walk();
    EXPECT_EQ(result.PushWallCode, 5);
    bool far = false;
    for (const WallFace& face : result.Faces)
        far |= face.CellX == 6 && face.CellY == 1;
    EXPECT_TRUE(far);
}

TEST_F(GridWalkTest, AnOpenMapEndsRaysAtItsEdge) {
    BuildLevel(world, {
                          "....",
                          "....",
                      });
    PlacePlayer(world, 1.5f, 1.5f, 33);
    Walk();
    EXPECT_TRUE(result.Faces.empty());
    EXPECT_EQ(world.map.SeenTiles[world.map.Cell(3, 0)], 1);
}

} // namespace
} // namespace velmora
