// Writes map header and map data files: GAMEMAPS (Carmack around RLEW) or
// MAPTEMP (RLEW only), with the plain header or one of the two TED6 forms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

enum class MapHeaderForm {
    Plain,   // tag and 100 offsets; 3 planes, 16-byte names
    Ted6v10, // "TED6v1.0": the plane count follows the tag
    Ted6v11, // "TED6v1.1": plane count and name length follow the tag
};

struct MapContent {
    std::string Name;
    int Width = 64;
    int Height = 64;
    // One plane per map plane, Width x Height values row by row. An empty
    // plane is written absent: no data, start and length 0.
    std::vector<std::vector<std::uint16_t>> Planes;
};

struct MapSetContent {
    std::uint16_t RlewTag = 0xABCD;
    int PlaneCount = 3;
    int NameLength = 16; // stored only by Ted6v11; 16 otherwise
    MapHeaderForm Form = MapHeaderForm::Plain;
    bool RlewOnly = false; // MAPTEMP
    std::vector<MapContent> Maps;
};

struct MapFiles {
    std::vector<std::uint8_t> Header; // MAPHEAD
    std::vector<std::uint8_t> Data;   // GAMEMAPS or MAPTEMP
};

MapFiles WriteMapFiles(const MapSetContent& content);

// RLEW: the expanded byte length, then words, runs as tag, count, value.
std::vector<std::uint8_t> RlewCompress(std::span<const std::uint16_t> words, std::uint16_t tag);
// Carmack over a byte string of whole words (the RLEW data).
std::vector<std::uint8_t> CarmackCompress(std::span<const std::uint8_t> bytes);

} // namespace velmora
