#include "app/modGameSaves.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "frontend/modSavedGames.h"

namespace velmora {

void InstallSavedGames() {
    DataHooks().scanSaveSlots = [] {
        SetSaveGameFolder(SaveFolder(), DataPath().DataFileExtension, GameMaps().MapCount);
        ScanSaveSlots();
    };
    SaveHooks().afterLoad = [] {
        if (Hooks().DrawAllStatus)
            Hooks().DrawAllStatus();
    };
}

bool SaveRunningGame(int slot) {
    return SaveGame(GameWorld(), slot);
}

bool LoadRunningGame(int slot) {
    World& world = GameWorld();
    if (!LoadGame(world, slot))
        return false;
    world.playState = kAborted;
    return true;
}

} // namespace velmora
