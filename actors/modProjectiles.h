// modProjectiles: projectiles in flight and their smoke, and the special
// walls of the Catacomb-type games (gates, key walls, weak walls) that the
// player's movement and the projectiles run into.
#pragma once

#include "world/World.h"

namespace velmora {

// The thrower's projectile at the angle to the player plus angleOffset
// degrees; returns its slot, 0 when the thrower has no projectile class.
int LaunchProjectile(World& world, int thrower, int angleOffset);
// Think routine of s_projectile states: one pass of flight.
void ProjectileFlight(World& world, int slot, int frameMs);
// Action routine of s_projectile states: a puff of the class's smoke.
void SpawnSmoke(World& world, int slot);

// True when the player may pass the gate in the cell (gt_catacombtrilogy).
bool GateTest(World& world, int cell);
// Removes the key wall (kind wf_key) or weak wall (wf_weak) in the cell with
// its connected neighbours of the same kind and key; key 0 on the first call.
void RemoveSpecialWall(World& world, int cell, int kind, int key);

// Info-plane marks of the Catacomb trilogy's special walls.
inline constexpr int kVictoryGate = 0xFB00;
inline constexpr int kWeakWallMark = 0xFC00;
inline constexpr int kBlockedGate = 0xFD00;
inline constexpr int kKeyWallMark = 0xFE00;

} // namespace velmora
