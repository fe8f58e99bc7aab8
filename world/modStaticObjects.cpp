/*
 * Keeps the level's static objects in one fixed table, where StaticCount bounds the used part and
 * sprite -1 marks a slot within it as free. InitStatics empties the table, the spawn functions
 * append to it and set up blocking, and PlaceItemType adds pick-ups later, filling free slots
 * first.
 */
#include "world/modStaticObjects.h"

#include "core/modGlobal.h"
#include "world/Definitions.h"
#include "world/World.h"

namespace velmora {

void InitStatics(World& world) {
    world.statics.StaticCount = 0;
    world.statics.Objects.fill(StaticObject{});
}

void SpawnStatic(World& world, int x, int y, int k) {
    int sprite = -1;
    int objectClass = oc_normal;
    ObjectSpriteAndClass(world, k, sprite, objectClass);
    SpawnStaticOfClass(world, x, y, k, sprite, objectClass);
}

// Appends without looking for free slots, and a full table ends the program. The class decides
// whether the object blocks its cell, can be picked up, or both.
void SpawnStaticOfClass(World& world, int x, int y, int k, int sprite, int objectClass) {
    StaticTable& statics = world.statics;
    if (statics.StaticCount >= kMaxStatics)
        QuitWithMessage("Too many static objects!");
    StaticObject& object = statics.Objects[statics.StaticCount];
    object.ObjectIndex = k;
    object.Sprite = sprite;
    object.CellX = x;
    object.CellY = y;
    object.X = static_cast<float>(x) + 0.5f;
    object.Y = static_cast<float>(y) + 0.5f;
    object.Flags = 0;
    LevelMap& map = world.map;
    switch (objectClass) {
    case oc_solid:
        map.Blocker[map.Cell(x, y)] = kSolidBlocker;
        break;
    case oc_normal:
        break;
    case oc_treasure:
    case oc_life:
        // Treasures and extra lives share one total, which a loaded game must not raise again.
        if (!world.loadedGame)
            world.counters.TreasureTotal += 1;
        object.Flags = kStaticPickup;
        break;
    // The one class that both blocks its cell and carries the pick-up flag.
    case oc_exitgate:
        map.Blocker[map.Cell(x, y)] = kSolidBlocker;
        object.Flags = kStaticPickup;
        break;
    default:
        object.Flags = kStaticPickup;
        break;
    }
    statics.StaticCount += 1;
}

int GetItemTypeNum(const World& world, int t) {
    if (world.definition) {
        for (int k = 0; k < static_cast<int>(world.definition->ObjectDefs.size()); ++k) {
            const ObjectDef& object = world.definition->ObjectDefs[k];
            // A map code of -1 ends the list, so later entries are not searched.
            if (object.MapCode == -1)
                break;
            if (object.Type == t)
                return k;
        }
    }
    QuitWithMessage("GetItemTypeNum: couldn't find type!");
}

// Leaves Blocker and TreasureTotal untouched, so a dropped item neither obstructs its cell nor
// raises the level's total.
void PlaceItemType(World& world, int t, int x, int y) {
    const int k = GetItemTypeNum(world, t);
    StaticTable& statics = world.statics;
    int slot = 0;
    // With three objects and sprite -1 in slot 1, slot 1 is refilled and StaticCount stays 3; with
    // none free, slot 3 is used and the count becomes 4.
    while (slot < statics.StaticCount && statics.Objects[slot].Sprite != -1)
        ++slot;
    if (slot == statics.StaticCount) {
        if (statics.StaticCount >= kMaxStatics)
            return;
        statics.StaticCount += 1;
    }
    StaticObject& object = statics.Objects[slot];
    object.Sprite = world.definition->ObjectDefs[k].Sprite;
    object.CellX = x;
    object.CellY = y;
    object.X = static_cast<float>(x) + 0.5f;
    object.Y = static_cast<float>(y) + 0.5f;
    object.Flags = kStaticPickup;
    object.ObjectIndex = k;
}

} // namespace velmora
