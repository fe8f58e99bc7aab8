// modPickups: what taking a static object does to the player, by the class
// of its object type, and the ammunition and weapons it can give.
#pragma once

namespace velmora {

struct World;

// Applies the pick-up in static slot `slot`; an object whose condition
// does not hold stays where it is, silently.
void GetBonus(World& world, int slot);
// Adds ammunition up to the maximum; with none left and no attack running
// the chosen weapon returns to the hand.
void GiveAmmo(World& world, int n);
// Six rounds, and weapon n in hand when it is better than the best so far.
void GiveWeapon(World& world, int n);

} // namespace velmora
