// modPushWall: the one secret wall block that can slide at a time.
#pragma once

namespace velmora {

struct World;

// The record the play state and saved games keep (named PushWall in the
// design; the function of that name starts one).
struct PushWallState {
    int Tics = 0;   // 0 idle; else tics of 1/70 s since the start, from 1
    int Amount = 0; // 0..63: 1/64 cells the block has left its cell
    int X = 0;      // the cell being left
    int Y = 0;
    int Direction = 0; // 0 north, 1 east, 2 south, 3 west
    int CellsMoved = 0;
    int MaxCells = 0;
    // Milliseconds not yet counted as a whole tic (not part of saved games).
    float TicCarry = 0.0f;
};

// Cell offsets of the four push directions.
int PushStepX(int direction);
int PushStepY(int direction);

void PushWall(World& world, int x, int y, int direction, int distance);
void MovePushWall(World& world, int frameMs);
void StopPushWall(World& world);

} // namespace velmora
