// The menus' building blocks, shared by every menu of the front end (the
// main tree, the load and save menus): the menu records and their layout in
// the 320 x 200 design space, drawing a menu over the title picture, the
// cursor loop, the yes/no box and a line of name entry, all in the game
// definition's menu colours and sounds.
#pragma once

#include "audio/modSound.h"
#include "script/GameDefinition.h"
#include "world/World.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

struct MenuItem {
    std::string Text;
    bool Enabled = true;
    int ItemId = 0;
    int Picture = 0;   // picture chunk; 0 = none
    int PictureX = 0;
    int PictureY = -1; // -1: on the item's own line
};

struct Menu {
    std::string Title; // empty: no title bar
    std::vector<MenuItem> Items;
    int Selected = 0;
    int BoxX = 0;
    int BoxY = 0;
    int ItemsX = 0;
    int ItemsY = 0;
    int ValueX = 0;
    int ValueWidth = 0;
};

enum MenuNumber : int {
    mnMain = 0, mnEpisode, mnDifficulty, mnSound, mnControl, mnKeyboard, mnExtraKeys, mnMouse,
    mnLoadSave
};
inline constexpr int MenuCount = 9;

// Item ids, as MenuLoop returns them.
enum MenuItemId : int {
    miNewGame = 1, miSound, miControl, miLoadGame, miSaveGame, miViewScores, miReadThis,
    miEndGame, miBackToDemo, miQuit, miSoundEffects, miDigitizedSound, miMusic, miKeyboard,
    miExtraKeys, miMouseMenu, miFirstKey = 17, miFirstMouseButton = 30, miMouseEnabled = 37,
    miSensitivity = 38, miFirstDifficulty = 39, miFirstEpisode = 43, miFirstSlot = 49
};
inline constexpr int MenuCancelled = -1;

// What the menus need of the program around them. The game definition, the
// world and the sound settings must outlive the menus.
struct MenuHost {
    const GameDefinition* game = nullptr;
    World* world = nullptr;
    AudioSettings* sound = nullptr;
    // One poll of the input devices (a scripted run feeds one of its passes).
    std::function<void()> pollInput;
    // The program is asked to end: every menu loop unwinds.
    std::function<bool()> quitRequested;
    // Input from a file: the window's foreground does not matter.
    std::function<bool()> scriptedInput;
    std::function<bool()> inGame;
    std::function<void(bool)> setInGame;
};
void SetMenuHost(const MenuHost& host);
const MenuHost& Host();

// What the menus show while they wait for input (the title, a menu by
// number, a yes/no box, a key capture prompt), for whoever steers them from
// outside (tests, scripted input).
enum class MenuScreen { None, Title, Menu, Confirm, Capture };
struct MenuView {
    MenuScreen screen = MenuScreen::None;
    int menu = -1;
    bool operator==(const MenuView&) const = default;
};
MenuView ShownMenuView();
// Shows a view for its lifetime, then the one before it again.
class ShownMenuScope {
public:
    explicit ShownMenuScope(MenuScreen screen, int menu = -1);
    ~ShownMenuScope();
    ShownMenuScope(const ShownMenuScope&) = delete;
    ShownMenuScope& operator=(const ShownMenuScope&) = delete;

private:
    MenuView before_;
};

// True once the program is asked to end while a menu runs.
bool MenuQuitting();

Menu& MenuAt(int m);
// The title sequence's entry shown last (0 title, 1 credits, 2 scores): the
// menus are drawn over its picture, or the background colour without one.
int TitleIndex();
void SetTitleIndex(int index);
void DrawTitleScreen(int index);
// The menus' palette colour of a colour role, and a sound role played.
int MenuColour(int role);
void PlayMenuSound(int role);

// The size of a text whose lines break at "\n", in the current font.
int MenuTextWidth(const std::string& text);
int MenuTextHeight(const std::string& text);

void LayoutMenu(int m, int w);
void LayoutValueColumn(int m, const std::string& sample, int align);
// The title picture (or the background colour), the box, the title bar and
// the items with their values; then ShowScreen.
void DrawMenu(int m);
// The next enabled item from `from` in steps of +1 or -1, wrapping; `from`
// itself when there is none.
int NextEnabledItem(const Menu& menu, int from, int step);
// The next enabled item after the selected one whose text begins with the
// letter or digit (upper case), or the selected one when there is none.
int ItemByLetter(const Menu& menu, char letter);
// The item id chosen, or MenuCancelled for Esc.
int MenuLoop(int m);

// The yes/no box; true for Y, false for N or Esc.
bool Confirm(const std::string& text);
// The box of Confirm with its text, shown once without waiting.
void DrawConfirmBox(const std::string& text);
// A line of text typed at (x, y) in the selected colour (the saved-game
// names); false when Esc cancelled it.
bool MenuLineInput(int x, int y, std::string& out, const std::string& initial, int maxCharacters,
                   int maxWidth);
// One read of the input, as the menus do it: none while the window is in
// the background (it is minimised instead). True when input was read.
bool ReadMenuInput();

} // namespace velmora
