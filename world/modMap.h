// modMap: the live level. The grids that the 3D view, movement, doors, push
// walls and actors share, built from the current map's planes by level
// set-up, and the level's counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct World;

// TileKind values.
enum TileKindValue : std::int32_t {
    kTilePlain = 0,
    kTileDoor = 1,
    kTileBesideDoor = 2, // drawn with the door-side texture
    kTileMovingPushWall = 3,
};

// Blocker values other than wall codes, door numbers and -actor.
constexpr std::int16_t kSolidBlocker = 0x7FFF;    // solid objects and exit gates
constexpr std::int16_t kExplodingBlocker = 32766; // a key or weak wall blowing up
constexpr int kExplosionWallCode = 32766;

// Plane-0 and plane-1 codes with a fixed meaning.
constexpr int kFirstAreaCode = 107; // area = code - 107
constexpr int kAmbushCode = 106;
constexpr int kPushWallMarker = 98; // plane 1
constexpr int kVictoryCell = 99;    // plane 1
constexpr int kElevatorSwitch = 21; // TileCode; 22 once thrown

struct LevelMap {
    int MapWidth = 0;
    int MapHeight = 0;
    std::string MapName;
    // Planes of width x height values 0..65535; a missing plane reads as 0.
    std::vector<std::vector<std::int32_t>> MapPlanes;
    std::vector<std::int16_t> TileCode;
    std::vector<std::int16_t> Blocker;
    std::vector<std::int32_t> TileKind;
    std::vector<std::uint8_t> SeenTiles;

    int CellCount() const { return MapWidth * MapHeight; }
    bool InMap(int x, int y) const { return x >= 0 && y >= 0 && x < MapWidth && y < MapHeight; }
    int Cell(int x, int y) const { return x + y * MapWidth; }
    std::int32_t PlaneValue(int plane, int cell) const;
    void SetPlaneValue(int plane, int cell, std::int32_t value);
    // Plane 0 at (x, y), 0 outside the map.
    std::int32_t Plane0At(int x, int y) const {
        return InMap(x, y) ? PlaneValue(0, Cell(x, y)) : 0;
    }

    // Sizes the grids for width x height with everything zero (planes kept).
    void ResetGrids(int width, int height);
};

struct LevelCounters {
    int LevelTime = 0;
    int SecretsFound = 0;
    int SecretTotal = 0;
    int TreasureFound = 0;
    int TreasureTotal = 0;
    int KillCount = 0;
    int KillTotal = 0;
    float DeathCamX = 0.0f;
    float DeathCamY = 0.0f;
    bool VictoryActive = false;
};

// The info plane: plane 2 on EGA data sets, plane 1 otherwise.
int InfoPlaneIndex(bool egaDataSet);

// Steps of SetupGameLevel; exposed for SetupGameLevel and the tests.
void SetupWalls(World& world);
void SetupDoors(World& world);
void ScanInfoPlane(World& world);
void SetupAmbushTiles(World& world);

// Builds the level for the player's CurrentEpisode and CurrentMap from
// planes already loaded into world.map (the caller loads the map file).
// Steps that draw or load chunks go through the world's services.
bool SetupGameLevel(World& world);

// Decodes map number n of the loaded map file into the level's planes, size
// and name (what the services' LoadMap does for the game); false when the map
// cannot be loaded.
bool LoadLevelMap(int mapNumber, LevelMap& map);

} // namespace velmora
