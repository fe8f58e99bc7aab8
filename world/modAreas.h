// modAreas: which areas are joined to the player's through open doors.
// Door and actor sounds are heard, and actors notice the player, only in
// those areas. Only the gt_normal game type uses areas.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

struct World;

constexpr int kAreaCount = 100;

struct AreaTable {
    // Open doors between each pair of areas, kept symmetric by the doors.
    std::array<std::uint8_t, kAreaCount * kAreaCount> AreaLinks{};
    std::array<bool, kAreaCount> AreaByPlayer{};

    std::uint8_t Links(int a, int b) const { return AreaLinks[a * kAreaCount + b]; }
};

bool IsValidArea(int area);
bool AreasUsed(const World& world);
bool AreaReachable(const World& world, int area);
void InitAreas(World& world);
void ConnectAreas(World& world);
void RecursiveConnect(World& world, int area);
// Adds delta (+1 or -1) to the links between a and b in both directions.
void ChangeAreaLink(World& world, int a, int b, int delta);

} // namespace velmora
