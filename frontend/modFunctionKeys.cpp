/*
 * Turns the key in Input().LastKey into one action during play: a menu, a message box or a new
 * world.playState. The menu actions go through OpenMenus, which switches viewport and font, and
 * put the 3D viewport back before they return. Saving and loading run through the optional hooks
 * of SavedGames(), tested before use. The quick-save slot is not stored here: it is read from the
 * load/save menu's selection and counts only while QuickSaveChosen() is true.
 */
#include "frontend/modFunctionKeys.h"

#include "audio/modMusic.h"
#include "core/Services.h"
#include "frontend/modMenus.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"

namespace velmora {

namespace {

// F2 to F10 count on from 59, so fkF10 is 68.
enum FunctionKey : int {
    fkEsc = 1, fkF1 = 59, fkF2, fkF3, fkF4, fkF5, fkF6, fkF7, fkF8, fkF9, fkF10
};
constexpr int kSavingMs = 500;

const char* const kEndGameQuestion =
    "Are you sure you want\nto end the game you\nare playing? (Y or N):";

World& TheWorld() { return *Host().world; }

// Menus reached from play draw with the menu font over the full screen.
void OpenMenus() {
    SetViewport(FullViewPort());
    SetFont(Host().game->FontRoles[ft_menu]);
    // Building on first use lets a function key open a menu that nothing has built yet.
    if (!MenusBuilt())
        BuildMenus();
}

void Redraw() {
    SetViewport(ViewPort3D());
    DrawAllStatus();
}

bool IsSlot(int answer) { return answer >= miFirstSlot && answer < miFirstSlot + 10; }

// Without a hook the menu is skipped and the answer is 0.
int LoadSaveMenu(bool saving) {
    const SavedGameHooks& saves = SavedGames();
    return saves.LoadSaveMenu ? saves.LoadSaveMenu(saving) : 0;
}

// The quick-save slot: the one last selected in the load/save menu.
int ChosenSlot() { return miFirstSlot + MenuAt(mnLoadSave).Selected; }

// False when the SlotUsed hook is not set, so F8 and F9 then fall back to the menu.
bool ChosenSlotUsed() {
    const SavedGameHooks& saves = SavedGames();
    return QuickSaveChosen() && saves.SlotUsed && saves.SlotUsed(ChosenSlot());
}

void QuickSave() {
    OpenMenus();
    if (ChosenSlotUsed()) {
        DrawConfirmBox("Saving...");
        Clock& clock = *Services().clock;
        const std::int32_t start = clock.TickCount();
        // Keeps the box up for about half a second while window events are still handled; quitting
        // cuts the wait short, but the save below still runs.
        while (clock.TickCount() - start < kSavingMs && !MenuQuitting()) {
            ShowScreen();
            ProcessWindowEvents();
            clock.Sleep(1);
        }
        if (SavedGames().SaveGame)
            SavedGames().SaveGame(ChosenSlot());
        SetViewport(ViewPort3D());
        return;
    }
    // Cleared before the menu opens, so leaving it without picking a slot also leaves no
    // quick-save slot.
    SetQuickSaveChosen(false);
    if (IsSlot(LoadSaveMenu(true)))
        SetQuickSaveChosen(true);
    Redraw();
}

void QuickLoad() {
    OpenMenus();
    World& world = TheWorld();
    if (ChosenSlotUsed()) {
        const SavedGameHooks& saves = SavedGames();
        const std::string name = saves.SlotName ? saves.SlotName(ChosenSlot()) : std::string();
        // The state changes only after a yes and a successful load; otherwise play goes on as it
        // was.
        if (Confirm("Load game called\n\"" + name + "\"?") && saves.LoadGame &&
            saves.LoadGame(ChosenSlot()))
            world.playState = kAborted;
        SetViewport(ViewPort3D());
        return;
    }
    SetQuickSaveChosen(false);
    if (IsSlot(LoadSaveMenu(false))) {
        SetQuickSaveChosen(true);
        world.playState = kAborted;
    }
    Redraw();
}

} // namespace

void HandleFunctionKeys() {
    World& world = TheWorld();
    const GameDefinition& game = *Host().game;
    switch (Input().LastKey) {
    case fkEsc:
        world.playState = kAborted;
        break;
    case fkF1:
        // A negative chunk means there is no article, and the key then leaves even the music
        // alone.
        if (game.ReadThisChunk < 0)
            break;
        SetViewport(FullViewPort());
        PlaySong(game.MusicRoles[mt_readthis]);
        if (Screens().ShowArticle)
            Screens().ShowArticle(game.ReadThisChunk);
        Redraw();
        break;
    case fkF2:
        OpenMenus();
        LoadSaveMenu(true);
        Redraw();
        break;
    case fkF3:
        OpenMenus();
        if (IsSlot(LoadSaveMenu(false)))
            world.playState = kAborted;
        Redraw();
        break;
    case fkF4:
        OpenMenus();
        SoundMenu();
        Redraw();
        break;
    case fkF5: {
        int x = 0;
        int y = 0;
        DrawMessageBox("This shortcut is disabled.", 0, x, y);
        WaitForKey(true);
        break;
    }
    case fkF6:
        OpenMenus();
        ControlMenu();
        Redraw();
        break;
    case fkF7:
    case fkF10:
        OpenMenus();
        if (Confirm(kEndGameQuestion)) {
            // Ends the game as a death with no lives left, unlike Esc, which aborts it.
            world.player.Lives = 0;
            world.playState = kDied;
        }
        SetViewport(ViewPort3D());
        break;
    case fkF8:
        QuickSave();
        break;
    case fkF9:
        QuickLoad();
        break;
    default:
        break;
    }
}

} // namespace velmora
