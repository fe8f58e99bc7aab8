// modActors: the actor engine. Spawns the level's actors, drives each one
// through the animation states its class gives it (DoActor), and handles
// sighting, damage, death, morphing and the boss death cam. The routines a
// state names are modActorStates'.
//
// Time is in milliseconds; a tic is 1/70 s. The list and its records are
// the world's (world/ActorRecord.h); slot numbers index it.
#pragma once

#include "script/GameDefinition.h"
#include "world/World.h"

namespace velmora {

int OppositeDir(int dir);
// The diagonal between two cardinal directions (east and north: north-east);
// none for other pairs.
int DiagonalDir(int a, int b);

void InitActors(World& world);
// Appends a zeroed record and returns its slot.
int NewActor(World& world);

int SpawnDead(World& world, int actorClass, int x, int y);
int SpawnStand(World& world, int actorClass, int x, int y, int dir);
int SpawnPatrol(World& world, int actorClass, int x, int y, int dir);
// The morph class's actor in the place of the dying actor.
int SpawnMorph(World& world, int dying);
// The player's victory run, from the player's cell northwards.
int SpawnVictoryRun(World& world);

// Slot = stateSlot at its first state, with that state's duration.
void SetState(World& world, int slot, int stateSlot);
// One pass of one actor, frameMs after the last.
void DoActor(World& world, int slot, int frameMs);
// One pass of every actor in slot order (the play loop's step).
void DoActors(World& world, int frameMs);

void FirstSighting(World& world, int slot);
void DamageActor(World& world, int slot, int points);
void KillActor(World& world, int slot);
void StartDeathCam(World& world, int slot);
// True when no cell under the player's box is blocked.
bool CheckPosition(const World& world);

// One of the class's sounds for soundSlot, picked at random; placed at the
// actor unless the class is a boss and positional is false.
void PlayActorSound(World& world, int slot, int soundSlot, bool positional);

const ActorClass& ClassOf(const World& world, const Actor& actor);
// The current state of the actor, or nullptr when its list has none there.
const ActorState* CurrentState(const World& world, const Actor& actor);
// Rounds to the nearest integer, halves to even.
int RoundEven(float v);

} // namespace velmora
