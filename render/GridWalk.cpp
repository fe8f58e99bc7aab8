/*
 * Sends one ray per screen column from the camera through the level grid, going from grid line to
 * grid line. Every cell entered is marked in SeenTiles; empty cells, doors and moving push walls
 * let the ray go on, while any other tile ends it and yields a wall face. Faces keep the cell,
 * side and step direction, from which WallFaceEnds later works out the end points for drawing.
 */
#include "render/GridWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

void WalkGrid(const Camera& camera, LevelMap& map, GridWalkResult& result) {
    result.Clear();
    std::fill(map.SeenTiles.begin(), map.SeenTiles.end(), std::uint8_t{0});
    // With the camera off the map, the result stays empty and no cell is marked.
    if (!map.InMap(camera.TileX, camera.TileY))
        return;
    const int width = map.MapWidth;
    const std::int16_t* tileCode = map.TileCode.data();
    const std::int32_t* tileKind = map.TileKind.data();
    std::uint8_t* seen = map.SeenTiles.data();

    // The face added last, kept across columns. Only repeats in a row are merged, so a face seen
    // again after another one is listed twice.
    int lastX = -1;
    int lastY = -1;
    int lastSide = -1;
    for (int column = 0; column < kRayCount; ++column) {
        // Runs from -1 at column 0 through 0 at column 160 to 0.99375 at column 319.
        const float d = 2.0f * static_cast<float>(column) / static_cast<float>(kRayCount) - 1.0f;
        float rayX = camera.DirX - camera.PlaneX * d;
        float rayY = camera.DirY - camera.PlaneY * d;
        // Both components are divisors below, so zero is replaced by a tiny value.
        if (rayX == 0.0f)
            rayX = 0.00001f;
        if (rayY == 0.0f)
            rayY = 0.00001f;
        int cellX = camera.TileX;
        int cellY = camera.TileY;
        seen[cellX + cellY * width] = 1;
        // Ray length between two vertical grid lines, and below between two horizontal ones: a ray
        // of (3, 4) gives 1.67 and 1.25.
        const float deltaX = std::sqrt(rayY * rayY / (rayX * rayX) + 1.0f);
        const float deltaY = std::sqrt(rayX * rayX / (rayY * rayY) + 1.0f);
        int stepX = 1;
        int stepY = 1;
        float sideX = 0.0f;
        float sideY = 0.0f;
        // Distance to the first vertical line: from PosX 2.25 it is 0.75 * deltaX going right and
        // 0.25 * deltaX going left.
        if (rayX >= 0.0f) {
            sideX = (static_cast<float>(cellX + 1) - camera.PosX) * deltaX;
        } else {
            stepX = -1;
            sideX = (camera.PosX - static_cast<float>(cellX)) * deltaX;
        }
        if (rayY >= 0.0f) {
            sideY = (static_cast<float>(cellY + 1) - camera.PosY) * deltaY;
        } else {
            stepY = -1;
            sideY = (camera.PosY - static_cast<float>(cellY)) * deltaY;
        }
        for (;;) {
            int side = 0;
            // Crosses whichever line is nearer; on a tie the horizontal one.
            if (sideX >= sideY) {
                sideY += deltaY;
                cellY += stepY;
                side = 1;
            } else {
                sideX += deltaX;
                cellX += stepX;
            }
            if (cellX < 0 || cellY < 0 || cellX >= width || cellY >= map.MapHeight)
                break;
            const int cell = cellX + cellY * width;
            seen[cell] = 1;
            const std::int16_t code = tileCode[cell];
            if (code == 0)
                continue;
            const std::int32_t kind = tileKind[cell];
            if (kind == kTileDoor) {
                // A door cell's code is its door number, listed once however many rays cross it.
                if (std::find(result.Doors.begin(), result.Doors.end(), code) == result.Doors.end())
                    result.Doors.push_back(code);
                continue;
            }
            if (kind == kTileMovingPushWall) {
                result.PushWallCode = code;
                continue;
            }
            int doorSideOf = 0;
            if (kind == kTileBesideDoor) {
                // Steps back to the cell the ray came from, which is on the map because the ray
                // was already there.
                const int backX = side == 0 ? cellX - stepX : cellX;
                const int backY = side == 1 ? cellY - stepY : cellY;
                const int back = backX + backY * width;
                if (tileKind[back] == kTileDoor)
                    doorSideOf = tileCode[back];
            }
            if (cellX != lastX || cellY != lastY || side != lastSide) {
                lastX = cellX;
                lastY = cellY;
                lastSide = side;
                WallFace face;
                face.CellX = cellX;
                face.CellY = cellY;
                face.Side = side;
                face.StepX = stepX;
                face.StepY = stepY;
                face.DoorSideOf = doorSideOf;
                face.FirstColumn = column;
                result.Faces.push_back(face);
            }
            break;
        }
    }
}

void WallFaceEnds(const WallFace& face, float& x1, float& y1, float& x2, float& y2) {
    const auto cx = static_cast<float>(face.CellX);
    const auto cy = static_cast<float>(face.CellY);
    // The step direction tells which of two opposite faces was hit: a ray going east meets the
    // west face, so cell (5, 3) gives (5, 3) to (5, 4).
    if (face.Side == 1) {
        if (face.StepY == 1) { // north face
            x1 = cx + 1.0f, y1 = cy, x2 = cx, y2 = cy;
        } else { // south face
            x1 = cx, y1 = cy + 1.0f, x2 = cx + 1.0f, y2 = cy + 1.0f;
        }
    } else if (face.StepX == 1) { // west face
        x1 = cx, y1 = cy, x2 = cx, y2 = cy + 1.0f;
    } else { // east face
        x1 = cx + 1.0f, y1 = cy + 1.0f, x2 = cx + 1.0f, y2 = cy;
    }
}

} // namespace velmora
