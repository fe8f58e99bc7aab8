// The saved games of the running game: the slots found at data load, and
// the menus' load, save and quick-save hooks on the game window's world.
#pragma once

namespace velmora {

// Installs the data-load step that finds the slots, what a load redraws and
// the menus' SavedGameHooks.
void InstallSavedGames();

} // namespace velmora
