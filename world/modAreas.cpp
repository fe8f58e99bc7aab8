#include "world/modAreas.h"

#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kNormalGame = 0;
}

bool IsValidArea(int area) {
    return area >= 0 && area < kAreaCount;
}

bool AreasUsed(const World& world) {
    return world.gameType == kNormalGame;
}

bool AreaReachable(const World& world, int area) {
    if (!AreasUsed(world))
        return true;
    // Cells without an area code (a door between two walls) are heard nowhere.
    return IsValidArea(area) && world.areas.AreaByPlayer[area];
}

void InitAreas(World& world) {
    AreaTable& areas = world.areas;
    if (!AreasUsed(world)) {
        areas.AreaByPlayer.fill(true);
        return;
    }
    areas.AreaByPlayer.fill(false);
    areas.AreaLinks.fill(0);
    if (IsValidArea(world.player.PlayerArea))
        areas.AreaByPlayer[world.player.PlayerArea] = true;
}

void ConnectAreas(World& world) {
    if (!AreasUsed(world))
        return;
    world.areas.AreaByPlayer.fill(false);
    const int area = world.player.PlayerArea;
    if (!IsValidArea(area))
        return;
    world.areas.AreaByPlayer[area] = true;
    RecursiveConnect(world, area);
}

void RecursiveConnect(World& world, int area) {
    if (!AreasUsed(world) || !IsValidArea(area))
        return;
    AreaTable& areas = world.areas;
    for (int i = 0; i < kAreaCount; ++i) {
        if (areas.Links(i, area) != 0 && !areas.AreaByPlayer[i]) {
            areas.AreaByPlayer[i] = true;
            RecursiveConnect(world, i);
        }
    }
}

void ChangeAreaLink(World& world, int a, int b, int delta) {
    if (!IsValidArea(a) || !IsValidArea(b))
        return;
    // Counts stay in 0..255: a door whose side areas changed while it was
    // open (a push wall beside it) must not wrap a count to 255 and join
    // two areas for good.
    auto& links = world.areas.AreaLinks;
    for (const int at : {a * kAreaCount + b, b * kAreaCount + a})
        links[at] = static_cast<std::uint8_t>(std::clamp(links[at] + delta, 0, 255));
}

} // namespace velmora
