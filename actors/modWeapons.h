// modWeapons: the player's weapons. Selection by number keys, the weapon
// buttons, the attack animation with the attack kind of each frame (knife,
// hit-scan shots, repeating guns, charged and magic throws) and the special
// items bolts, nukes and potions.
#pragma once

#include "world/World.h"

namespace velmora {

// Normal state: number keys, then Fire, Bolt (and a running burst), Nuke
// and Potion.
void WeaponControl(World& world);
void SelectWeapon(World& world);
void StartAttack(World& world);
// Attacking state: one pass of the attack frames.
void PlayerAttack(World& world, int frameMs);
// The actor in the aim window nearest below `best` (squared distance), or 0.
int AimedActor(const World& world, float best);
void GunAttack(World& world);
void KnifeAttack(World& world);
// A projectile of the player's; projectileClass < 0 takes the weapon's.
int SpawnPlayerProjectile(World& world, int projectileClass, int angleOffset);
void FireCharged(World& world);
void UseBolt(World& world);
void UseNuke(World& world);
void UsePotion(World& world);

// Charges count up to this many milliseconds.
inline constexpr int kFullCharge = 2000;

} // namespace velmora
