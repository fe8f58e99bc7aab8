/*
 * Lays out and draws the menus, and runs the loops that wait for a choice or a yes/no answer. One
 * shared MenuState holds the host's callbacks, the menu records, the quit flag and the view on
 * show, so SetMenuHost comes before the loops. A menu's items are filled in first, then LayoutMenu
 * places the box, LayoutValueColumn widens it if there are values, and MenuLoop draws and reads
 * input until an item is chosen. Both loops redraw on each pass, take input through ReadMenuInput
 * and end as soon as Quit turns true. Colours and sounds are looked up by role in the game
 * definition.
 */
#include "frontend/MenuDrawing.h"

#include "audio/modSound.h"
#include "core/Services.h"
#include "platform/KeyCodes.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "render/modScreen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace velmora {

namespace {

// The cursor of Confirm blinks at this period.
constexpr int kBlinkMs = 150;

struct MenuState {
    MenuHost host;
    std::array<Menu, MenuCount> menus;
    // Set by Quit and cleared by SetMenuHost alone.
    bool quitting = false;
    // Keeps ReadMenuInput from minimising the window again on each pass while it is in the
    // background.
    bool minimised = false;
    int titleIndex = 0;
    MenuView shown;
};

// Built on first use, so it is ready even for a call made during static initialisation.
MenuState& State() {
    static MenuState state;
    return state;
}

// Falls back to a default definition while the host has no game, so the callers need no null
// check.
const GameDefinition& Game() {
    static const GameDefinition none;
    return State().host.game != nullptr ? *State().host.game : none;
}

int FontHeight() { return CurrentFont().height; }

// The screens measure lines broken by "\r\n"; the menus' texts break them
// with "\n", which the drawing turns into that pair.
std::string Measured(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A host without the callback counts as not in a game.
bool InGameNow() { return State().host.inGame && State().host.inGame(); }

std::string OnOff(bool on) { return on ? "On" : "Off"; }

// The value column of an item, as text; empty when it has none (or it is
// the slider, drawn apart).
std::string ItemValue(int id) {
    const MenuHost& host = State().host;
    const InputState& in = Input();
    if (id == miSoundEffects) {
        static const std::array<std::string, 3> modes = {"Off", "PC", "Adlib"};
        const int mode = host.sound != nullptr ? host.sound->SoundMode : 0;
        // A mode outside the three names shows no value instead of reading past the array.
        return mode >= 0 && mode <= 2 ? modes[static_cast<std::size_t>(mode)] : std::string();
    }
    if (id == miDigitizedSound)
        return OnOff(host.sound != nullptr && host.sound->DigitalSound);
    if (id == miMusic)
        return OnOff(host.sound != nullptr && host.sound->MusicEnabled);
    if (id == miMouseEnabled)
        return OnOff(in.MouseEnabled);
    // Key items have consecutive ids from miFirstKey, so the id gives the index: 18 - 17 is
    // binding 1. The mouse buttons below work the same way.
    if (id >= miFirstKey && id < miFirstKey + ActionCount)
        return KeyName(in.KeyBindings[static_cast<std::size_t>(id - miFirstKey)]);
    if (id >= miFirstMouseButton && id < miFirstMouseButton + MouseActionCount)
        return MouseName(in.MouseBindings[static_cast<std::size_t>(id - miFirstMouseButton)]);
    return {};
}

void DrawSlider(const Menu& menu, int y) {
    const InputState& in = Input();
    const int width = menu.ValueWidth;
    const int x = menu.ValueX;
    const int h = FontHeight();
    DrawBar(x, y, width, h, MenuColour(ct_disabled), MenuColour(ct_disabled));
    const int sensitivity = in.MouseSensitivity;
    // The knob starts at sensitivity tenths of the bar and is a tenth wide: at width 100,
    // sensitivity 3 covers 30 to 40. At 9 it takes whatever is left, so rounding leaves no gap at
    // the right end: at width 96 it starts at 86 and is 10 wide, not 9.
    const int k = static_cast<int>(std::nearbyint(width / 10.0 * sensitivity));
    const int n = sensitivity == 9 ? width - k : width / 10;
    const int knob = MenuColour(in.MouseEnabled ? ct_selected : ct_enabled);
    DrawBar(x + k, y, n, h, knob, knob);
}

void DrawItem(const Menu& menu, int index) {
    const MenuItem& item = menu.Items[static_cast<std::size_t>(index)];
    const bool selected = index == menu.Selected;
    int colour = 0;
    if (item.ItemId == miReadThis)
        colour = MenuColour(selected ? ct_selreadthis : ct_readthis);
    else
        colour = MenuColour(selected ? ct_selected : item.Enabled ? ct_enabled : ct_disabled);
    const int y = menu.ItemsY + index * FontHeight();
    DrawString(item.Text, colour, menu.ItemsX, y);
    if (item.Picture > 0) {
        // A picture on the item's own line is drawn whether or not the item is selected; one with
        // a fixed position appears just while its item is selected, so several items can share
        // that place.
        if (item.PictureY == -1)
            DrawPicture(item.Picture, item.PictureX, y);
        else if (selected)
            DrawPicture(item.Picture, item.PictureX, item.PictureY);
    }
    if (item.ItemId == miSensitivity) {
        DrawSlider(menu, y);
        return;
    }
    const std::string value = ItemValue(item.ItemId);
    if (!value.empty())
        DrawString(value, colour, menu.ValueX, y);
}

// The confirmation box and where its cursor goes.
void DrawConfirmBoxAt(const std::string& text, int& cursorX, int& cursorY) {
    const int t = MenuTextWidth(text);
    const int h = MenuTextHeight(text);
    // The box reaches 5 to the left of the text and 15 to the right, leaving room for the cursor.
    // Centring in 310 makes up for that: a text 100 wide starts at 105 and its box runs from 100
    // to 220, centred on 160.
    const int x = (310 - t) / 2;
    const int y = (200 - h) / 2;
    DrawBar(x - 5, y - 5, t + 20, h + 10, MenuColour(ct_enabled), MenuColour(ct_selected));
    DrawString(text, MenuColour(ct_messagetext), x, y);
    // After the last line.
    const std::size_t lastBreak = text.rfind('\n');
    const std::string last = lastBreak == std::string::npos ? text : text.substr(lastBreak + 1);
    cursorX = x + MenuTextWidth(last);
    cursorY = y + h - FontHeight();
}

// Once true it stays true, even if the host's callback stops asking, so nested menu loops all
// unwind.
bool Quit() {
    MenuState& s = State();
    if (!s.quitting && ((s.host.quitRequested && s.host.quitRequested()) || QuitSignalled()))
        s.quitting = true;
    return s.quitting;
}

} // namespace

MenuView ShownMenuView() { return State().shown; }

// The old view is saved before the new one replaces it, so scopes can nest: after a Confirm opened
// from within a menu's scope, the menu is the view on show again.
ShownMenuScope::ShownMenuScope(MenuScreen screen, int menu) : before_(State().shown) {
    State().shown = {screen, menu};
}

ShownMenuScope::~ShownMenuScope() { State().shown = before_; }

int MenuTextWidth(const std::string& text) { return TextWidth(Measured(text)); }
int MenuTextHeight(const std::string& text) { return TextHeight(Measured(text)); }

int TitleIndex() { return State().titleIndex; }
void SetTitleIndex(int index) { State().titleIndex = index; }

// Resets the viewport to the full screen first, and treats any index other than 1 as the title.
void DrawTitleScreen(int index) {
    const GameDefinition& game = Game();
    // Entries 0 and 2 are the title, 1 the credits.
    const bool credits = index == 1;
    const int picture = game.PictureRoles[credits ? pt_credits : pt_title];
    const int palette = game.PaletteRoles[credits ? pal_credits : pal_title];
    SetViewport(FullViewPort());
    DrawFullScreenPicture(picture, palette);
}

// Keeps a copy of the host and clears the quit flag, so menus can run again after an earlier quit.
// The menu records and the title index are left alone.
void SetMenuHost(const MenuHost& host) {
    State().host = host;
    State().quitting = false;
}

const MenuHost& Host() { return State().host; }

bool MenuQuitting() { return Quit(); }

// A number out of range gives the first or last menu instead of reaching outside the array.
Menu& MenuAt(int m) { return State().menus[static_cast<std::size_t>(std::clamp(m, 0, MenuCount - 1))]; }

// A role the game leaves negative becomes colour 0. The role itself is not checked and must be a
// valid index.
int MenuColour(int role) {
    const int colour = Game().ColorRoles[static_cast<std::size_t>(role)];
    return std::max(0, colour);
}

void PlayMenuSound(int role) {
    const int sound = Game().SoundRoles[static_cast<std::size_t>(role)];
    // A negative entry means the role has no sound.
    if (sound >= 0)
        SD_PlaySound(sound);
}

// A width of 0 or less asks for the widest item. The result depends on the items and the current
// font, so both must be set beforehand. DrawMenu mirrors the box around (160, 100): with w = 140,
// BoxX is 80 and the box 160 wide, a margin of 10 on each side of the items.
void LayoutMenu(int m, int w) {
    Menu& menu = MenuAt(m);
    if (w <= 0)
        for (const MenuItem& item : menu.Items)
            w = std::max(w, MenuTextWidth(item.Text));
    menu.BoxX = (300 - w) / 2;
    menu.BoxY = (190 - FontHeight() * static_cast<int>(menu.Items.size())) / 2;
    menu.ItemsX = menu.BoxX + 10;
    menu.ItemsY = menu.BoxY + 5;
}

// Call it once, after LayoutMenu: it moves the box and items left from where they are, so a second
// call would shift them again. The sample's width is rounded up to a multiple of align, if
// positive, and then of 4; a negative align keeps it exact. Width 45 with align 10 becomes 50,
// then 52. From BoxX 80 the shift is 31, giving BoxX 49 and ValueX 209, and the column ends 10
// short of the box's right edge at 271.
void LayoutValueColumn(int m, const std::string& sample, int align) {
    Menu& menu = MenuAt(m);
    int v = MenuTextWidth(sample);
    if (align >= 0) {
        if (align > 0)
            v = (v + align - 1) / align * align;
        v = (v + 3) / 4 * 4;
    }
    const int f = (v + 10) / 2;
    menu.ValueX = 310 - v - (menu.BoxX - f);
    menu.BoxX -= f;
    menu.ItemsX -= f;
    menu.ValueWidth = v;
}

void DrawMenu(int m) {
    Menu& menu = MenuAt(m);
    const bool inGame = InGameNow();
    // Set afresh on each draw, so these two items follow the game's state without the menu being
    // rebuilt.
    for (MenuItem& item : menu.Items)
        if (item.ItemId == miSaveGame || item.ItemId == miEndGame)
            item.Enabled = inGame;
    SetViewport(FullViewPort());
    DrawTitleScreen(State().titleIndex);
    DrawBar(menu.BoxX, menu.BoxY, (160 - menu.BoxX) * 2, (100 - menu.BoxY) * 2,
            MenuColour(ct_background), MenuColour(ct_border));
    if (!menu.Title.empty()) {
        const int t = MenuTextWidth(menu.Title);
        const int h = FontHeight();
        const int x = (310 - t) / 2;
        // The title bar sits across the top edge of the box and so must be drawn after it: with a
        // font 10 high and BoxY 55 it covers 44 to 56.
        const int y = menu.BoxY - h / 2 - 6;
        DrawBar(x, y, t + 10, h + 2, MenuColour(ct_background), MenuColour(ct_border));
        DrawString(menu.Title, MenuColour(ct_menucaption), x + 5, y + 1);
    }
    for (int i = 0; i < static_cast<int>(menu.Items.size()); ++i)
        DrawItem(menu, i);
    ShowScreen();
}

int NextEnabledItem(const Menu& menu, int from, int step) {
    const int count = static_cast<int>(menu.Items.size());
    for (int n = 1; n < count; ++n) {
        // In C++ the remainder of a negative number is negative, hence the added count: from item
        // 0 of 5, a step of -1 gives -1, then 4.
        const int i = ((from + step * n) % count + count) % count;
        if (menu.Items[static_cast<std::size_t>(i)].Enabled)
            return i;
    }
    return from;
}

int ItemByLetter(const Menu& menu, char letter) {
    const int count = static_cast<int>(menu.Items.size());
    // Runs up to count, so the selected item itself is tested last; pressing the same letter again
    // walks through all the items that begin with it.
    for (int n = 1; n <= count; ++n) {
        const int i = (menu.Selected + n) % count;
        const MenuItem& item = menu.Items[static_cast<std::size_t>(i)];
        if (item.Enabled && !item.Text.empty() &&
            std::toupper(static_cast<unsigned char>(item.Text[0])) == letter)
            return i;
    }
    return menu.Selected;
}

// True means that the input was polled, not that a key was pressed; callers still test LastKey for
// 0. On false they start their loop again, which also checks for a quit.
bool ReadMenuInput() {
    MenuState& s = State();
    const bool scripted = s.host.scriptedInput && s.host.scriptedInput();
    // Scripted input goes on without the focus, so such a run is not held up by another window in
    // front.
    if (!scripted && !GameWindowHasFocus()) {
        if (!s.minimised) {
            MinimiseGameWindow();
            s.minimised = true;
        }
        ProcessWindowEvents();
        // Gives up the processor for a moment, so waiting in the background does not spin at full
        // speed.
        Services().clock->Sleep(1);
        return false;
    }
    s.minimised = false;
    if (s.host.pollInput)
        s.host.pollInput();
    else
        PollInput();
    return true;
}

// The selection is kept in the menu record, so a menu opened again starts on the item it was left
// at. A quit returns MenuCancelled just as Esc does; MenuQuitting tells the two apart.
int MenuLoop(int m) {
    Menu& menu = MenuAt(m);
    if (menu.Items.empty())
        return MenuCancelled;
    // The stored selection may have been disabled since, so the cursor moves on to the next
    // enabled item.
    if (!menu.Items[static_cast<std::size_t>(menu.Selected)].Enabled)
        menu.Selected = NextEnabledItem(menu, menu.Selected, 1);
    const ShownMenuScope shown(MenuScreen::Menu, m);
    while (!Quit()) {
        DrawMenu(m);
        if (!ReadMenuInput())
            continue;
        const InputState& in = Input();
        MenuItem& item = menu.Items[static_cast<std::size_t>(menu.Selected)];
        // On the slider, left and right change the value within 0 to 9. The continue below keeps
        // the same key press from also moving the cursor.
        if (item.ItemId == miSensitivity) {
            const bool right = in.KeyDown[key::Right];
            const bool left = in.KeyDown[key::Left];
            if (right) {
                PlayMenuSound(st_menumove1);
                if (in.MouseSensitivity < 9) {
                    SetMouseSensitivity(in.MouseSensitivity + 1);
                    PlayMenuSound(st_menumove2);
                }
            }
            if (left) {
                PlayMenuSound(st_menumove1);
                if (in.MouseSensitivity > 0) {
                    SetMouseSensitivity(in.MouseSensitivity - 1);
                    PlayMenuSound(st_menumove2);
                }
            }
            if (right || left)
                continue;
        }
        const int key = in.LastKey;
        if (key == 0)
            continue;
        const int id = item.ItemId;
        if (key == key::Esc) {
            PlayMenuSound(st_menucancel);
            return MenuCancelled;
        }
        if (key == key::Backspace) {
            // Backspace clears the binding of a key or mouse button item and stays in the menu; on
            // other items it does nothing.
            if (id >= miFirstKey && id < miFirstKey + ActionCount) {
                SetKeyBinding(id - miFirstKey, 0);
                PlayMenuSound(st_menuconfirm);
            } else if (id >= miFirstMouseButton && id < miFirstMouseButton + MouseActionCount) {
                SetMouseBinding(id - miFirstMouseButton, 0);
                PlayMenuSound(st_menuconfirm);
            }
            continue;
        }
        if (key == key::Enter) {
            // The confirm sound belongs to ids 1 to 8 and to the difficulty and episode items, 39
            // to 48. Other items return their id without it.
            if ((id >= miNewGame && id <= miEndGame) ||
                (id >= miFirstDifficulty && id < miFirstEpisode + 6))
                PlayMenuSound(st_menuconfirm);
            return id;
        }
        if (key == key::Up || key == key::Left || key == key::Down || key == key::Right) {
            PlayMenuSound(st_menumove1);
            menu.Selected = NextEnabledItem(menu, menu.Selected, key == key::Up || key == key::Left ? -1 : 1);
            PlayMenuSound(st_menumove2);
            continue;
        }
        // Names compare as strings: "F1" lies between "A" and "Z" too, and
        // then selects nothing, since no text begins with it.
        std::string name = KeyName(key);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((name >= "0" && name <= "9") || (name >= "A" && name <= "Z")) {
            if (name.size() == 1)
                menu.Selected = ItemByLetter(menu, name[0]);
            // Heard even when the cursor stays where it is, as with "F1" or a letter that no item
            // begins with.
            PlayMenuSound(st_menumove2);
        }
    }
    return MenuCancelled;
}

void DrawConfirmBox(const std::string& text) {
    int x = 0;
    int y = 0;
    DrawConfirmBoxAt(text, x, y);
    ShowScreen();
}

// Waits for Y, N or Esc and ignores other keys. A quit request also gives false, so being asked to
// end never counts as a yes.
bool Confirm(const std::string& text) {
    int cursorX = 0;
    int cursorY = 0;
    DrawConfirmBoxAt(text, cursorX, cursorY);
    ShowScreen();
    // Taken with the box drawn but before the first cursor, so restoring it on each pass wipes the
    // cursor away.
    const std::unique_ptr<ImageSurface> saved = SaveScreen();
    Clock& clock = *Services().clock;
    const std::int32_t start = clock.TickCount();
    const ShownMenuScope shown(MenuScreen::Confirm);
    while (!Quit()) {
        RestoreScreen(saved);
        // Even periods show the cursor, odd ones hide it: on from 0 to 149 ms, off from 150 to
        // 299, on again at 300.
        if (((clock.TickCount() - start) / kBlinkMs) % 2 == 0)
            DrawString("_", MenuColour(ct_messagetext), cursorX, cursorY);
        ShowScreen();
        if (!ReadMenuInput())
            continue;
        const int key = Input().LastKey;
        if (key == key::Esc || key == key::N) {
            PlayMenuSound(st_menucancel);
            return false;
        }
        if (key == key::Y) {
            PlayMenuSound(st_menuconfirm);
            return true;
        }
    }
    return false;
}

bool MenuLineInput(int x, int y, std::string& out, const std::string& initial, int maxCharacters,
                   int maxWidth) {
    return LineInput(x, y, out, initial, true, maxCharacters, maxWidth, MenuColour(ct_selected));
}

} // namespace velmora
