/*
 * Slides one wall block cell by cell across the map, with its whole state in world.pushWall.
 * PushWall starts it and reserves the cell ahead; MovePushWall, called with each pass's
 * milliseconds, turns time into tics and shifts the map entries at each cell boundary.
 * StopPushWall ends the run, after which another block can start.
 */
#include "world/modPushWall.h"

#include "world/World.h"

#include <cmath>

namespace velmora {

namespace {
constexpr float kMsPerTic = 14.285714f;
constexpr int kTicsPerCell = 128;
} // namespace

int PushStepX(int direction) {
    return direction == 1 ? 1 : direction == 3 ? -1 : 0;
}
int PushStepY(int direction) {
    return direction == 0 ? -1 : direction == 2 ? 1 : 0;
}

// A call is ignored while a block is sliding, outside the map or on a cell without a tile code.
void PushWall(World& world, int x, int y, int direction, int distance) {
    LevelMap& map = world.map;
    PushWallState& wall = world.pushWall;
    if (wall.Tics > 0 || !map.InMap(x, y))
        return;
    const int cell = map.Cell(x, y);
    const std::int16_t code = map.TileCode[cell];
    if (code == 0)
        return;
    const int tx = x + PushStepX(direction);
    const int ty = y + PushStepY(direction);
    // Beyond the map edge counts as blocked.
    if (!map.InMap(tx, ty) || map.Blocker[map.Cell(tx, ty)] >= 1) {
        world.services->PlaySound(st_noway);
        return;
    }
    const int target = map.Cell(tx, ty);
    // Reserving the target now keeps it solid while the block slides in, and leaves the block
    // already in place if it stops there.
    map.Blocker[target] = code;
    map.TileCode[target] = code;
    world.counters.SecretsFound += 1;

    wall.X = x;
    wall.Y = y;
    wall.Direction = direction;
    wall.MaxCells = distance;
    // Starts at 1 because 0 means idle.
    wall.Tics = 1;
    wall.Amount = 0;
    wall.CellsMoved = 0;
    wall.TicCarry = 0.0f;
    map.TileKind[cell] = kTileMovingPushWall;
    map.SetPlaneValue(0, cell, 0);
    world.services->PlaySound(st_pushwall);
}

// Leaves the map alone: the block rests in the cell reserved for it earlier.
void StopPushWall(World& world) {
    world.pushWall.Tics = 0;
    world.pushWall.CellsMoved = 0;
}

void MovePushWall(World& world, int frameMs) {
    PushWallState& wall = world.pushWall;
    if (wall.Tics == 0)
        return;
    LevelMap& map = world.map;
    const int old = wall.Tics / kTicsPerCell;
    // Whole tics only, the rest carried to the next pass: rounding each
    // pass's tics would stop the block at frame times under half a tic.
    wall.TicCarry += static_cast<float>(frameMs);
    const int tics = static_cast<int>(std::floor(wall.TicCarry / kMsPerTic));
    wall.TicCarry -= static_cast<float>(tics) * kMsPerTic;
    wall.Tics += tics;
    // The quotient changes on crossing a cell boundary, such as Tics going from 127 to 128.
    if (wall.Tics / kTicsPerCell != old) {
        const int leaving = map.Cell(wall.X, wall.Y);
        const std::int16_t code = map.TileCode[leaving];
        map.TileCode[leaving] = 0;
        map.Blocker[leaving] = 0;
        map.TileKind[leaving] = kTilePlain;
        // The vacated floor joins the area the player is in now.
        map.SetPlaneValue(0, leaving, world.player.PlayerArea + kFirstAreaCode);

        wall.X += PushStepX(wall.Direction);
        wall.Y += PushStepY(wall.Direction);
        const int movedBefore = wall.CellsMoved;
        wall.CellsMoved += 1;
        // With MaxCells 2, the first crossing compares 0 with 1 and goes on; the second compares 1
        // with 1 and stops.
        if (movedBefore == wall.MaxCells - 1) {
            StopPushWall(world);
            return;
        }
        const int bx = wall.X + PushStepX(wall.Direction);
        const int by = wall.Y + PushStepY(wall.Direction);
        if (!map.InMap(bx, by) || map.Blocker[map.Cell(bx, by)] >= 1) {
            StopPushWall(world);
            return;
        }
        const int beyond = map.Cell(bx, by);
        map.Blocker[beyond] = code;
        map.TileCode[beyond] = code;
        const int current = map.Cell(wall.X, wall.Y);
        map.TileCode[current] = code;
        map.TileKind[current] = kTileMovingPushWall;
    }
    // Two tics per 1/64 cell: Tics 127 gives 63, 128 wraps to 0 and 130 gives 1.
    wall.Amount = static_cast<int>(std::floor(wall.Tics * 0.5)) & 63;
}

} // namespace velmora
