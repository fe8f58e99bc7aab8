// modActorStates: the think and action routines that actor states name, the
// movement primitives they share and the sight tests. A think routine runs
// on every pass while its state is current, an action once when the state's
// time runs out.
#pragma once

#include "world/World.h"

namespace velmora {

// Dispatch by routine number; numbers without a routine are ignored.
void RunThink(World& world, int slot, int routine, int frameMs);
void RunAction(World& world, int slot, int routine, int frameMs);

// Cell tests of the walk: a free cell (no wall, door or shootable actor),
// and the same where a closed door also passes (its number is remembered).
bool CheckDiag(const World& world, int x, int y);
bool CheckSide(const World& world, int x, int y, int& door);

bool TryWalk(World& world, int slot);
void MoveObj(World& world, int slot, float move, int frameMs);
void SelectPathDir(World& world, int slot);
void SelectBounceDir(World& world, int slot);
void SelectChaseDir(World& world, int slot);
void SelectDodgeDir(World& world, int slot);
void SelectRunDir(World& world, int slot);

// True when the actor starts chasing the player in this pass.
bool SightPlayer(World& world, int slot, int frameMs);
bool CheckSight(const World& world, int slot);
// A grid walk from the player to the actor that walls and closed parts of
// doors stop; also the player's hit-scan test.
bool CheckLine(const World& world, int slot);

void T_PathThink(World& world, int slot, int frameMs);
void T_BouncePathThink(World& world, int slot, int frameMs);
void T_ChaseThink(World& world, int slot, int frameMs);
void T_BJRunThink(World& world, int slot, int frameMs);
void T_BJJumpThink(World& world, int slot, int frameMs);

void A_StepAction(World& world, int slot);
void A_ShootAction(World& world, int slot);
void A_UShootAction(World& world, int slot);
void A_BiteAction(World& world, int slot);
void A_RelaunchAction(World& world, int slot);
void A_DormantAction(World& world, int slot);
void A_DisappearAction(World& world, int slot);

} // namespace velmora
