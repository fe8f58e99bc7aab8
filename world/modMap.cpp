/*
 * Builds a playable level from the planes of a map. SetupGameLevel drives the work: it has the map
 * loaded, empties the shared grids, settles the ceiling and floor, and then runs the set-up steps
 * in a fixed order. Walls and doors come from plane 0, while the player's start, objects, actors
 * and the count of push walls come from the info plane. The steps pass results on through the
 * grids and plane 0, which they also rewrite, so their order matters.
 */
#include "world/modMap.h"

#include "core/modGlobal.h"
#include "data/modGameMaps.h"
#include "world/Definitions.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <utility>

namespace velmora {

std::int32_t LevelMap::PlaneValue(int plane, int cell) const {
    if (plane < 0 || plane >= static_cast<int>(MapPlanes.size()))
        return 0;
    const auto& values = MapPlanes[plane];
    // The limit is the plane's own size, not the map's, so a plane shorter than the map reads as 0
    // past its end.
    if (cell < 0 || cell >= static_cast<int>(values.size()))
        return 0;
    return values[cell];
}

// A write to a missing plane or cell is dropped without a sign to the caller.
void LevelMap::SetPlaneValue(int plane, int cell, std::int32_t value) {
    if (plane < 0 || plane >= static_cast<int>(MapPlanes.size()))
        return;
    auto& values = MapPlanes[plane];
    if (cell >= 0 && cell < static_cast<int>(values.size()))
        values[cell] = value;
}

void LevelMap::ResetGrids(int width, int height) {
    MapWidth = width;
    MapHeight = height;
    // Both factors are widened first so that the product is not formed in int.
    const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Using assign rather than resize overwrites old values even when the new level has the same
    // size.
    TileCode.assign(cells, 0);
    Blocker.assign(cells, 0);
    TileKind.assign(cells, kTilePlain);
    SeenTiles.assign(cells, 0);
}

int InfoPlaneIndex(bool egaDataSet) {
    return egaDataSet ? 2 : 1;
}

} // namespace velmora

namespace velmora {

namespace {

constexpr int kBlakeTextureMarker = 0xFB00;
constexpr int kBlakeColourMarker = 0xFE00;

// Classes with a spawn code 0 have none for that use.
bool InRange(int v, int first, int count) {
    // With first 20 and count 4 this accepts 20 to 23. Without the test for 0, an unused code
    // would claim values 1 to 3.
    return first > 0 && v >= first && v < first + count;
}

// Tries the actor classes on info-plane value v; true when one claims it.
bool ScanActor(World& world, int v, int x, int y, int& skipped) {
    const GameDefinition& game = *world.definition;
    using Kind = WorldServices::SpawnKind;
    auto spawn = [&](Kind kind, int c, int direction) {
        if (!world.services->SpawnActor(world, kind, c, x, y, direction))
            ++skipped;
        // True means that a class claimed the value, even if the service refused the actor; the
        // search ends and the refusal is only counted.
        return true;
    };
    // The difficulty indexes SpawnStand and SpawnPatrol below, so it must lie inside them.
    const int difficulty = std::clamp(world.player.Difficulty, 0, DifficultyCount - 1);
    for (int c = FirstScriptClass; c < static_cast<int>(game.Classes.size()); ++c) {
        const ActorClass& actor = game.Classes[c];
        if (actor.IsProjectile)
            continue;
        if (actor.SpawnDead > 0 && v == actor.SpawnDead)
            return spawn(Kind::Dead, c, 8);
        // Codes of the easier levels count too: difficulty 2 tries the codes of 0, 1 and 2, so
        // harder games add actors to those of easier ones.
        for (int d = 0; d <= difficulty; ++d) {
            const int stand = actor.SpawnStand[d];
            const int patrol = actor.SpawnPatrol[d];
            if (actor.Boss) {
                if (InRange(v, stand, 1))
                    return spawn(Kind::Stand, c, 8);
                if (InRange(v, patrol, 1))
                    return spawn(Kind::Patrol, c, 8);
            } else {
                // Four successive codes carry the direction, in steps of two: with stand 108,
                // value 110 gives direction 4. Bosses and dead actors have one code each and pass
                // 8 instead.
                if (InRange(v, stand, 4))
                    return spawn(Kind::Stand, c, (v - stand) * 2);
                if (InRange(v, patrol, 4))
                    return spawn(Kind::Patrol, c, (v - patrol) * 2);
            }
        }
    }
    return false;
}

} // namespace

void SetupWalls(World& world) {
    LevelMap& map = world.map;
    if (!world.definition)
        return;
    // A table indexed by code costs one lookup a cell instead of a walk through the wall
    // definitions.
    std::vector<bool> isWall(65536, false);
    for (const WallDef& wall : world.definition->WallDefs)
        if (wall.Code > 0 && wall.Code < 65536)
            isWall[wall.Code] = true;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        const int v = map.PlaneValue(0, cell);
        if (v > 0 && v < 65536 && isWall[v]) {
            map.TileCode[cell] = static_cast<std::int16_t>(v);
            map.Blocker[cell] = static_cast<std::int16_t>(v);
            // TileCode holds wall codes and door numbers alike; TileKind tells them apart.
            map.TileKind[cell] = kTilePlain;
        }
    }
}

// Must follow SetupWalls, which sets TileKind of each wall to plain and would wipe the marks
// AddDoor leaves beside a door.
void SetupDoors(World& world) {
    LevelMap& map = world.map;
    if (!world.definition)
        return;
    const auto& doors = world.definition->DoorDefs;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        const int v = map.PlaneValue(0, cell);
        if (v < 1)
            continue;
        for (int d = 0; d < static_cast<int>(doors.size()); ++d) {
            // Each definition covers two codes: with Code 90, 90 is a vertical door and 91 a
            // horizontal one. The first matching definition wins.
            if (v == doors[d].Code || v == doors[d].Code + 1) {
                AddDoor(world, cell, v == doors[d].Code, d);
                break;
            }
        }
    }
}

void ScanInfoPlane(World& world) {
    LevelMap& map = world.map;
    const int plane = InfoPlaneIndex(world.egaDataSet);
    // Four codes in a row give the start direction: with 19 as the first, 21 passes direction 2 to
    // SpawnPlayer.
    const int firstStart = world.egaDataSet ? 1 : 19;
    int skipped = 0;
    for (int y = 0; y < map.MapHeight; ++y) {
        for (int x = 0; x < map.MapWidth; ++x) {
            const int v = map.PlaneValue(plane, map.Cell(x, y));
            if (v <= 0)
                continue;
            if (v >= firstStart && v < firstStart + 4) {
                SpawnPlayer(world, x, y, v - firstStart);
                continue;
            }
            if (v == kPushWallMarker) {
                // Push walls are only counted here. The marker stays in the plane, where UseAction
                // looks for it.
                world.counters.SecretTotal += 1;
                continue;
            }
            if (!world.definition)
                continue;
            const auto& objects = world.definition->ObjectDefs;
            int k = -1;
            for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
                if (objects[i].MapCode == v) {
                    k = i;
                    break;
                }
            }
            if (k >= 0) {
                SpawnStatic(world, x, y, k);
                continue;
            }
            ScanActor(world, v, x, y, skipped);
        }
    }
    if (skipped > 0)
        WriteDebugLog("ScanInfoPlane: " + std::to_string(skipped) +
                      " actors skipped: no actor engine is installed");
}

// Runs after ScanInfoPlane, so plane 0 still shows the ambush code while actors are spawned.
void SetupAmbushTiles(World& world) {
    LevelMap& map = world.map;
    for (int y = 0; y < map.MapHeight; ++y) {
        for (int x = 0; x < map.MapWidth; ++x) {
            const int cell = map.Cell(x, y);
            if (map.PlaneValue(0, cell) != kAmbushCode)
                continue;
            map.TileCode[cell] = 0;
            for (const auto& [dx, dy] :
                 {std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}, std::pair{-1, 0}}) {
                // The order is east, north, south, west. Cells are rewritten in place, so of two
                // ambush cells side by side the right one can take the code the left one has just
                // received. With no area code around, the cell keeps 106.
                const int v = map.Plane0At(x + dx, y + dy);
                if (v >= kFirstAreaCode) {
                    map.SetPlaneValue(0, cell, v);
                    break;
                }
            }
        }
    }
}

bool SetupGameLevel(World& world) {
    WriteDebugLog("SetupGameLevel");
    WorldServices& services = *world.services;
    services.StopAllSounds();
    MapSettings* settings = CurrentMapSettings(world);
    if (settings && settings->StartText >= 0)
        services.ShowStartText(settings->StartText);
    if (!world.loadedGame)
        world.counters = LevelCounters{};

    int firstMap = 0;
    if (world.definition && world.player.CurrentEpisode >= 0 &&
        world.player.CurrentEpisode < static_cast<int>(world.definition->Episodes.size()))
        firstMap = world.definition->Episodes[world.player.CurrentEpisode].FirstMap;
    // A failed load returns before the grids are reset or any door, object or actor is set up.
    if (!services.LoadMap(firstMap + world.player.CurrentMap, world.map) ||
        world.map.MapPlanes.empty()) {
        services.DrawAllStatus();
        return false;
    }
    LevelMap& map = world.map;
    map.ResetGrids(map.MapWidth, map.MapHeight);
    // Missing planes are filled with zeros because SetPlaneValue drops writes to a plane that does
    // not exist.
    if (map.MapPlanes.size() < 3)
        map.MapPlanes.resize(
            3, std::vector<std::int32_t>(static_cast<std::size_t>(map.CellCount()), 0));

    if (world.gameType == gt_blakestone && settings) {
        // A marker's values are in the cell after it, so the last cell cannot be a marker. If w is
        // 0x0A05, a texture marker gives ceiling 10 + 125 = 135 and floor 5 + 125 = 130; a colour
        // marker gives 10 and 5.
        for (int cell = 0; cell + 1 < map.CellCount(); ++cell) {
            const int v = map.PlaneValue(1, cell);
            const int w = map.PlaneValue(1, cell + 1);
            if (v == kBlakeTextureMarker) {
                settings->CeilingTexture = ((w >> 8) & 0xFF) + 125;
                settings->FloorTexture = (w + 125) & 0xFF;
            } else if (v == kBlakeColourMarker) {
                settings->CeilingColor = (w >> 8) & 0xFF;
                settings->FloorColor = w & 0xFF;
            }
        }
    }
    // Must follow the marker scan, which may have replaced these values.
    if (settings) {
        services.SetLevelFlats(settings->CeilingColor, settings->FloorColor,
                               settings->CeilingTexture, settings->FloorTexture);
        if (settings->AreaNames >= 0)
            services.LoadAreaNames(settings->AreaNames);
    }

    // The tables are emptied before the steps below fill them; doing it later would lose the new
    // doors and objects.
    InitDoors(world);
    InitStatics(world);
    services.InitActors(world);
    // A block still sliding when the last level ended must not move cells
    // of this one.
    StopPushWall(world);
    SetupWalls(world);
    SetupDoors(world);
    WriteDebugLog("Scanning info plane");
    ScanInfoPlane(world);
    WriteDebugLog("done");
    if (!world.egaDataSet)
        SetupAmbushTiles(world);
    if (PictureRoleDefined(world, pt_entering))
        services.ShowEnteringScreen(world);
    services.DrawAllStatus();
    return true;
}

bool LoadLevelMap(int mapNumber, LevelMap& map) {
    if (!velmora::LoadMap(mapNumber))
        return false;
    const GameMapsState& maps = GameMaps();
    map.MapWidth = maps.MapWidth;
    map.MapHeight = maps.MapHeight;
    map.MapName = maps.MapName;
    // The planes are copied, so the area codes written during set-up do not alter the decoded map.
    // After a failed load the level is left as it was.
    map.MapPlanes = maps.MapPlanes;
    return true;
}

} // namespace velmora
