// The menus on the shareware set, steered as a player would: each key is
// tapped when the screen it is meant for waits for input.
#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "platform/modDirectX.h"
#include "audio/modMusic.h"
#include "core/FrameClock.h"
#include "core/clsINI.h"
#include "frontend/modMenus.h"
#include "platform/modKeyBoard.h"
#include "render/modScreen.h"
#include "tests/frontend/MenuDriver.h"
#include "tests/support/EngineHarness.h"
#include "world/modPlayer.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// Steers the menus of a running engine with scripted key taps and checks where the player ends up:
// the game chosen, the bindings, the play state, the songs and the saved settings. A test builds
// an EngineHarness, then a MenuDriver with its steps, and only then enters the menu, because that
// call returns only when the steps have led out of it. Some tests go through RunMenus from the
// title, some call one menu directly, and others tap a function key during play and run a pass.
// Bindings, menus and hooks are reached through global functions, so each test sets what it
// depends on.
constexpr int kEsc = 1;
constexpr int kBackspace = 14;
constexpr int kW = 17;
constexpr int kE = 18;
constexpr int kY = 21;
constexpr int kQ = 16;
constexpr int kReturn = 28;
constexpr int kC = 46;
constexpr int kN = 49;
constexpr int kF4 = 62;
constexpr int kF6 = 64;
constexpr int kF7 = 65;
constexpr int kF8 = 66;
constexpr int kF9 = 67;
constexpr int kF10 = 68;
constexpr int kUp = 200;
constexpr int kRight = 205;
constexpr int kDown = 208;

class ShareWareMenus : public test::ShareWareTest {
protected:
    // For tests that begin at the title or in a single menu. Those that press function keys during
    // play use the harness's default options instead.
    test::HarnessOptions NoLevel() const {
        test::HarnessOptions options;
        options.startLevel = false;
        return options;
    }
};

// The level of the game the menus chose, started as the game loop does.
void StartChosenGame(test::EngineHarness& h) {
    // Needs the episode and difficulty already chosen by RunMenus. NewGame has to come before
    // StartLevel, and BeginPlayLoop last, before the first pass is run.
    SetInGame(true);
    FrameClockState& frame = FrameClock();
    frame.CurrentReading = h.Clock().TickCount();
    // One behind the present reading, so that the gap between the two is 1 and not the whole time
    // spent in the menus.
    frame.PreviousReading = frame.CurrentReading - 1;
    frame.FrameTics = 0;
    NewGame(GameWorld());
    VL_FadeOutBlack();
    StartLevel();
    BeginPlayLoop();
}

TEST_F(ShareWareMenus, FromTheTitleTheMenusStartTheChosenEpisodeAndDifficulty) {
    struct Case {
        const char* what;
        bool twoEpisodes;
        std::vector<Step> steps;
        int episode;
        int difficulty;
    };
    const MenuView main = Shown(mnMain);
    const MenuView episode = Shown(mnEpisode);
    const MenuView difficulty = Shown(mnDifficulty);
    // The first item is selected when a menu opens, so Return alone picks New Game, episode 0 or
    // difficulty 0. Up from there wraps to the last difficulty, 3. In the third case Esc drops the
    // episode picked first, and the one picked afterwards counts.
    const Case cases[] = {
        {"one episode goes straight to the difficulty", false,
         {{kTitle, kReturn}, {main, kReturn}, {difficulty, kDown}, {difficulty, kReturn}}, 0, 1},
        {"the second episode, past the name's line", true,
         {{kTitle, kReturn}, {main, kReturn}, {episode, kDown}, {episode, kReturn},
          {difficulty, kUp}, {difficulty, kReturn}},
         1, 3},
        {"Esc in the difficulty menu goes back to the episodes", true,
         {{kTitle, kReturn}, {main, kReturn}, {episode, kReturn}, {difficulty, kEsc},
          {episode, kDown}, {episode, kReturn}, {difficulty, kReturn}},
         1, 0},
        {"with one episode Esc goes back to the main menu", false,
         {{kTitle, kReturn}, {main, kReturn}, {difficulty, kEsc}, {main, kReturn},
          {difficulty, kDown}, {difficulty, kDown}, {difficulty, kReturn}},
         0, 2},
    };
    for (const Case& c : cases) {
        test::EngineHarness h(folder_, script_, NoLevel());
        if (c.twoEpisodes) {
            // A copy of the only episode under another name is enough, as the test looks at the
            // index chosen and never starts the level.
            EpisodeDef second = CurrentGame().Episodes[0];
            second.Name = "A Second Episode";
            CurrentGame().Episodes.push_back(second);
        }
        // The driver holds a reference to the harness, so it is declared after it and goes first.
        // It must exist before RunMenus, which does not return while a menu waits for input.
        const MenuDriver driver(h, c.steps);
        EXPECT_TRUE(Hooks().RunMenus()) << c.what;
        EXPECT_TRUE(driver.Finished()) << c.what << ": " << driver.StepsDone() << " steps";
        EXPECT_EQ(h.World().player.CurrentEpisode, c.episode) << c.what;
        EXPECT_EQ(h.World().player.Difficulty, c.difficulty) << c.what;
        // A new game was chosen, so nothing may be marked as loaded; going back to a running game
        // sets this flag instead.
        EXPECT_FALSE(h.World().loadedGame) << c.what;
    }
}

TEST_F(ShareWareMenus, QuitBackToGameAndTheSongs) {
    struct Case {
        const char* what;
        bool inGame;
        std::vector<Step> steps;
        bool play;
    };
    const MenuView main = Shown(mnMain);
    // Q only moves the cursor to Quit, and Return then opens the question. In the last case the
    // first Up wraps to Quit at the end of the menu and the second reaches Back to Game above it.
    const Case cases[] = {
        {"Esc asks a quit message; Y quits", false,
         {{kTitle, kReturn}, {main, kEsc}, {kConfirm, kY}}, false},
        {"Quit answered N stays; Esc then Y quits", false,
         {{kTitle, kReturn}, {main, kQ}, {main, kReturn}, {kConfirm, kN}, {main, kEsc},
          {kConfirm, kY}},
         false},
        // In a game there is no title, and the ninth item goes back to it.
        {"Back to Game", true, {{main, kUp}, {main, kUp}, {main, kReturn}}, true},
    };
    for (const Case& c : cases) {
        test::EngineHarness h(folder_, script_, NoLevel());
        SetInGame(c.inGame);
        std::vector<int> titleSongs;
        std::vector<int> menuSongs;
        // Which song plays while each screen waits, sampled at every poll.
        std::function<void()> sample = [&] {
            if (ShownMenuView() == kTitle)
                titleSongs.push_back(CurrentSong());
            if (ShownMenuView() == main)
                menuSongs.push_back(CurrentSong());
            // AtPoll runs its function once, so the sampler books itself again at each poll. It is
            // a std::function because a lambda cannot name itself, and being captured by reference
            // it has to stay in scope while polls run.
            h.AtPoll(1, sample);
        };
        h.AtPoll(1, sample);
        const MenuDriver driver(h, c.steps);
        EXPECT_EQ(Hooks().RunMenus(), c.play) << c.what;
        EXPECT_TRUE(driver.Finished()) << c.what << ": " << driver.StepsDone() << " steps";
        EXPECT_EQ(InGame(), c.play) << c.what;
        EXPECT_EQ(h.World().loadedGame, c.play) << c.what; // the game goes on
        // No title may appear when the menus are opened from a game, and without a game it must
        // have been sampled at least once.
        EXPECT_EQ(titleSongs.empty(), c.inGame) << c.what;
        for (const int song : titleSongs)
            EXPECT_EQ(song, CurrentGame().MusicRoles[mt_title]) << c.what;
        // Without a sample the loop below would pass with nothing checked.
        ASSERT_FALSE(menuSongs.empty()) << c.what;
        for (const int song : menuSongs)
            EXPECT_EQ(song, CurrentGame().MusicRoles[mt_menu]) << c.what;
        if (c.inGame) {
            EXPECT_EQ(MenuAt(mnMain).Items[MenuAt(mnMain).Selected].Text, "Back to Game");
        }
    }
}

TEST_F(ShareWareMenus, TheTitleSequenceCyclesEveryFiveSecondsThroughTheHighScores) {
    test::EngineHarness h(folder_, script_, NoLevel());
    int scoresDrawn = 0;
    // The hook writes to a local variable, so the guard below empties the hooks again when the
    // test ends, whether it passes or fails.
    Screens().DrawHighScores = [&] { ++scoresDrawn; };
    struct ScreensReset {
        ~ScreensReset() { Screens() = {}; }
    } reset;
    // The entry shown at each poll of the title, and when it changed.
    std::vector<std::pair<int, std::int32_t>> entries;
    // The sampler taps Return itself because a driver step for the title would fire at the first
    // title poll, long before the cycle is through. The flag keeps it to one tap while the title
    // is still shown at the following polls.
    bool tapped = false;
    std::function<void()> sample = [&] {
        if (ShownMenuView() == kTitle &&
            (entries.empty() || entries.back().first != TitleIndex()))
            entries.emplace_back(TitleIndex(), h.Clock().TickCount());
        // Back at the title picture after the scores: a key ends the title.
        if (entries.size() == 4 && !tapped) {
            h.Tap(kReturn);
            tapped = true;
        }
        h.AtPoll(1, sample);
    };
    h.AtPoll(1, sample);
    // These steps stay idle through the title cycle, since the driver waits for the main menu
    // before its first tap.
    const MenuDriver driver(h, {{Shown(mnMain), kEsc}, {kConfirm, kY}});
    EXPECT_FALSE(Hooks().RunMenus());
    EXPECT_TRUE(driver.Finished());
    // Four entries make one full round and the return to the start: 0, 1, 2, 0.
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].first, static_cast<int>(i % 3));
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::int32_t shown = entries[i].second - entries[i - 1].second;
        EXPECT_GE(shown, 5000) << i; // five seconds, then the fades
        EXPECT_LT(shown, 7000) << i;
    }
    // One display of the scores must draw them once, not again at each poll.
    EXPECT_EQ(scoresDrawn, 1);
}

TEST_F(ShareWareMenus, TheCursorSkipsDisabledItemsAndLettersJump) {
    struct Case {
        bool inGame;
        std::vector<int> keys;
        int chosen;
    };
    const Case cases[] = {
        // Save Game is disabled without a game: four steps down reach View Scores.
        {false, {kDown, kDown, kDown, kDown, kReturn}, miViewScores},
        {true, {kDown, kDown, kDown, kDown, kReturn}, miSaveGame},
        // Up from the first item wraps to the last.
        {false, {kUp, kReturn}, miQuit},
        // Q jumps to Quit and, pressed again, stays there.
        {false, {kQ, kQ, kReturn}, miQuit},
        // End Game is disabled without a game: E leaves the cursor.
        {false, {kE, kReturn}, miNewGame},
        {true, {kE, kReturn}, miEndGame},
    };
    for (const Case& c : cases) {
        test::EngineHarness h(folder_, script_, NoLevel());
        // Set before the menus are built and run, because it decides whether Save Game and End
        // Game can be reached.
        SetInGame(c.inGame);
        // MenuLoop is called here without RunMenus around it, so the test chooses the menu font
        // and builds the menus itself.
        SetFont(CurrentGame().FontRoles[ft_menu]);
        BuildMenus();
        std::vector<Step> steps;
        for (const int key : c.keys)
            steps.push_back({Shown(mnMain), key});
        const MenuDriver driver(h, steps);
        // Return is the last key of each case, so the value is the item the cursor had reached by
        // then.
        EXPECT_EQ(MenuLoop(mnMain), c.chosen) << c.inGame << " " << c.keys.front();
        EXPECT_TRUE(driver.Finished());
    }
}

TEST_F(ShareWareMenus, BackspaceClearsAKeyBinding) {
    test::EngineHarness h(folder_, script_, NoLevel());
    SetFont(CurrentGame().FontRoles[ft_menu]);
    BuildMenus();
    // If Forward had no key to begin with, finding it at 0 afterwards would prove nothing.
    ASSERT_NE(Input().KeyBindings[actForward], 0);
    const MenuDriver driver(
        h, {{Shown(mnKeyboard), kBackspace}, {Shown(mnKeyboard), kEsc}});
    // Backspace acts on the selected item, at first Forward, and keeps the menu open; it takes the
    // Esc to end the loop with MenuCancelled.
    EXPECT_EQ(MenuLoop(mnKeyboard), MenuCancelled);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(Input().KeyBindings[actForward], 0);
    EXPECT_NE(Input().KeyBindings[actBackward], 0);
}

TEST_F(ShareWareMenus, TheMouseMenusSliderAndSwitch) {
    test::EngineHarness h(folder_, script_, NoLevel());
    SetFont(CurrentGame().FontRoles[ft_menu]);
    BuildMenus();
    SetMouseEnabled(true);
    // A known start for the slider: five steps right lead from 4 to 9, and the last two must
    // change nothing.
    SetMouseSensitivity(4);
    const MenuView control = Shown(mnControl);
    const MenuView mouse = Shown(mnMouse);
    // The third item of the control menu opens the mouse menu, whose first item is the switch and
    // whose second is the slider.
    std::vector<Step> steps = {{control, kDown}, {control, kDown}, {control, kReturn},
                               {mouse, kDown}};
    // Seven steps right from 4 stop at 9.
    for (int i = 0; i < 7; ++i)
        steps.push_back({mouse, kRight});
    // The mouse switched off disables the items after it: Down has nowhere
    // to go, and Return switches it on again.
    steps.insert(steps.end(), {{mouse, kUp}, {mouse, kReturn}, {mouse, kDown}, {mouse, kReturn},
                               {mouse, kEsc}, {control, kEsc}});
    const MenuDriver driver(h, steps);
    // Opens the mouse menu from within, so the steps need two Escs, one for each menu.
    ControlMenu();
    EXPECT_TRUE(driver.Finished()) << driver.StepsDone() << " steps";
    EXPECT_EQ(Input().MouseSensitivity, 9);
    // Had Down left the switch while the mouse was off, the next Return would have met another
    // item and the mouse would still be off.
    EXPECT_TRUE(Input().MouseEnabled);
    for (const MenuItem& item : MenuAt(mnMouse).Items)
        EXPECT_TRUE(item.Enabled) << item.Text;
}

TEST_F(ShareWareMenus, CaptureTakesAKeyOrAMouseButtonAndEscKeepsTheBinding) {
    test::EngineHarness h(folder_, script_, NoLevel());
    SetFont(CurrentGame().FontRoles[ft_menu]);
    BuildMenus();
    // With the mouse off the button items are disabled, and the two steps down to the first of
    // them would fail.
    SetMouseEnabled(true);
    const int forward = Input().KeyBindings[actForward];
    const MenuView keyboard = Shown(mnKeyboard);
    const MenuView mouse = Shown(mnMouse);
    {
        // One driver serves both calls: its Return ends MenuLoop, and its Esc waits until
        // CaptureBinding shows the capture screen. The block ends this driver before the next one
        // starts.
        const MenuDriver driver(h, {{keyboard, kReturn}, {kCapture, kEsc}});
        EXPECT_EQ(MenuLoop(mnKeyboard), static_cast<int>(miFirstKey)); // Forward
        CaptureBinding(actForward, false);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(Input().KeyBindings[actForward], forward);
    }
    {
        // A key is no mouse button: the capture waits on for one.
        const MenuDriver driver(h, {{mouse, kDown}, {mouse, kDown}, {mouse, kReturn},
                                    {kCapture, kE}, {kCapture, kMiddleButton}});
        EXPECT_EQ(MenuLoop(mnMouse), miFirstMouseButton);
        CaptureBinding(0, true);
        EXPECT_TRUE(driver.Finished());
        // kMiddleButton is -3, which the driver turns into button -1 - (-3) = 2. The tap of E
        // before it must have left the capture waiting.
        EXPECT_EQ(Input().MouseBindings[0], MouseButtonCode0 + 2);
        EXPECT_EQ(Input().KeyBindings[actForward], forward);
    }
}

TEST_F(ShareWareMenus, AReboundKeyWorksInPlayAndIsSavedToTheSettings) {
    test::EngineHarness h(folder_, script_, NoLevel());
    const MenuView main = Shown(mnMain);
    const MenuView control = Shown(mnControl);
    const MenuView keyboard = Shown(mnKeyboard);
    // Control (by its letter), Keyboard, Forward := W; back out; N for New Game.
    const MenuDriver driver(h, {{kTitle, kReturn},
                                {main, kC},
                                {main, kReturn},
                                {control, kReturn},
                                {keyboard, kReturn},
                                {kCapture, kW},
                                {keyboard, kEsc},
                                {control, kEsc},
                                {main, kN},
                                {main, kReturn},
                                {Shown(mnDifficulty), kReturn}});
    ASSERT_TRUE(Hooks().RunMenus());
    // The steps have to be complete here, as the rest of the test plays the game they chose.
    ASSERT_TRUE(driver.Finished()) << driver.StepsDone() << " steps";
    EXPECT_EQ(Input().KeyBindings[actForward], kW);

    StartChosenGame(h);
    // Two passes let the level settle before the starting position is taken.
    h.RunPasses(2);
    // A copy on purpose: a reference would follow the player, and the distance would always be 0.
    const Camera start = h.World().player.camera;
    auto moved = [&] {
        const Camera& now = h.World().player.camera;
        return std::hypot(now.PosX - start.PosX, now.PosY - start.PosY);
    };
    h.Press(kUp); // no longer Forward
    h.RunPasses(30);
    h.Release(kUp);
    // Lets the release be seen before W goes down, so that the two keys do not overlap.
    h.RunPasses(2);
    EXPECT_LT(moved(), 0.01);
    h.Press(kW);
    h.RunPasses(30);
    h.Release(kW);
    // The same 30 passes that left the player in place with the old key must now move them, which
    // shows that the first check did not pass merely because nobody could walk.
    EXPECT_GT(moved(), 1.0);

    EndPlayLoop();
    // The settings file is read only after the game is closed, so the new binding must be on disk
    // by then.
    CloseGame();
    clsINI ini;
    ini.LoadINI(h.ProgramFolder() + "/Velmora.ini");
    // The file holds the name of the key, not its scan code.
    EXPECT_EQ(ini.ReadString("Keys", "Forward"), KeyName(kW));
}

TEST_F(ShareWareMenus, F7AnsweredYesEndsTheGameThroughTheDeathSequence) {
    struct Case {
        int answer;
        int playState;
    };
    // Esc counts as a no: like N it leaves the play state and the lives as they were.
    for (const Case c : {Case{kY, kDied}, Case{kN, kPlaying}, Case{kEsc, kPlaying}}) {
        test::EngineHarness h(folder_, script_);
        h.RunPasses(1);
        const int lives = h.World().player.Lives;
        const MenuDriver driver(h, {{kConfirm, c.answer}});
        h.Tap(kF7);
        // The question is asked and answered inside this single pass, because the screen waits
        // there until the driver has tapped.
        h.RunPasses(1);
        EXPECT_TRUE(driver.Finished()) << c.answer;
        EXPECT_EQ(h.World().playState, c.playState) << c.answer;
        if (c.playState != kDied) {
            EXPECT_EQ(h.World().player.Lives, lives);
            continue;
        }
        // Yes takes all the lives at once, so the death that follows ends the game however many
        // were left.
        EXPECT_EQ(h.World().player.Lives, 0);
        // The death sequence ends the game: no restart of the level.
        bool restart = true;
        EXPECT_FALSE(AfterPlayLoop(restart));
        // It went in as true, so false shows that AfterPlayLoop set it.
        EXPECT_FALSE(restart);
        EXPECT_FALSE(InGame());
        EXPECT_LT(h.World().player.Lives, 0);
    }
}

TEST_F(ShareWareMenus, FunctionKeysOpenTheirScreensAndPlayGoesOn) {
    struct Case {
        int key;
        std::vector<Step> steps;
        int playState;
    };
    // Esc opens nothing here: it ends play with kAborted and leaves the menus to the caller. The
    // other keys show their screen within the pass, and play goes on afterwards.
    const Case cases[] = {
        {kEsc, {}, kAborted},
        {kF4, {{Shown(mnSound), kReturn}, {Shown(mnSound), kEsc}}, kPlaying},
        {kF6, {{Shown(mnControl), kEsc}}, kPlaying},
        {kF10, {{kConfirm, kN}}, kPlaying},
    };
    for (const Case& c : cases) {
        test::EngineHarness h(folder_, script_);
        h.RunPasses(1);
        // Read before the key is tapped, as the expected mode is relative to it: one step on, with
        // 2 going back to 0.
        const int soundMode = UserSoundSettings().SoundMode;
        const MenuDriver driver(h, c.steps);
        h.Tap(c.key);
        h.RunPasses(1);
        EXPECT_TRUE(driver.Finished()) << c.key;
        EXPECT_EQ(h.World().playState, c.playState) << c.key;
        // Return on "Sound Effects:" steps the sound mode on.
        EXPECT_EQ(UserSoundSettings().SoundMode,
                  c.key == kF4 ? (soundMode + 1) % 3 : soundMode) << c.key;
        // A menu draws on the full screen, so the 3D view's area has to be set again before play
        // goes on.
        EXPECT_EQ(CurrentViewport(), ViewPort3D()) << c.key;
    }
}

TEST_F(ShareWareMenus, QuickSaveAndQuickLoadUseTheSlotChosenInTheMenu) {
    test::EngineHarness h(folder_, script_);
    h.RunPasses(1);
    std::vector<std::string> calls;
    bool slotUsed = true;
    SavedGameHooks& saves = SavedGames();
    // Does what a choice in the menu leaves behind: the cursor on the slot and the slot's number
    // as the result. Later quick saves and loads must find the slot from that.
    saves.LoadSaveMenu = [&](bool saving) {
        calls.push_back(saving ? "save menu" : "load menu");
        MenuAt(mnLoadSave).Selected = 3; // the player picks the fourth slot
        return miFirstSlot + 3;
    };
    // Used only while slotUsed is set and only for the fourth slot, so a request for another slot
    // would open the menu and show up in calls.
    saves.SlotUsed = [&](int slot) { return slotUsed && slot == miFirstSlot + 3; };
    saves.SlotName = [](int) { return std::string("Bunker"); };
    saves.SaveGame = [&](int slot) {
        calls.push_back("save " + std::to_string(slot));
        return true;
    };
    saves.LoadGame = [&](int slot) {
        calls.push_back("load " + std::to_string(slot));
        h.World().loadedGame = true;
        return true;
    };
    // The hooks capture local variables, so they are emptied at the end of the test, before the
    // harness goes.
    struct SavedHooksReset {
        ~SavedHooksReset() { SavedGames() = {}; }
    } reset;
    auto press = [&](int key, std::vector<Step> steps = {}) {
        const MenuDriver driver(h, std::move(steps));
        h.Tap(key);
        h.RunPasses(1);
        EXPECT_TRUE(driver.Finished()) << key;
        // After a load the play state is kAborted, and no further passes are run in it.
        if (h.World().playState == kPlaying)
            h.RunPasses(2); // the key goes up before the next press
    };

    press(kF8); // no slot yet: the save menu
    EXPECT_TRUE(QuickSaveChosen());
    const std::int32_t before = h.Clock().TickCount();
    press(kF8); // "Saving..." for half a second, then into the slot
    EXPECT_GE(h.Clock().TickCount() - before, 500);
    press(kF9, {{kConfirm, kN}}); // asked by the name; no keeps playing
    EXPECT_EQ(h.World().playState, kPlaying);
    // The first F8 gives only "save menu", since saving into the picked slot is the menu's own
    // work. Slot 52 is the fourth, miFirstSlot + 3. The F9 answered with no adds nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"save menu", "save 52"}));
    press(kF9, {{kConfirm, kY}});
    // Loading ends the current play loop with kAborted, while loadedGame tells that a game is
    // there to go on with.
    EXPECT_EQ(h.World().playState, kAborted);
    EXPECT_EQ(calls.back(), "load 52");

    // A chosen slot that has become empty opens the menu again.
    h.World().loadedGame = false;
    // Put back by hand, so that the next F8 is met during play again.
    h.World().playState = kPlaying;
    slotUsed = false;
    calls.clear();
    press(kF8);
    EXPECT_EQ(calls, (std::vector<std::string>{"save menu"}));
    EXPECT_TRUE(QuickSaveChosen());
    // The chosen slot belongs to the game being played and is forgotten when that game ends.
    EndGame();
    EXPECT_FALSE(QuickSaveChosen());
}

TEST_F(ShareWareMenus, TheMenuReadsNoInputWhileTheWindowIsInTheBackground) {
    test::EngineHarness h(folder_, script_, NoLevel());
    SetFont(CurrentGame().FontRoles[ft_menu]);
    BuildMenus();
    bool stillShown = false;
    h.AtPoll(2, [&] { h.LoseFocus(); });
    h.AtPoll(5, [&] { h.Tap(kReturn); });
    // 35 polls after the tap the main menu must still be waiting; had it read the Return in the
    // background, MenuLoop would have ended before this.
    h.AtPoll(40, [&] { stillShown = ShownMenuView() == Shown(mnMain); });
    h.AtPoll(41, [&] { h.GainFocus(); });
    h.AtPoll(400, [&] { h.RequestClose(); }); // in case the Return is never read
    // The Return tapped at poll 5 is not lost: it is taken once the window has the focus again,
    // and picks the first item.
    EXPECT_EQ(MenuLoop(mnMain), miNewGame);
    EXPECT_TRUE(stillShown);
    EXPECT_GT(h.Polls(), 41);
}

} // namespace
} // namespace velmora
