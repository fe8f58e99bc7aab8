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
        if (!world.loadedGame)
            world.counters.TreasureTotal += 1;
        object.Flags = kStaticPickup;
        break;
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

} // namespace velmora
