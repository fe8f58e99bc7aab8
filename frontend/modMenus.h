// The menu tree between games: the title sequence (title, credits, high
// scores) until a key, then the main menu with new game (episode and
// difficulty), sound, controls (keys, extra keys, mouse), loading and
// saving, scores, the read-this article, ending the game and quitting.
#pragma once

#include "frontend/MenuDrawing.h"

#include <array>
#include <functional>
#include <string>

namespace velmora {

// The screens other modules of the front end draw. Empty members are
// skipped (nothing is shown).
struct ScreenHooks {
    // The high-score screen, drawn without ShowScreen.
    std::function<void()> DrawHighScores;
    // The article of a text chunk, shown until the reader leaves it.
    std::function<void(int chunk)> ShowArticle;
};
ScreenHooks& Screens();

// The saved games. A slot is an item id 49..58. Empty members mean that
// nothing was saved or loaded.
struct SavedGameHooks {
    // The load (saving false) or save menu; the slot saved or loaded, or
    // any other value when none was.
    std::function<int(bool saving)> LoadSaveMenu;
    std::function<bool(int slot)> SaveGame;
    std::function<bool(int slot)> LoadGame;
    std::function<bool(int slot)> SlotUsed;
    std::function<std::string(int slot)> SlotName;
};
SavedGameHooks& SavedGames();

const std::array<std::string, 9>& QuitMessages();

// True to play (a new game, a loaded game or "Back to Game"), false to quit.
bool RunMenus();
// Builds the nine menus with the menu font current.
void BuildMenus();
bool MenusBuilt();
// A new game window: the menus are built again for its game when next used.
void ForgetMenus();
void TitleLoop();
int MainMenu();
void SoundMenu();
void ControlMenu();
void CaptureBinding(int action, bool mouse);
void EndGame();
// Forgotten by EndGame: the quick-save slot is the load/save menu's
// selected item.
bool QuickSaveChosen();
void SetQuickSaveChosen(bool chosen);

} // namespace velmora
