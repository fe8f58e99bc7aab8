// modDoors: the level's sliding doors. They open and close on request, move
// every pass, keep Blocker in step and link the areas they separate.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct World;

enum DoorStateValue : std::int32_t {
    kDoorOpen = 0,
    kDoorClosed = 1,
    kDoorOpening = 2,
    kDoorClosing = 3
};

constexpr int kDoorFullyOpen = 65535;
constexpr int kDoorSpeed = 64;        // position units per millisecond
constexpr int kDoorOpenTimeMs = 4286; // 300 tics
constexpr float kHalfSize = 0.34375f; // player's and actors' half size in cells

struct Door {
    int X = 0;
    int Y = 0;
    bool Vertical = false; // leaf runs north-south at x + 0.5
    int State = kDoorClosed;
    int OpenTime = 0;
    int Position = 0; // 0 closed .. 65535 open
    int Definition = 0;
};

struct DoorTable {
    std::vector<Door> Doors{Door{}}; // numbered from 1; entry 0 is never a door
    int Count() const { return static_cast<int>(Doors.size()) - 1; }
};

void InitDoors(World& world);
void AddDoor(World& world, int cell, bool vertical, int definition);
void OperateDoor(World& world, int n);
void OpenDoor(World& world, int n);
void CloseDoor(World& world, int n);
void MoveDoors(World& world, int frameMs);

} // namespace velmora
