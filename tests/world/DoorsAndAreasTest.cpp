#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;
using test::RecordingServices;

// Two rooms, areas 0 and 1, joined by a vertical door at (4, 2), and a
// third room (area 2) behind a horizontal door at (2, 4).
class DoorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.services = &services;
        BuildLevel(world, {
                              "#########",
                              "#aaa#bbb#",
                              "#aaa|bbb#",
                              "#aaa#bbb#",
                              "##-######",
                              "#ccc#####",
                              "#########",
                          });
        PlacePlayer(world, 1.5f, 2.5f, 0);
    }
    Door& door() { return world.doors.Doors[1]; }
    int doorCell() const { return world.map.Cell(4, 2); }
    // Runs passes of ms milliseconds until the door reaches the state.
    int RunUntil(int state, int ms, int limit = 20000) {
        int elapsed = 0;
        while (door().State != state && elapsed < limit) {
            MoveDoors(world, ms);
            elapsed += ms;
        }
        return elapsed;
    }
    World world;
    RecordingServices services;
};

TEST_F(DoorTest, AddDoorMarksItsCellsAndTakesAnAreaCode) {
    EXPECT_EQ(world.doors.Count(), 2);
    const LevelMap& map = world.map;
    EXPECT_EQ(map.TileKind[doorCell()], kTileDoor);
    EXPECT_EQ(map.TileCode[doorCell()], 1);
    EXPECT_EQ(map.Blocker[doorCell()], 1);
    // The leaf touches the walls north and south of a vertical door...
    EXPECT_EQ(map.TileKind[map.Cell(4, 1)], kTileBesideDoor);
    EXPECT_EQ(map.TileKind[map.Cell(4, 3)], kTileBesideDoor);
    // ...and west and east of a horizontal one.
    EXPECT_EQ(map.TileKind[map.Cell(1, 4)], kTileBesideDoor);
    EXPECT_EQ(map.TileKind[map.Cell(3, 4)], kTileBesideDoor);
    // The door cell takes the west (vertical) or north (horizontal) area.
    EXPECT_EQ(map.Plane0At(4, 2), kFirstAreaCode + 0);
    EXPECT_EQ(map.Plane0At(2, 4), kFirstAreaCode + 0);

    // Two doors in a line along their leaves: the second's leaf touches the
    // first, which stays a door the player can use.
    BuildLevel(world, {
                          "#####",
                          "#a|b#",
                          "#a|b#",
                          "#####",
                      });
    EXPECT_EQ(map.TileKind[map.Cell(2, 1)], kTileDoor);
    EXPECT_EQ(map.TileKind[map.Cell(2, 2)], kTileDoor);
    EXPECT_EQ(map.TileKind[map.Cell(2, 0)], kTileBesideDoor);
    EXPECT_EQ(map.TileKind[map.Cell(2, 3)], kTileBesideDoor);
    PlacePlayer(world, 1.5f, 1.5f, 0);
    world.input.Use = true;
    UseAction(world);
    EXPECT_EQ(world.doors.Doors[1].State, kDoorOpening);
}

TEST_F(DoorTest, OpensInAbout1024MsAtAnyFrameRate) {
    for (const int ms : {1, 16, 33, 143}) {
        SetUp();
        OpenDoor(world, 1);
        const int elapsed = RunUntil(kDoorOpen, ms);
        EXPECT_GE(elapsed, 1024) << ms;
        EXPECT_LT(elapsed, 1024 + ms) << ms;
        EXPECT_EQ(door().Position, kDoorFullyOpen);
        EXPECT_EQ(world.map.Blocker[doorCell()], 0);
    }
    // A frame longer than the whole opening opens it in one pass.
    SetUp();
    OpenDoor(world, 1);
    MoveDoors(world, 1100);
    EXPECT_EQ(door().State, kDoorOpen);
}

TEST_F(DoorTest, OpeningLinksTheAreasAndClosingUnlinksThem) {
    EXPECT_TRUE(AreaReachable(world, 0));
    EXPECT_FALSE(AreaReachable(world, 1));
    OpenDoor(world, 1);
    MoveDoors(world, 16);
    // Linked from the first pass on, while the leaf starts to move.
    EXPECT_EQ(world.areas.Links(0, 1), 1);
    EXPECT_EQ(world.areas.Links(1, 0), 1);
    EXPECT_TRUE(AreaReachable(world, 1));
    EXPECT_FALSE(AreaReachable(world, 2));
    ASSERT_EQ(services.tileSounds.size(), 1u);
    EXPECT_EQ(services.tileSounds[0], st_opendoor);

    RunUntil(kDoorOpen, 16);
    RunUntil(kDoorClosed, 16);
    EXPECT_EQ(world.areas.Links(0, 1), 0);
    EXPECT_FALSE(AreaReachable(world, 1));
    EXPECT_EQ(world.map.Blocker[doorCell()], 1);
}

TEST_F(DoorTest, ClosesByItselfAfter4286MsOpen) {
    OpenDoor(world, 1);
    RunUntil(kDoorOpen, 10);
    int open = 0;
    while (door().State == kDoorOpen && open < 10000) {
        MoveDoors(world, 2);
        open += 2;
    }
    EXPECT_EQ(open, kDoorOpenTimeMs);
    EXPECT_EQ(door().State, kDoorClosing);
    EXPECT_EQ(world.map.Blocker[doorCell()], 1);
    RunUntil(kDoorClosed, 16);
    EXPECT_EQ(door().Position, 0);
}

TEST_F(DoorTest, NeverClosesOnThePlayer) {
    struct Case {
        float x, y;
        bool keepsOpen;
    };
    // Door cell x is 4..5 in row 2; the player's box is 0.34375 each way.
    const Case cases[] = {
        {4.5f, 2.5f, true},  // in the door cell
        {3.7f, 2.5f, true},  // west, box reaches into the door's column
        {5.3f, 2.5f, true},  // east, box reaches into it
        {3.6f, 2.5f, false}, // box ends at 3.94
        {3.7f, 1.5f, false}, // another row
    };
    for (const Case& c : cases) {
        SetUp();
        OpenDoor(world, 1);
        RunUntil(kDoorOpen, 16);
        PlacePlayer(world, c.x, c.y, 0);
        for (int t = 0; t < kDoorOpenTimeMs + 2000; t += 16)
            MoveDoors(world, 16);
        if (c.keepsOpen)
            EXPECT_EQ(door().State, kDoorOpen) << c.x << "," << c.y;
        else
            EXPECT_NE(door().State, kDoorOpen) << c.x << "," << c.y;
    }
}

TEST_F(DoorTest, AClosingDoorReopensWhenSomethingEntersIt) {
    OpenDoor(world, 1);
    RunUntil(kDoorOpen, 16);
    CloseDoor(world, 1);
    MoveDoors(world, 100);
    ASSERT_EQ(door().State, kDoorClosing);
    world.map.Blocker[doorCell()] = kSolidBlocker; // something stands in it
    MoveDoors(world, 16);
    EXPECT_EQ(door().State, kDoorOpening);
    // Its links stayed: it never closed.
    EXPECT_EQ(world.areas.Links(0, 1), 1);
}

TEST_F(DoorTest, UseClosesAnOpenDoorAndReopensAClosingOne) {
    OperateDoor(world, 1);
    EXPECT_EQ(door().State, kDoorOpening);
    // Still blocking while it opens, so a second use cannot close it yet.
    OperateDoor(world, 1);
    EXPECT_EQ(door().State, kDoorOpening);
    RunUntil(kDoorOpen, 16);
    OperateDoor(world, 1);
    EXPECT_EQ(door().State, kDoorClosing);
    MoveDoors(world, 16);
    OperateDoor(world, 1);
    EXPECT_EQ(door().State, kDoorOpening);
}

TEST(AreaTest, LinksAreCountedAndFollowedThroughOtherAreas) {
    World world;
    world.player.PlayerArea = 3;
    InitAreas(world);
    EXPECT_TRUE(AreaReachable(world, 3));
    EXPECT_FALSE(AreaReachable(world, 5));
    ChangeAreaLink(world, 5, 7, 1); // a door 5-7 already open
    ConnectAreas(world);
    EXPECT_FALSE(AreaReachable(world, 7));
    ChangeAreaLink(world, 3, 5, 1);
    ChangeAreaLink(world, 3, 5, 1); // two doors between 3 and 5
    ConnectAreas(world);
    EXPECT_TRUE(AreaReachable(world, 5));
    EXPECT_TRUE(AreaReachable(world, 7));
    ChangeAreaLink(world, 3, 5, -1);
    ConnectAreas(world);
    EXPECT_TRUE(AreaReachable(world, 7)) << "one door of two still open";
    ChangeAreaLink(world, 3, 5, -1);
    ConnectAreas(world);
    EXPECT_FALSE(AreaReachable(world, 5));
    // A count never wraps below 0.
    ChangeAreaLink(world, 3, 5, -1);
    EXPECT_EQ(world.areas.Links(3, 5), 0);
    EXPECT_EQ(world.areas.Links(5, 3), 0);
    // Areas outside 0..99 are never reachable and never linked.
    ChangeAreaLink(world, 3, -1, 1);
    EXPECT_FALSE(AreaReachable(world, -1));
    EXPECT_FALSE(AreaReachable(world, 100));
}

TEST(AreaTest, OtherGameTypesHearEverywhere) {
    World world;
    world.gameType = 1;
    world.player.PlayerArea = 3;
    InitAreas(world);
    for (const int area : {0, 3, 50, 99})
        EXPECT_TRUE(AreaReachable(world, area));
}

} // namespace
} // namespace velmora
