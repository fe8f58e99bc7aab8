// The few facts the world reads from the game definition, in one place so
// the world's rules read plainly. Each answers safely when no definition is
// installed (hand-built worlds in tests).
#pragma once

#include <vector>

namespace velmora {

struct World;

// Amount indices (the amt names).
enum AmountIndex : int {
    amtStartHealth = 0,
    amtMaxHealth = 1,
    amtStartAmmo = 2,
    amtMaxAmmo = 3,
    amtStartBolts = 4,
    amtMaxBolts = 5,
    amtStartNukes = 6,
    amtMaxNukes = 7,
    amtStartPotions = 8,
    amtMaxPotions = 9,
    amtStartLives = 10,
    amtMaxLives = 11,
    amtExtraPoints = 12,
    amtGibLimit = 13,
};

int Amount(const World& world, int index);
int DoorLock(const World& world, int definition);
void ObjectSpriteAndClass(const World& world, int objectIndex, int& sprite, int& objectClass);
// True when entry 2 of the class table (the victory run) has run states.
bool HasVictoryRun(const World& world);
bool PictureRoleDefined(const World& world, int role);
// Weapons marked as start weapons, in definition order.
std::vector<int> StartWeapons(const World& world);
int EpisodeStartMap(const World& world, int episode);

} // namespace velmora
