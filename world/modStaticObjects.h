// modStaticObjects: decorations, obstacles and pick-ups lying in the level.
#pragma once

#include <array>

namespace velmora {

struct World;

constexpr int kMaxStatics = 400;
constexpr int kStaticPickup = 2; // Flags bit

struct StaticObject {
    float X = 0.0f; // cell centre
    float Y = 0.0f;
    int CellX = 0;
    int CellY = 0;
    int Sprite = -1; // -1 marks a free slot
    int Flags = 0;
    int ObjectIndex = 0;
};

struct StaticTable {
    std::array<StaticObject, kMaxStatics> Objects{};
    int StaticCount = 0;
};

void InitStatics(World& world);
// Places object definition k at cell (x, y); the class comes from its type.
void SpawnStatic(World& world, int x, int y, int k);
// The same with the sprite and class given directly (SpawnStatic's core).
void SpawnStaticOfClass(World& world, int x, int y, int k, int sprite, int objectClass);
// The first object definition of object type t; stops the program when no
// object has that type.
int GetItemTypeNum(const World& world, int t);
// Drops an object of type t at cell (x, y) (what a killed actor leaves),
// reusing the first free slot; nothing when the list is full.
void PlaceItemType(World& world, int t, int x, int y);

} // namespace velmora
