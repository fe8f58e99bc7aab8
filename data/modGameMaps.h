// The map files: MAPHEAD (RLEW tag and map header offsets) and GAMEMAPS or
// MAPTEMP (each map's header and its compressed planes). The headers are read
// at start; one map's planes are decoded on demand for the level set-up.
// Planes are Carmack-compressed around RLEW; MAPTEMP planes carry RLEW only.
#pragma once

#include "data/ByteReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

constexpr int kMaxMaps = 100;
constexpr std::uint8_t kCarmackNearTag = 0xA7;
constexpr std::uint8_t kCarmackFarTag = 0xA8;

struct MapHeaderRecord {
    std::vector<std::int32_t> PlaneStarts;
    std::vector<std::int16_t> PlaneLengths;
    int Width = 0;
    int Height = 0;
    std::string Name; // as stored, padding included
};

struct GameMapsState {
    std::uint16_t RlewTag = 0;
    int PlaneCount = 3;
    int MapNameLength = 16;
    int MapCount = 0;
    std::vector<std::int32_t> MapHeaderOffsets; // the 100 offsets of the header file
    std::vector<MapHeaderRecord> MapHeaderTable; // 0 .. MapCount - 1
    std::uint8_t NearTag = kCarmackNearTag;
    std::uint8_t FarTag = kCarmackFarTag;
    std::unique_ptr<DataFile> MapDataFile;

    // The map loaded last: PlaneCount planes of MapWidth x MapHeight cells, row
    // by row, each an unsigned 16-bit value.
    std::vector<std::vector<std::int32_t>> MapPlanes;
    int MapWidth = 0;
    int MapHeight = 0;
    std::string MapName; // cut at its first NUL, blanks trimmed
};

const GameMapsState& GameMaps();

// Sets the tags, then LoadMapHeader and LoadMapData.
bool InitializeGAMEMAPS();
bool LoadMapHeader();
bool LoadMapData();
// Decodes map index (0-based in the file) into MapPlanes.
bool LoadMap(int index);
void ReleaseGameMaps();

// expandedLength bytes (rounded to words) of Carmack-compressed source into
// output, which is resized to hold them.
bool CarmackExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                   std::int16_t expandedLength);
// RLEW-expands source into output (sized by the caller) with the file's tag.
bool RLEWExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output);
bool RLEWExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                std::uint16_t rlewTag);

// The stored name as the game shows it.
std::string CleanMapName(const std::string& stored);

} // namespace velmora
