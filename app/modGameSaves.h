// The saved games of the running game: the slots found at data load, and
// saving and loading the game window's world.
#pragma once

namespace velmora {

// Installs the data-load step that finds the slots and what a load redraws.
void InstallSavedGames();
// SaveGame / LoadGame on the game window's world; a load that worked ends
// the play loop (the game loop goes on with the loaded level).
bool SaveRunningGame(int slot);
bool LoadRunningGame(int slot);

} // namespace velmora
