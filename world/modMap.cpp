#include "world/modMap.h"

#include "world/World.h"

namespace velmora {

std::int32_t LevelMap::PlaneValue(int plane, int cell) const {
    if (plane < 0 || plane >= static_cast<int>(MapPlanes.size()))
        return 0;
    const auto& values = MapPlanes[plane];
    if (cell < 0 || cell >= static_cast<int>(values.size()))
        return 0;
    return values[cell];
}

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
    const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    TileCode.assign(cells, 0);
    Blocker.assign(cells, 0);
    TileKind.assign(cells, kTilePlain);
    SeenTiles.assign(cells, 0);
}

int InfoPlaneIndex(bool egaDataSet) { return egaDataSet ? 2 : 1; }

} // namespace velmora
