/*
 * Feeds hand-made map planes to SetupGameLevel and checks the walls, doors, statics, player start,
 * counters and spawn requests that come out. Plan stores the planes in the stub services, and
 * setup fetches them from there through LoadMap, so Plan has to come before each new layout.
 * World, definition and services live for a whole test, so whatever one setup leaves behind is
 * still there when the next one runs. The last tests go on to operate the doors that setup has
 * placed.
 */
#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::BuildLevel;
using test::PlacePlayer;
using test::RecordingServices;

// A small definition built by hand: walls 1..3, door code 90 (locked 92),
// a solid object (code 24), a treasure (code 52), a standing guard class
// (stand codes 108, 144, 180, 216 by difficulty) and a boss (code 214).
GameDefinition SmallDefinition() {
    GameDefinition game;
    game.Amounts = {100, 100, 8, 99, 0, 8, 0, 8, 0, 8, 3, 9, 40000, 10};
    for (int code = 1; code <= 3; ++code) {
        WallDef wall;
        wall.Code = code;
        wall.NorthSouthFrames = {2 * (code - 1)};
        wall.EastWestFrames = {2 * (code - 1) + 1};
        game.WallDefs.push_back(wall);
    }
    DoorDef plain;
    // A door definition covers two map values: Code is the vertical door and Code + 1 the
    // horizontal one. So 90 and 91 both belong to definition 0, and the next one starts at 92.
    plain.Code = 90;
    DoorDef locked;
    locked.Code = 92;
    locked.Kind = dr_lock1;
    game.DoorDefs = {plain, locked};
    // The Type of an object is an index into this list: the barrel's 0 is the solid type, the
    // cross's 1 the treasure.
    game.ObjectTypes = {ObjectType{oc_solid, 0}, ObjectType{oc_treasure, 100}};
    ObjectDef barrel;
    barrel.MapCode = 24;
    barrel.Sprite = 10;
    barrel.Type = 0;
    ObjectDef cross;
    cross.MapCode = 52;
    cross.Sprite = 11;
    cross.Type = 1;
    ObjectDef terminator;
    terminator.MapCode = -1;
    game.ObjectDefs = {barrel, cross, terminator};
    // Fills the slots below FirstScriptClass with empty classes, so that the guard gets exactly
    // that index and the boss the one after it.
    game.Classes.resize(FirstScriptClass);
    ActorClass guard;
    // One base code per difficulty, each followed by three more for the other directions. 146 is
    // 144 + 2, a standing guard of difficulty 1 facing west; 221 is 220 + 1, a patrol of
    // difficulty 3.
    guard.SpawnStand = {108, 144, 180, 216};
    guard.SpawnPatrol = {112, 148, 184, 220};
    ActorClass boss;
    boss.Boss = true;
    boss.SpawnStand = {214, 214, 214, 214};
    game.Classes.push_back(guard);
    game.Classes.push_back(boss);
    EpisodeDef episode;
    episode.FirstMap = 0;
    // Ten maps make map 3 a valid entry of the episode, so the missing-map test fails in LoadMap
    // and not on the index.
    episode.Maps.resize(10);
    game.Episodes.push_back(episode);
    return game;
}

struct Spawned {
    WorldServices::SpawnKind kind;
    int actorClass, x, y, direction;
};

class LevelServices : public RecordingServices {
  public:
    // Only map 0 exists. The height follows from the cell count, 24 / 6 = 4, so Plan must have set
    // width, which starts at 0. The planes are copied, so changes that setup makes to the map
    // leave the stored ones as they were.
    bool LoadMap(int mapNumber, LevelMap& map) override {
        ++loads;
        if (mapNumber != 0)
            return false;
        map.MapWidth = width;
        map.MapHeight = static_cast<int>(planes[0].size()) / width;
        map.MapPlanes = planes;
        map.MapName = "Test";
        return true;
    }
    void LoadAreaNames(int chunk) override { areaNames = chunk; }
    void SetLevelFlats(int ceiling, int floor, int, int) override { flats = {ceiling, floor}; }
    int areaNames = -1;
    std::pair<int, int> flats{-1, -1};
    // Records the request and reports success, but creates no actor in the world.
    bool SpawnActor(World&, SpawnKind kind, int actorClass, int x, int y, int direction) override {
        spawned.push_back({kind, actorClass, x, y, direction});
        return true;
    }
    int width = 0;
    std::vector<std::vector<std::int32_t>> planes;
    std::vector<Spawned> spawned;
    int loads = 0;
};

class LevelSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = SmallDefinition();
        world.definition = &game;
        world.services = &services;
    }
    // 6 x 4 map: a room of area 0 (107) walled by 1; info plane empty.
    void Plan(std::vector<std::int32_t> plane0, std::vector<std::int32_t> info, bool ega = false) {
        services.width = 6;
        services.planes.assign(3, std::vector<std::int32_t>(24, 0));
        services.planes[0] = std::move(plane0);
        // EGA sets carry the info values in plane 2, others in plane 1. The plane not used stays
        // all zero.
        services.planes[ega ? 2 : 1] = std::move(info);
        world.egaDataSet = ega;
    }
    static std::vector<std::int32_t> Room() {
        return {1, 1,   1,   1,   1,   1, //
                1, 107, 107, 107, 107, 1, //
                1, 107, 107, 107, 107, 1, //
                1, 1,   1,   1,   1,   1};
    }
    // Takes pairs of cell and value. A cell is y * 6 + x, so 8 is (2, 1) and 15 is (3, 2).
    static std::vector<std::int32_t> Info(std::initializer_list<std::pair<int, int>> cells) {
        std::vector<std::int32_t> info(24, 0);
        for (const auto& [cell, v] : cells)
            info[cell] = v;
        return info;
    }
    GameDefinition game;
    World world;
    LevelServices services;
};

TEST_F(LevelSetupTest, BuildsWallsDoorsAndThePlayersStart) {
    auto plane0 = Room();
    plane0[8] = 2;   // wall of code 2 at (2, 1)
    plane0[15] = 91; // horizontal door of definition 0 at (3, 2)
    Plan(plane0, Info({{7, 20}}));
    ASSERT_TRUE(SetupGameLevel(world));
    const LevelMap& map = world.map;
    EXPECT_EQ(map.TileCode[8], 2);
    EXPECT_EQ(map.Blocker[8], 2);
    EXPECT_EQ(map.TileCode[0], 1);
    ASSERT_EQ(world.doors.Count(), 1);
    EXPECT_FALSE(world.doors.Doors[1].Vertical);
    EXPECT_EQ(map.TileKind[15], kTileDoor);
    // Cell 14 lies just west of the door. It is plain floor here and is marked all the same.
    EXPECT_EQ(map.TileKind[14], kTileBesideDoor);
    // Value 20 on a VGA set: start facing east (19 + 1).
    EXPECT_FLOAT_EQ(world.player.camera.PosX, 1.5f);
    EXPECT_FLOAT_EQ(world.player.camera.PosY, 1.5f);
    EXPECT_EQ(world.player.camera.Angle, 0);
    // Area numbers count from 107, the floor value under the start, so 107 gives area 0.
    EXPECT_EQ(world.player.PlayerArea, 0);
}

TEST_F(LevelSetupTest, AWallCodeThatIsAlsoADoorCodeBecomesADoor) {
    WallDef wall;
    wall.Code = 90;
    wall.NorthSouthFrames = {0};
    wall.EastWestFrames = {1};
    game.WallDefs.push_back(wall);
    auto plane0 = Room();
    plane0[9] = 90;
    Plan(plane0, Info({}));
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(world.map.TileKind[9], kTileDoor);
    // For a door, TileCode holds the door's number and no longer the map's code: 1 here, not 90.
    EXPECT_EQ(world.map.TileCode[9], 1);
    EXPECT_EQ(world.map.Blocker[9], 1);
}

TEST_F(LevelSetupTest, PlayerStartCodesDependOnTheDataSetAndTheLastWins) {
    Plan(Room(), Info({{7, 3}, {8, 19}, {9, 22}}));
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_FLOAT_EQ(world.player.camera.PosX, 3.5f) << "the last start in scan order";
    EXPECT_EQ(world.player.camera.Angle, 180);

    Plan(Room(), Info({{7, 3}, {8, 20}}), true);
    // Clears the position from the first run, so it cannot pass for a start found by the second.
    world.player = Player{};
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_FLOAT_EQ(world.player.camera.PosX, 1.5f) << "3 is an EGA start, 20 is not";
    EXPECT_EQ(world.player.camera.Angle, 270);
}

TEST_F(LevelSetupTest, PlacesStaticsAndCountsSecretsAndTreasure) {
    Plan(Room(), Info({{7, 24}, {8, 52}, {9, 98}, {10, 98}}));
    ASSERT_TRUE(SetupGameLevel(world));
    ASSERT_EQ(world.statics.StaticCount, 2);
    EXPECT_EQ(world.map.Blocker[7], kSolidBlocker) << "a solid object blocks";
    EXPECT_EQ(world.statics.Objects[0].Flags, 0);
    EXPECT_EQ(world.statics.Objects[1].Flags, kStaticPickup);
    EXPECT_FLOAT_EQ(world.statics.Objects[1].X, 2.5f);
    EXPECT_EQ(world.statics.Objects[1].Sprite, 11);
    EXPECT_EQ(world.counters.TreasureTotal, 1);
    // Each 98 in the info plane counts as one secret.
    EXPECT_EQ(world.counters.SecretTotal, 2);
}

TEST_F(LevelSetupTest, ActorsOfEasierDifficultiesAppearAtHarderOnes) {
    const auto info = Info({{7, 108}, {8, 146}, {9, 221}, {10, 214}});
    for (const int difficulty : {0, 3}) {
        Plan(Room(), info);
        // The list lives in the services and would otherwise still hold the spawns of the first
        // round.
        services.spawned.clear();
        world.player.Difficulty = difficulty;
        ASSERT_TRUE(SetupGameLevel(world));
        if (difficulty == 0) {
            // At difficulty 0 only 108 and the boss match. At 3 the codes of all lower
            // difficulties count too, so all four appear.
            ASSERT_EQ(services.spawned.size(), 2u);
            EXPECT_EQ(services.spawned[0].direction, 0);
            EXPECT_EQ(services.spawned[1].actorClass, FirstScriptClass + 1);
            EXPECT_EQ(services.spawned[1].direction, 8) << "bosses have no direction";
        } else {
            ASSERT_EQ(services.spawned.size(), 4u);
            EXPECT_EQ(services.spawned[1].direction, 4) << "146 = 144 + 2: facing west";
            EXPECT_EQ(services.spawned[2].kind, WorldServices::SpawnKind::Patrol);
            // Directions are in eighths of a turn, while codes step by quarters: 221 - 220 = 1,
            // doubled to 2.
            EXPECT_EQ(services.spawned[2].direction, 2);
        }
    }
}

TEST_F(LevelSetupTest, AmbushCellsTakeANeighboursArea) {
    auto plane0 = Room();
    plane0[7] = kAmbushCode;
    // The south neighbour, cell 13, still holds 107, so 110 can only result if east is tried
    // before south.
    plane0[8] = 110;
    plane0[1 * 6 + 4] = kAmbushCode;
    plane0[2 * 6 + 4] = 1; // (4, 1): walls east, north and south; area 107 west
    plane0[3] = 1;
    Plan(plane0, Info({}));
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(world.map.Plane0At(1, 1), 110) << "east neighbour first";
    EXPECT_EQ(world.map.Plane0At(4, 1), 107);

    plane0 = std::vector<std::int32_t>(24, 1);
    plane0[7] = kAmbushCode;
    Plan(plane0, Info({}));
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(world.map.Plane0At(1, 1), kAmbushCode) << "walled in: stays";
}

TEST_F(LevelSetupTest, AMissingMapFailsAndCountersResetOnlyForNewLevels) {
    Plan(Room(), Info({{9, 98}}));
    world.counters.KillCount = 5;
    // Stale values on purpose: zeros after setup then prove that setup cleared them.
    world.pushWall.Tics = 40; // left sliding by the last level
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(world.counters.KillCount, 0);
    EXPECT_EQ(world.pushWall.Tics, 0);
    world.player.CurrentMap = 3;
    EXPECT_FALSE(SetupGameLevel(world));
}

TEST_F(LevelSetupTest, TheMapsSettingsGiveTheFlatsAndAreaNames) {
    game.Episodes[0].Maps[0].CeilingColor = 12;
    game.Episodes[0].Maps[0].FloorColor = 34;
    game.Episodes[0].Maps[0].AreaNames = 140;
    Plan(Room(), Info({}));
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(services.flats, std::make_pair(12, 34));
    EXPECT_EQ(services.areaNames, 140);
    // Blake Stone maps carry their flats in plane 1.
    game.GameType = gt_blakestone;
    world.gameType = gt_blakestone;
    // A marker cell is followed by its value, ceiling in the high byte and floor in the low one.
    // After 0xFE00 come the colours, 0x0A and 0x0B. After 0xFB00 come the textures, each raised by
    // 125: 1 gives 126 and 2 gives 127.
    auto info = Info({{3, 0xFE00}, {4, 0x0A0B}, {13, 0xFB00}, {14, 0x0102}});
    Plan(Room(), info);
    ASSERT_TRUE(SetupGameLevel(world));
    EXPECT_EQ(services.flats, std::make_pair(0x0A, 0x0B));
    // Setup writes these into the definition itself, so they remain in game after the call.
    EXPECT_EQ(game.Episodes[0].Maps[0].CeilingTexture, 1 + 125);
    EXPECT_EQ(game.Episodes[0].Maps[0].FloorTexture, (0x0102 + 125) & 0xFF);
}

TEST_F(LevelSetupTest, LockedDoorsNeedTheirKey) {
    auto plane0 = Room();
    plane0[9] = 92; // locked vertical door at (3, 1)
    Plan(plane0, Info({{7, 20}}));
    ASSERT_TRUE(SetupGameLevel(world));
    PlacePlayer(world, 2.5f, 1.5f, 0);
    OperateDoor(world, 1);
    EXPECT_EQ(world.doors.Doors[1].State, kDoorClosed);
    EXPECT_EQ(services.Count(st_noway), 1);
    // Key 0 is the one that dr_lock1 asks for.
    GiveKey(world, 0);
    OperateDoor(world, 1);
    EXPECT_EQ(world.doors.Doors[1].State, kDoorOpening);
}

TEST_F(LevelSetupTest, OneWayDoorsOpenFromOneSideOnly) {
    for (const int kind : {dr_nwonly, dr_seonly}) {
        game.DoorDefs[0].Kind = kind;
        auto plane0 = Room();
        plane0[9] = 90; // vertical door at (3, 1): centre x = 3.5
        Plan(plane0, Info({{7, 20}}));
        ASSERT_TRUE(SetupGameLevel(world));
        PlacePlayer(world, 2.5f, 1.5f, 0); // west of it
        OperateDoor(world, 1);
        const bool fromWest = world.doors.Doors[1].State == kDoorOpening;
        // Closed by hand, so that the second attempt starts from the same state as the first.
        world.doors.Doors[1].State = kDoorClosed;
        PlacePlayer(world, 4.5f, 1.5f, 180); // east of it
        OperateDoor(world, 1);
        const bool fromEast = world.doors.Doors[1].State == kDoorOpening;
        // The player at x = 2.5 can open dr_seonly and the one at 4.5 can open dr_nwonly. The
        // letters therefore do not name the side the player stands on.
        EXPECT_EQ(fromWest, kind == dr_seonly) << kind;
        EXPECT_EQ(fromEast, kind == dr_nwonly) << kind;
    }
}

} // namespace
} // namespace velmora
