// The load and save menus (menu 8 of the menu tree): the ten slots by name,
// a name typed over the chosen slot before saving, a question before a slot
// is saved over.
#pragma once

#include "world/World.h"

namespace velmora {

// The chosen slot's item id (49..58) after a load or save into it, 0 when
// the menu was left with Esc. The menu's selected item stays the slot last
// chosen (the quick-save slot).
int LoadSaveMenu(World& world, bool saving);

} // namespace velmora
