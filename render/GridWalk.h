// The 3D view's grid walk: 320 rays through the level's grid decide which
// wall faces, doors and push-wall block can be seen and mark the cells the
// rays crossed. Pure geometry on LevelMap; drawing is modDraw3D's.
#pragma once

#include "world/modMap.h"
#include "world/modPlayer.h"

#include <cstdint>
#include <vector>

namespace velmora {

constexpr int kRayCount = 320;

// A face a ray stopped at. Side 1: reached across a horizontal grid line
// (a north or south face); side 0: across a vertical one.
struct WallFace {
    std::int32_t CellX = 0;
    std::int32_t CellY = 0;
    std::int32_t Side = 0;
    std::int32_t StepX = 0;
    std::int32_t StepY = 0;
    // Door number whose cell the ray came from when this is a wall beside a
    // door seen from the door's cell (drawn with the door-side texture); 0
    // for an ordinary wall face.
    std::int32_t DoorSideOf = 0;
    std::int32_t FirstColumn = 0; // first of the columns that saw it
};

struct GridWalkResult {
    std::vector<WallFace> Faces;     // in drawing order, consecutive repeats merged
    std::vector<std::int32_t> Doors; // door numbers in first-seen order
    std::int32_t PushWallCode = 0;   // TileCode of a moving push-wall cell seen, 0 none
    void Clear() {
        Faces.clear();
        Doors.clear();
        PushWallCode = 0;
    }
};

// Walks every column; SeenTiles is rebuilt. Rays that would leave the map
// (an unenclosed map) stop at its edge without a face.
void WalkGrid(const Camera& camera, LevelMap& map, GridWalkResult& result);

// The two ends of a wall face as map points; the texture's left edge is at
// the first.
void WallFaceEnds(const WallFace& face, float& x1, float& y1, float& x2, float& y2);

} // namespace velmora
