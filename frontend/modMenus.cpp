/*
 * Builds the menus as item lists and runs them as nested loops. RunMenus builds them, then
 * alternates the title sequence and the main menu until a game is to be played or the player
 * quits. MainMenu opens the submenus, whose loops take an item id from MenuLoop, act on it and go
 * back on MenuCancelled; MenuQuitting ends the loops at every depth. Choices go straight into the
 * host's world, its sound settings and the input bindings, so the return values tell little more
 * than play, demo or quit. The state kept here is the hooks for outside screens and saved games
 * and two flags.
 */
#include "frontend/modMenus.h"

#include "audio/modMusic.h"
#include "core/Services.h"
#include "core/modGlobal.h"
#include "platform/KeyCodes.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modScreen.h"

#include <algorithm>

namespace velmora {

namespace {

// Half a blink in CaptureBinding: the question marks are shown for 150 ms, then hidden for 150 ms.
constexpr int kCaptureBlinkMs = 150;
// How long one entry of the title sequence stays up when no key ends it.
constexpr int kTitleEntryMs = 5000;
// Keyboard actions on the first keyboard menu; the rest are extra keys.
constexpr int kFirstPageActions = 8;

// ForgetMenus resets the two flags but leaves the hooks, so modules install those once and not
// again for each game window.
struct MenusState {
    ScreenHooks screens;
    SavedGameHooks savedGames;
    bool built = false;
    bool quickSaveChosen = false;
};

// Created on first use, so a hook may be installed at any moment of start-up, even from another
// file's static initialisation.
MenusState& State() {
    static MenusState state;
    return state;
}

// Dereferenced without a test: the host must have its game before any menu is built or run.
const GameDefinition& Game() { return *Host().game; }

// A host without the inGame hook counts as having no game in progress.
bool InGameNow() { return Host().inGame && Host().inGame(); }

void PlayMusicRole(int role) { PlaySong(Game().MusicRoles[static_cast<std::size_t>(role)]); }

// To be called again after any screen that set another font, as the menus draw with whichever font
// is current.
void SetMenuFont() { SetFont(Game().FontRoles[ft_menu]); }

// The id, not the position, identifies an item: the loops below compare MenuLoop's answer with it.
MenuItem Item(const std::string& text, int id, bool enabled = true) {
    MenuItem item;
    item.Text = text;
    item.ItemId = id;
    item.Enabled = enabled;
    return item;
}

// An empty, disabled line. Its id 0 is how BuildEpisodeMenu tells it from an episode.
MenuItem Gap() { return Item("", 0, false); }

// A picture's size as the data file gives it; false when it has none.
bool PictureSize(int chunk, int& width, int& height) {
    // Zero and negative chunks mean no picture. On every false return width and height keep the
    // caller's values.
    if (chunk <= 0)
        return false;
    CachePicture(chunk, false);
    const PictureEntry* picture = Picture(chunk);
    if (picture == nullptr || picture->SourceWidth <= 0)
        return false;
    width = picture->SourceWidth;
    height = picture->SourceHeight;
    return true;
}

void BuildMainMenu() {
    Menu& menu = MenuAt(mnMain);
    menu = Menu{};
    menu.Title = "Main";
    menu.Items = {Item("New Game", miNewGame), Item("Sound", miSound), Item("Control", miControl),
                  Item("Load Game", miLoadGame), Item("Save Game", miSaveGame, false),
                  Item("View Scores", miViewScores)};
    // A negative chunk means the game has no article. Since this item may be absent, the positions
    // after it vary, and later code looks up Back to Demo by its id.
    if (Game().ReadThisChunk >= 0)
        menu.Items.push_back(Item("Read This", miReadThis));
    menu.Items.push_back(Item("End Game", miEndGame, false));
    menu.Items.push_back(Item("Back to Demo", miBackToDemo));
    menu.Items.push_back(Item("Quit", miQuit));
    LayoutMenu(mnMain, 0);
}

// Each episode takes two entries, an item with a two-line text and a gap below it. The menu is
// laid out as if it had no pictures and then shifted to make room for them.
void BuildEpisodeMenu() {
    const GameDefinition& game = Game();
    Menu& menu = MenuAt(mnEpisode);
    // Starting from a fresh Menu matters because the items are appended: a second build would
    // otherwise double the list.
    menu = Menu{};
    menu.Title = "Which episode to play?";
    for (std::size_t e = 0; e < game.Episodes.size(); ++e) {
        // The ids count up from miFirstEpisode, so ChooseEpisode gets the index back by
        // subtraction: "Episode 1" is miFirstEpisode + 0.
        MenuItem item = Item("Episode " + std::to_string(e + 1) + "\n" + game.Episodes[e].Name,
                             miFirstEpisode + static_cast<int>(e));
        item.Picture = game.Episodes[e].MenuPicture;
        menu.Items.push_back(item);
        menu.Items.push_back(Gap()); // room for the name's line
    }
    LayoutMenu(mnEpisode, 0);
    int a = 0;
    int b = 0;
    // The first episode's picture stands for all of them, both for whether there are pictures and
    // for their size. Without it every picture is dropped and the plain layout stays.
    if (game.Episodes.empty() || !PictureSize(game.Episodes[0].MenuPicture, a, b)) {
        for (MenuItem& item : menu.Items)
            item.Picture = 0;
        return;
    }
    // Half of the picture's width plus a gap of 10: a width of 40 gives 25. The box goes left by
    // this much in both layouts; ItemsX goes right when the picture stands before the text, and
    // left when it stands at the right edge.
    const int d = (a + 10) / 2;
    menu.BoxX -= d;
    const bool blake = game.GameType == gt_blakestone;
    menu.ItemsX += blake ? -d : d;
    for (MenuItem& item : menu.Items) {
        if (item.ItemId == 0)
            continue;
        if (blake) {
            // Counted from the box's left edge so that the picture ends at 310: with BoxX 60 and a
            // width of 40 this gives 210, and 60 + 210 + 40 = 310. It must follow the change of
            // BoxX above.
            item.PictureX = 310 - menu.BoxX - a;
            item.PictureY = (200 - b) / 2;
        } else {
            item.PictureX = menu.ItemsX - a - 10;
            item.PictureY = -1;
        }
    }
}

// Works as the episode menu does, but without gaps and with the pictures at the right edge,
// centred on row 100. The size of the first difficulty's picture again serves for all.
void BuildDifficultyMenu() {
    const GameDefinition& game = Game();
    Menu& menu = MenuAt(mnDifficulty);
    menu = Menu{};
    menu.Title = "How tough are you?";
    for (int d = 0; d < DifficultyCount; ++d) {
        MenuItem item = Item(game.Difficulties[static_cast<std::size_t>(d)].Name,
                             miFirstDifficulty + d);
        item.Picture = game.Difficulties[static_cast<std::size_t>(d)].Picture;
        menu.Items.push_back(item);
    }
    LayoutMenu(mnDifficulty, 0);
    int b = 0;
    int c = 0;
    if (!PictureSize(game.Difficulties[0].Picture, b, c)) {
        for (MenuItem& item : menu.Items)
            item.Picture = 0;
        return;
    }
    const int d = (b + 10) / 2;
    menu.BoxX -= d;
    menu.ItemsX -= d;
    for (MenuItem& item : menu.Items) {
        item.PictureX = 310 - menu.BoxX - b;
        item.PictureY = 100 - c / 2;
    }
}

void BuildSoundMenu() {
    Menu& menu = MenuAt(mnSound);
    menu = Menu{};
    menu.Title = "Sound";
    menu.Items = {Item("Sound Effects:", miSoundEffects), Gap(),
                  Item("Digitized Sound:", miDigitizedSound), Gap(), Item("Music:", miMusic)};
    LayoutMenu(mnSound, 0);
    LayoutValueColumn(mnSound, "Adlib", -1);
}

void BuildControlMenus() {
    Menu& control = MenuAt(mnControl);
    control = Menu{};
    control.Title = "Control";
    control.Items = {Item("Keyboard", miKeyboard), Item("Extra Keys", miExtraKeys),
                     Item("Mouse", miMouseMenu)};
    LayoutMenu(mnControl, 0);

    const auto& actions = ActionNames();
    // Both pages share one run of ids, miFirstKey plus the action's index: actions 0 to 7 go on
    // the first page and the rest on the second. KeyBindingMenu can therefore serve either page
    // without knowing which it shows.
    for (const int m : {static_cast<int>(mnKeyboard), static_cast<int>(mnExtraKeys)}) {
        Menu& menu = MenuAt(m);
        menu = Menu{};
        menu.Title = m == mnKeyboard ? "Keyboard Settings" : "Extra Keys";
        const int first = m == mnKeyboard ? 0 : kFirstPageActions;
        const int last = m == mnKeyboard ? kFirstPageActions : ActionCount;
        for (int a = first; a < last; ++a)
            menu.Items.push_back(Item(actions[static_cast<std::size_t>(a)] + ":", miFirstKey + a));
        LayoutMenu(m, 0);
        LayoutValueColumn(m, "numpad0", -1);
    }

    Menu& mouse = MenuAt(mnMouse);
    mouse = Menu{};
    mouse.Title = "Mouse Settings";
    // The items below the mouse switch take its state at build time, so the input settings must be
    // in place before BuildMenus. MouseMenu keeps them in step afterwards.
    const bool enabled = Input().MouseEnabled;
    mouse.Items = {Item("Mouse", miMouseEnabled), Item("Sensitivity", miSensitivity, enabled)};
    const auto& buttons = MouseActionNames();
    for (int a = 0; a < MouseActionCount; ++a)
        mouse.Items.push_back(
            Item(buttons[static_cast<std::size_t>(a)] + ":", miFirstMouseButton + a, enabled));
    LayoutMenu(mnMouse, 0);
    LayoutValueColumn(mnMouse, "mouse0", 10);
}

// The ten ids from miFirstSlot on are the range that IsSlot accepts as a slot.
void BuildLoadSaveMenu() {
    Menu& menu = MenuAt(mnLoadSave);
    menu = Menu{};
    menu.Title = "Load Game";
    for (int s = 0; s < 10; ++s)
        menu.Items.push_back(Item("      - empty -", miFirstSlot + s));
    LayoutMenu(mnLoadSave, 200);
}

// Tells about the latest poll, so ReadMenuInput has to run first, as it does in both callers.
bool KeyOrButtonPressed() {
    const InputState& in = Input();
    return in.LastKey > 0 || in.LastMouseButton > 0;
}

// Polls until a key or mouse button goes down (or the program ends).
void WaitForMenuKey() {
    while (!MenuQuitting()) {
        ShowScreen();
        if (ReadMenuInput() && KeyOrButtonPressed())
            return;
    }
}

// Without the hook the title screen of index 2 is still shown until a key. The menu font and the
// menu music are put back because the caller returns straight to its menu.
void ViewScores() {
    PlayMusicRole(mt_highscores);
    DrawTitleScreen(2);
    if (State().screens.DrawHighScores) {
        SetFont(Game().FontRoles[ft_highscore]);
        State().screens.DrawHighScores();
        SetMenuFont();
    }
    ShowScreen();
    WaitForMenuKey();
    PlayMusicRole(mt_menu);
}

// The hook returns once the reader has left the article, so there is no wait for a key here. The
// article may have changed the font, hence the reset at the end.
void ReadThis() {
    PlayMusicRole(mt_readthis);
    if (State().screens.ShowArticle)
        State().screens.ShowArticle(Game().ReadThisChunk);
    PlayMusicRole(mt_menu);
    SetMenuFont();
}

bool IsSlot(int answer) { return answer >= miFirstSlot && answer < miFirstSlot + 10; }

// Stores the difficulty only when one is chosen; cancelling leaves the world's old value.
int ChooseDifficulty() {
    while (!MenuQuitting()) {
        const int id = MenuLoop(mnDifficulty);
        if (id == MenuCancelled)
            return MenuCancelled;
        if (id >= miFirstDifficulty && id < miFirstDifficulty + DifficultyCount) {
            Host().world->player.Difficulty = id - miFirstDifficulty;
            return id;
        }
    }
    return MenuCancelled;
}

int ChooseEpisode() {
    World& world = *Host().world;
    // With one episode or none there is nothing to choose, so cancelling the difficulty leads
    // straight back to the main menu.
    if (Game().Episodes.size() <= 1) {
        world.player.CurrentEpisode = 0;
        return ChooseDifficulty();
    }
    while (!MenuQuitting()) {
        const int id = MenuLoop(mnEpisode);
        if (id == MenuCancelled)
            return MenuCancelled;
        if (id >= miFirstEpisode && id < miFirstEpisode + 6) {
            world.player.CurrentEpisode = id - miFirstEpisode;
            // Cancelling the difficulty shows the episodes again. The episode just stored stays in
            // the world until another is picked.
            if (ChooseDifficulty() != MenuCancelled)
                return id;
        }
    }
    return MenuCancelled;
}

void KeyBindingMenu(int m) {
    while (!MenuQuitting()) {
        const int id = MenuLoop(m);
        if (id == MenuCancelled)
            return;
        if (id >= miFirstKey && id < miFirstKey + ActionCount)
            CaptureBinding(id - miFirstKey, false);
    }
}

void MouseMenu() {
    Menu& menu = MenuAt(mnMouse);
    while (!MenuQuitting()) {
        const int id = MenuLoop(mnMouse);
        if (id == MenuCancelled)
            return;
        if (id >= miFirstMouseButton && id < miFirstMouseButton + MouseActionCount) {
            CaptureBinding(id - miFirstMouseButton, true);
        } else if (id == miMouseEnabled) {
            const bool enabled = !Input().MouseEnabled;
            SetMouseEnabled(enabled);
            // Set only after the mouse item itself has been passed, so the switch stays enabled
            // and can be turned on again, while all items below it follow the new state. Updating
            // the flag before the test would disable the switch too.
            bool after = false;
            for (MenuItem& item : menu.Items) {
                if (after)
                    item.Enabled = enabled;
                after = after || item.ItemId == miMouseEnabled;
            }
        }
    }
}

} // namespace

// Callers assign the members through this reference; it stays valid for the whole run.
ScreenHooks& Screens() { return State().screens; }
SavedGameHooks& SavedGames() { return State().savedGames; }
bool QuickSaveChosen() { return State().quickSaveChosen; }
void SetQuickSaveChosen(bool chosen) { State().quickSaveChosen = chosen; }
bool MenusBuilt() { return State().built; }
// Clearing the flag builds nothing: the next user has to ask MenusBuilt and call BuildMenus.
void ForgetMenus() {
    State().built = false;
    State().quickSaveChosen = false;
}

const std::array<std::string, 9>& QuitMessages() {
    static const std::array<std::string, 9> messages = {
        "Dost thou wish to\nleave with such hasty\nabandon?",
        "Chickening out...\nalready?",
        "Press N for more carnage.\nPress Y to be a weenie.",
        "So, you think you can\nquit this easily, huh?",
        "Press N to save the world.\nPress Y to abandon it in\nits hour of need.",
        "Press N if you are brave.\nPress Y to cower in shame.",
        "Heroes, press N.\nWimps, press Y.",
        "You are at an intersection.\nA sign says, 'Press Y to quit.'\n>",
        "For guns and glory, press N.\nFor work and worry, press Y."};
    return messages;
}

void BuildMenus() {
    BuildMainMenu();
    BuildEpisodeMenu();
    BuildDifficultyMenu();
    BuildSoundMenu();
    BuildControlMenus();
    BuildLoadSaveMenu();
    // Set last, so the flag is true only once all the builders have run.
    State().built = true;
}

// Shows the entries 0, 1 and 2 in turn, each faded in, held and faded out, until a key, a button
// or a quit.
void TitleLoop() {
    const GameDefinition& game = Game();
    // A negative role means the game has no title picture. There is then no demo to go back to, so
    // the main menu's item is disabled as well.
    if (game.PictureRoles[pt_title] < 0) {
        for (MenuItem& item : MenuAt(mnMain).Items)
            if (item.ItemId == miBackToDemo)
                item.Enabled = false;
        return;
    }
    PlayMusicRole(mt_title);
    SetTitleIndex(0);
    // Makes the first entry start from the faded-out state, as the later ones do after
    // VL_FadeOutBlack.
    MarkFadedOut();
    Clock& clock = *Services().clock;
    // Held in a variable so that it lasts until the function returns, by whichever path.
    const ShownMenuScope shown(MenuScreen::Title);
    while (!MenuQuitting()) {
        const int index = TitleIndex();
        DrawTitleScreen(index);
        if (index == 2 && State().screens.DrawHighScores) {
            SetFont(game.FontRoles[ft_highscore]);
            State().screens.DrawHighScores();
            SetMenuFont();
        }
        VL_FadeInDefault();
        ShowScreen();
        const std::int32_t entryStart = clock.TickCount();
        bool pressed = false;
        // Left by a key, by a quit or by time running out; pressed tells a key from the time-out,
        // which alone goes on to the next entry.
        while (!MenuQuitting() && clock.TickCount() - entryStart < kTitleEntryMs) {
            ShowScreen();
            if (ReadMenuInput() && KeyOrButtonPressed()) {
                pressed = true;
                break;
            }
        }
        // A quit (the window closed, a played file ended) leaves the screen
        // as it is: the last frame shown is the title, not a faded one.
        if (pressed || MenuQuitting())
            return;
        VL_FadeOutBlack();
        SetTitleIndex((index + 1) % 3);
    }
}

// Returns miNewGame for every way into play: a new game, a loaded one or the one in progress.
// world.loadedGame tells them apart. miBackToDemo asks for the title sequence again and
// MenuCancelled means quit.
int MainMenu() {
    Menu& menu = MenuAt(mnMain);
    while (!MenuQuitting()) {
        // Done on each pass, because End Game can change the answer while the menu is open.
        for (MenuItem& item : menu.Items)
            if (item.ItemId == miBackToDemo)
                item.Text = InGameNow() ? "Back to Game" : "Back to Demo";
        const int id = MenuLoop(mnMain);
        switch (id) {
        case miNewGame:
            if (InGameNow()) {
                if (!Confirm("You are currently in\na game. Continuing will\nerase old game. Ok?"))
                    break;
                // The old game ends before the episode is chosen, so cancelling there leaves no
                // game to go back to.
                EndGame();
            }
            if (ChooseEpisode() != MenuCancelled) {
                Host().world->loadedGame = false;
                return miNewGame;
            }
            break;
        case miSound:
            SoundMenu();
            break;
        case miControl:
            ControlMenu();
            break;
        case miLoadGame:
            // loadedGame is not set here because LoadGame sets it itself.
            if (State().savedGames.LoadSaveMenu && IsSlot(State().savedGames.LoadSaveMenu(false)))
                return miNewGame;
            break;
        case miSaveGame:
            if (State().savedGames.LoadSaveMenu)
                State().savedGames.LoadSaveMenu(true);
            break;
        case miViewScores:
            ViewScores();
            break;
        case miReadThis:
            ReadThis();
            break;
        case miEndGame:
            if (Confirm("Are you sure you want\nto end the game you\nare playing? (Y or N):"))
                EndGame();
            break;
        case miBackToDemo:
            if (!InGameNow())
                return miBackToDemo;
            // The game in progress is taken up as a loaded one is, not started afresh.
            Host().world->loadedGame = true;
            return miNewGame;
        default: { // Quit or Esc
            // When the program is already ending no question is asked; the loop condition then
            // returns MenuCancelled.
            if (MenuQuitting())
                break;
            const auto& messages = QuitMessages();
            // Scales the fraction to an index: with nine messages 0.5 gives 4.5, cut to 4. The
            // minimum keeps a fraction of 1 on the last message, index 8.
            const std::size_t pick = std::min<std::size_t>(
                messages.size() - 1, static_cast<std::size_t>(RandomFraction() * messages.size()));
            if (Confirm(messages[pick])) {
                EndGame();
                return MenuCancelled;
            }
            break;
        }
        }
    }
    return MenuCancelled;
}

bool RunMenus() {
    SetViewport(FullViewPort());
    SetMenuFont();
    BuildMenus();
    int r = MenuCancelled;
    do {
        // A player who comes here from a running game goes straight to the main menu.
        if (!InGameNow())
            TitleLoop();
        PlayMusicRole(mt_menu);
        r = MainMenu();
    } while (r == miBackToDemo && !MenuQuitting());
    SetViewport(ViewPort3D());
    // A quit overrides a choice to play made in the same pass.
    return r == miNewGame && !MenuQuitting();
}

void SoundMenu() {
    SetMenuFont();
    AudioSettings& sound = *Host().sound;
    while (!MenuQuitting()) {
        const int id = MenuLoop(mnSound);
        if (id == MenuCancelled)
            return;
        if (id == miSoundEffects) {
            // Steps through 0, 1, 2 and back to 0; a stored value above 2 also goes to 0.
            sound.SoundMode = sound.SoundMode >= 2 ? 0 : sound.SoundMode + 1;
        } else if (id == miDigitizedSound) {
            sound.DigitalSound = !sound.DigitalSound;
        } else if (id == miMusic) {
            sound.MusicEnabled = !sound.MusicEnabled;
            if (sound.MusicEnabled)
                PlayMusicRole(mt_menu);
            else
                StopMusic();
        }
    }
}

void ControlMenu() {
    SetMenuFont();
    while (!MenuQuitting()) {
        const int id = MenuLoop(mnControl);
        if (id == MenuCancelled)
            return;
        if (id == miKeyboard)
            KeyBindingMenu(mnKeyboard);
        else if (id == miExtraKeys)
            KeyBindingMenu(mnExtraKeys);
        else if (id == miMouseMenu)
            MouseMenu();
    }
}

// Draws a prompt over the current screen and polls until a key or button is bound, Esc is pressed
// or the program ends.
void CaptureBinding(int action, bool mouse) {
    const std::string prompt = mouse ? "Press a button: " : "Press a key: ";
    const int a = MenuTextWidth("???");
    const int b = MenuTextWidth(prompt);
    const int h = CurrentFont().height;
    // Centres the box on a 320 by 200 screen: 300 is 320 less the box's 20 units of margin. Texts
    // of 90 and 30 give x = 90 and a width of 140, so the middle is at 160.
    const int x = (300 - b - a) / 2;
    const int y = (200 - (h + 10)) / 2;
    DrawBar(x, y, b + a + 20, h + 10, MenuColour(ct_background), MenuColour(ct_border));
    DrawString(prompt, MenuColour(ct_selected), x + 10, y + 5);
    ShowScreen();
    // Taken with the prompt drawn but not the question marks, so restoring it is what erases them
    // in the hidden half of the blink.
    const std::unique_ptr<ImageSurface> saved = SaveScreen();
    Clock& clock = *Services().clock;
    std::int32_t toggled = clock.TickCount();
    bool visible = true;
    // The key that chose the item is still down: only a new press counts.
    ClearKeys();
    const ShownMenuScope shown(MenuScreen::Capture);
    while (!MenuQuitting()) {
        if (clock.TickCount() - toggled >= kCaptureBlinkMs) {
            toggled = clock.TickCount();
            visible = !visible;
            if (!visible)
                PlayMenuSound(st_hitwall);
        }
        RestoreScreen(saved);
        if (visible)
            DrawString("???", MenuColour(ct_selected), x + b + 10, y + 5);
        ShowScreen();
        if (!ReadMenuInput())
            continue;
        const InputState& in = Input();
        // Tested before either kind of binding, so Esc cancels in both modes and cannot itself be
        // bound.
        if (in.LastKey == key::Esc) {
            PlayMenuSound(st_menucancel);
            return;
        }
        if (mouse) {
            const int button = in.LastMouseButton;
            // Three button codes are accepted. Any other input while a button is asked for is
            // ignored and the prompt stays.
            if (button >= MouseButtonCode0 && button <= MouseButtonCode0 + 2) {
                SetMouseBinding(action, button);
                PlayMenuSound(st_menuconfirm);
                return;
            }
        } else if (in.LastKey > 0) {
            SetKeyBinding(action, in.LastKey);
            PlayMenuSound(st_menuconfirm);
            return;
        }
    }
}

// Puts the main menu back on its first item, New Game, and makes the next quick save ask for a
// slot again.
void EndGame() {
    if (Host().setInGame)
        Host().setInGame(false);
    State().quickSaveChosen = false;
    MenuAt(mnMain).Selected = 0;
}

} // namespace velmora
