/*
 * Runs loading and saving as one loop over a shared menu whose item texts show the slot names.
 * Each pass turns the chosen item into a slot index, then loads that slot, or takes a name and
 * saves. A declined question, an abandoned name or a failed load or save leads back to the menu;
 * success, Esc or quitting ends it.
 */
#include "frontend/modSavedGamesMenu.h"

#include "frontend/MenuDrawing.h"
#include "frontend/modSavedGames.h"
#include "render/modScreen.h"

namespace velmora {

namespace {

constexpr char kOverwriteQuestion[] =
    "There's already a game\nsaved at this position.\n      Overwrite?";

void ShowSlotNames(Menu& menu) {
    const auto& slots = SaveSlots();
    for (int s = 0; s < kSaveSlotCount && s < static_cast<int>(menu.Items.size()); ++s)
        menu.Items[static_cast<std::size_t>(s)].Text = slots[static_cast<std::size_t>(s)].Name;
}

// The name typed over the slot's item; false when Esc left it.
bool EnterSlotName(int slot) {
    Menu& menu = MenuAt(mnLoadSave);
    const SaveSlot& s = SaveSlots()[static_cast<std::size_t>(slot)];
    const std::string initial = s.Exists ? s.Name : std::string();
    // The old name is blanked and the menu redrawn first, so that the typed text does not land on
    // top of it.
    menu.Items[static_cast<std::size_t>(slot)].Text.clear();
    DrawMenu(mnLoadSave);
    PlayMenuSound(st_menuconfirm);
    // The menu stays on screen under the typed name.
    const ShownMenuScope shown(MenuScreen::Menu, mnLoadSave);
    std::string name;
    const int y = menu.ItemsY + slot * CurrentFont().height;
    if (MenuLineInput(menu.ItemsX, y, name, initial, kSaveNameLength, 200)) {
        SetSaveSlotName(slot, name);
        return true;
    }
    PlayMenuSound(st_menucancel);
    menu.Items[static_cast<std::size_t>(slot)].Text = s.Name;
    return false;
}

} // namespace

int LoadSaveMenu(World& world, bool saving) {
    const FontRecord font = CurrentFont();
    if (Host().game)
        SetFont(Host().game->FontRoles[ft_highscore]);
    Menu& menu = MenuAt(mnLoadSave);
    menu.Title = saving ? "Save Game" : "Load Game";
    ShowSlotNames(menu);
    int answer = 0;
    while (answer == 0) {
        const int id = MenuLoop(mnLoadSave);
        if (id == MenuCancelled || MenuQuitting())
            break;
        const int slot = id - miFirstSlot;
        // Item ids count up from miFirstSlot, so with 49 as the first, id 51 is slot 2; an item
        // that is no slot just shows the menu again.
        if (slot < 0 || slot >= kSaveSlotCount)
            continue;
        const bool used = SaveSlots()[static_cast<std::size_t>(slot)].Exists;
        if (!saving) {
            // An empty slot has nothing to load.
            if (used && LoadGame(world, slot))
                answer = id;
            continue;
        }
        if (used && !Confirm(kOverwriteQuestion))
            continue;
        // Esc at the name skips the save, and a failed save leaves answer at 0, so the loop goes
        // round again.
        if (EnterSlotName(slot) && SaveGame(world, slot))
            answer = id;
        ShowSlotNames(menu);
    }
    SetCurrentFont(font);
    return answer;
}

} // namespace velmora
