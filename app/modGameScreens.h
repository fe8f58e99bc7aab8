// Wires the front end's screens into the game window: the level-completed
// and victory screens, the death-cam banner, the high scores (loaded with the
// data files, written at close; drawn by the title sequence and the menus),
// the articles of the menus and F1, and the per-map level statistics.
#pragma once

#include "app/modDataClasses.h"

namespace velmora {

// The game window's hooks (at window load).
void InstallGameScreens();
// The load-time steps of the data files: the per-map statistics sized to
// the map file, the high-score table read from its file.
DataLoadHooks ScreenDataLoadHooks();

} // namespace velmora
