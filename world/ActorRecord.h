// The live actors of the level: enemies, projectiles, smoke and the
// player's victory run. The record's byte image is what saved games store
// (the first 81 bytes of each record), so its layout is fixed. The engine
// that spawns and drives actors lives in actors/; the world, the 3D view and
// the saved games read the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

enum ActorFlag : std::uint8_t {
    kActorShootable = 1,
    kActorNeverMark = 4,
    kActorVisible = 8, // set by the 3D view
    kActorAttackMode = 16,
    kActorFirstAttack = 32,
    kActorAmbush = 64,
    kActorNonMark = 128,
};

// Directions in eighths of a turn counter-clockwise from east; north is
// towards smaller y.
enum ActorDir : std::int32_t {
    kDirEast = 0,
    kDirNorthEast,
    kDirNorth,
    kDirNorthWest,
    kDirWest,
    kDirSouthWest,
    kDirSouth,
    kDirSouthEast,
    kDirNone
};

struct Actor {
    std::int32_t Active = 0;     // 1 live, -1 removed (the slot is skipped)
    std::int32_t TicCount = 0;   // ms left in the state; 0 = no time-out
    std::int32_t Class = 0;      // index into Classes
    std::int32_t StateIndex = 0; // within the current slot's list
    std::int32_t Slot = 0;       // StateSlot; 0 = remove the actor
    std::uint8_t Flags = 0;      // ActorFlag bits
    std::uint8_t Unused1[3] = {0, 0, 0};
    float Distance = 0.0f; // to the next cell centre; -(d + 1) waiting for door d
    std::int32_t Unused2 = 0;
    std::int32_t Dir = kDirNone;
    float X = 0.0f; // map units, cell centre = cell + 0.5
    float Y = 0.0f;
    std::int32_t TileX = 0; // the cell occupied or being entered
    std::int32_t TileY = 0;
    std::int32_t Area = 0;
    std::int32_t HitPoints = 0;
    float Speed = 0.0f;        // map units per tic of 1/70 s
    std::int32_t Angle = 0;    // projectiles: flight angle in degrees
    std::int32_t Temp = 0;     // counter of some routines
    std::int32_t Reaction = 0; // ms before a noticing actor reacts
    std::int16_t NoClip = 0;   // True = -1: moves without collision tests
    std::int16_t PlayerOwned = 0;
    float ViewDistance = 0.0f; // squared distance to the viewer, from the 3D view
};

static_assert(sizeof(float) == 4);
static_assert(offsetof(Actor, Active) == 0);
static_assert(offsetof(Actor, TicCount) == 4);
static_assert(offsetof(Actor, Class) == 8);
static_assert(offsetof(Actor, StateIndex) == 12);
static_assert(offsetof(Actor, Slot) == 16);
static_assert(offsetof(Actor, Flags) == 20);
static_assert(offsetof(Actor, Distance) == 24);
static_assert(offsetof(Actor, Dir) == 32);
static_assert(offsetof(Actor, X) == 36);
static_assert(offsetof(Actor, Y) == 40);
static_assert(offsetof(Actor, TileX) == 44);
static_assert(offsetof(Actor, TileY) == 48);
static_assert(offsetof(Actor, Area) == 52);
static_assert(offsetof(Actor, HitPoints) == 56);
static_assert(offsetof(Actor, Speed) == 60);
static_assert(offsetof(Actor, Angle) == 64);
static_assert(offsetof(Actor, Temp) == 68);
static_assert(offsetof(Actor, Reaction) == 72);
static_assert(offsetof(Actor, NoClip) == 76);
static_assert(offsetof(Actor, PlayerOwned) == 78);
static_assert(offsetof(Actor, ViewDistance) == 80);
static_assert(sizeof(Actor) == 84);

// Bytes of each record that saved games store.
constexpr std::size_t kSavedActorBytes = 81;

struct ActorTable {
    // Slot 0 is never used; slots are never reused within a level.
    std::vector<Actor> Actors{Actor{}};
    int Count() const { return static_cast<int>(Actors.size()) - 1; }
    bool IsLive(int slot) const { return slot >= 1 && slot <= Count() && Actors[slot].Active == 1; }
};

} // namespace velmora
