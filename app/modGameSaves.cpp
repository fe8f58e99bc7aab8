/*
 * Joins the saved-game code to the game window by filling the data-load, after-load and menu
 * hooks. The hooks that take a menu item turn its id into a slot index and check the range before
 * they touch a slot, so an item that is no slot gives false or an empty name.
 */
#include "app/modGameSaves.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "frontend/MenuDrawing.h"
#include "frontend/modMenus.h"
#include "frontend/modSavedGames.h"
#include "frontend/modSavedGamesMenu.h"

namespace velmora {

namespace {

// The menus name a slot by its item id.
int SlotOfItem(int item) {
    return item - miFirstSlot;
}

// The id miFirstSlot is slot 0, and miFirstSlot + kSaveSlotCount is the first one refused above
// the range.
bool ItemIsSlot(int item) {
    return SlotOfItem(item) >= 0 && SlotOfItem(item) < kSaveSlotCount;
}

} // namespace

void InstallSavedGames() {
    DataHooks().scanSaveSlots = [] {
        // The folder, extension and map count are read when the step runs, not when it is
        // installed, and are set before the scan.
        SetSaveGameFolder(SaveFolder(), DataPath().DataFileExtension, GameMaps().MapCount);
        ScanSaveSlots();
    };
    SaveHooks().afterLoad = [] {
        if (Hooks().DrawAllStatus)
            Hooks().DrawAllStatus();
    };
    SavedGameHooks& menus = SavedGames();
    menus.LoadSaveMenu = [](bool saving) { return LoadSaveMenu(GameWorld(), saving); };
    menus.SaveGame = [](int item) {
        return ItemIsSlot(item) && SaveGame(GameWorld(), SlotOfItem(item));
    };
    menus.LoadGame = [](int item) {
        return ItemIsSlot(item) && LoadGame(GameWorld(), SlotOfItem(item));
    };
    menus.SlotUsed = [](int item) {
        return ItemIsSlot(item) && SaveSlots()[static_cast<std::size_t>(SlotOfItem(item))].Exists;
    };
    menus.SlotName = [](int item) {
        return ItemIsSlot(item) ? SaveSlots()[static_cast<std::size_t>(SlotOfItem(item))].Name
                                : std::string();
    };
}

} // namespace velmora
