// The few facts the world reads from the game definition, in one place so
// the world's rules read plainly. Each answers safely when no definition is
// installed (hand-built worlds in tests).
#pragma once

#include "script/GameDefinition.h"

#include <vector>

namespace velmora {

struct World;

int Amount(const World& world, int index);
int DoorLock(const World& world, int definition);
void ObjectSpriteAndClass(const World& world, int objectIndex, int& sprite, int& objectClass);
// True when entry 2 of the class table (the victory run) has run states.
bool HasVictoryRun(const World& world);
bool PictureRoleDefined(const World& world, int role);
int SoundRoleNumber(const World& world, int role);
// The map settings of the player's current map, or nullptr.
MapSettings* CurrentMapSettings(World& world);
// Weapons marked as start weapons, in definition order.
std::vector<int> StartWeapons(const World& world);
int EpisodeStartMap(const World& world, int episode);

} // namespace velmora
