/*
 * Runs the debug keys, the pause, and the controller's bindings and weapon changes.
 * InstallGameKeys puts the first two into the game hooks and hands WeaponChangeKey to the
 * controller code, each looking up the game window's world when it is called. The debug actions
 * change the world directly, and those that show a message box or a prompt hold up the play loop
 * meanwhile. The pause has a loop of its own and works from a saved image of the frame.
 */
#include "app/modGameKeys.h"

#include "app/frmGame.h"
#include "core/FrameClock.h"
#include "core/Services.h"
#include "core/clsINI.h"
#include "platform/KeyCodes.h"
#include "platform/modController.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"
#include "world/modMap.h"
#include "world/modPickups.h"
#include "world/modPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void ShowBox(const std::string& text) {
    int x = 0;
    int y = 0;
    DrawMessageBox(text, 0, x, y);
    WaitForKey(true);
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// Without a definition, or with an episode outside its list, the count is 0, and Warp then accepts
// no map number.
int EpisodeMapCount(const World& world) {
    const GameDefinition* game = world.definition;
    const int episode = world.player.CurrentEpisode;
    if (game == nullptr || episode < 0 || episode >= static_cast<int>(game->Episodes.size()))
        return 0;
    return static_cast<int>(game->Episodes[static_cast<std::size_t>(episode)].Maps.size());
}

void CompleteLevel(World& world) {
    world.playState = kCompleted;
}
void Die(World& world) {
    world.playState = kDied;
}

void GiveAllKeys(World& world) {
    for (int key = 0; key < 4; ++key)
        GiveKey(world, key);
    ShowBox("Got all keys!");
}

void ToggleGodMode(World& world) {
    world.player.GodMode = !world.player.GodMode;
    ShowBox(std::string("GodMode: ") + TrueFalse(world.player.GodMode));
}

// There is no box here to wait in, so the keys are cleared to keep the V still held from starting
// another run on the next pass.
void StartVictoryRun(World& world) {
    world.services->SpawnVictoryRun(world);
    world.counters.VictoryActive = true;
    ClearKeys();
}

void Warp(World& world) {
    const int maps = EpisodeMapCount(world);
    const std::string answer = PromptInput("Warp to map (1-" + std::to_string(maps) + "):", 2);
    const int map = WarpAnswerMap(answer, maps);
    if (map < 0)
        return;
    world.player.CurrentMap = map;
    SetupGameLevel(world);
    // The song is looked up from the current map's settings, so this has to follow the change of
    // map.
    Call(Hooks().PlayMapSong);
    Call(Hooks().ShowAreaName);
}

void Hurt(World& world) {
    TakeDamage(world, 16, -1);
    ClearKeys();
}

void GiveFreeItems(World& world) {
    Player& player = world.player;
    GivePoints(world, 100000);
    HealSelf(world, 99);
    // The index of the game's last weapon, or -1 without a definition, which rules out any gift.
    // One use gives at most the weapon after the best held: with 4 weapons and BestWeapon 1 it
    // gives weapon 2, and at 3 it gives none.
    const int lastWeapon =
        world.definition != nullptr ? static_cast<int>(world.definition->Weapons.size()) - 1 : -1;
    if (player.BestWeapon < lastWeapon)
        GiveWeapon(world, player.BestWeapon + 1);
    GiveBolts(world, 4);
    GiveNukes(world, 4);
    GivePotions(world, 4);
    // Scrolls and gems are written straight into the player, so each is followed by its own
    // DrawItem call.
    player.Scrolls = 255;
    DrawItem(13);
    GiveAmmo(world, 50);
    player.Gems = 255;
    DrawItem(18);
    ShowBox("Free Items!");
}

void ToggleNoClip(World& world) {
    world.player.NoClip = !world.player.NoClip;
    ShowBox(std::string("NoClip: ") + TrueFalse(world.player.NoClip));
}

void FreezeTime(World& world) {
    int x = 0;
    int y = 0;
    DrawMessageBox("Time Freeze!", 0, x, y);
    // Set between drawing the box and waiting for the key, which ShowBox, doing both in one call,
    // leaves no room for.
    world.player.TimeFreeze = 50000;
    WaitForKey(true);
}

// The code is an index into the input state's KeyDown table.
struct DebugKey {
    int code;
    void (*act)(World&);
};

// In the order they are looked at: the first held acts.
constexpr DebugKey DebugKeys[] = {
    {18, CompleteLevel},   // E
    {32, Die},             // D
    {37, GiveAllKeys},     // K
    {34, ToggleGodMode},   // G
    {47, StartVictoryRun}, // V
    {17, Warp},            // W
    {35, Hurt},            // H
    {23, GiveFreeItems},   // I
    {49, ToggleNoClip},    // N
    {44, FreezeTime},      // Z
};

// A poll inside the pause, with the scripted run's frames around it.
template <typename Poll> void PausePoll(Poll poll) {
    // Either callback may be unset; the poll itself runs regardless.
    const GameOptions& options = GameWindowOptions();
    if (options.beforePausePoll)
        options.beforePausePoll();
    poll();
    if (options.afterPausePoll)
        options.afterPausePoll();
}

} // namespace

void HandleDebugKeys(World& world) {
    const InputState& in = Input();
    if (!in.KeyDown[key::Tab])
        return;
    // One action at most runs per call: with E and D both held, E completes the level and D is not
    // looked at.
    for (const DebugKey& debugKey : DebugKeys)
        if (in.KeyDown[static_cast<std::size_t>(debugKey.code)]) {
            debugKey.act(world);
            return;
        }
}

void PauseGame() {
    const GameOptions& options = GameWindowOptions();
    Clock& clock = *Services().clock;
    // A headless replay that nobody watches has no paused frame to show.
    const bool shown = !options.skipDrawing;
    std::vector<std::uint8_t> image;
    if (shown) {
        // The view comes first, the pause picture goes over it, and only then is the buffer read
        // back, so the saved image holds both and the loop can show it again without drawing the
        // scene.
        Call(Hooks().Draw3DView);
        const int chunk = CurrentGame().PictureRoles[pt_paused];
        // A negative chunk means there is no pause picture to draw; the plain view is shown
        // instead.
        if (chunk >= 0) {
            int cx = 0;
            int cy = 0;
            ViewCentre320(cx, cy);
            CachePicture(chunk, false);
            // Half the picture's size is taken off the centre to get its top left corner: a 64 by
            // 16 picture centred on 160, 80 starts at 128, 72.
            if (const PictureEntry* picture = Picture(chunk))
                DrawPicture(chunk, cx - picture->SourceWidth / 2, cy - picture->SourceHeight / 2);
        }
        ReadBackBuffer(image);
    }
    // Keys held on entry are dropped, so that the press which opened the pause does not end it at
    // once.
    ClearKeys();
    PausePoll([] { PollInput(); });
    // Every repetition processes the window's events, focused or not: that
    // is how the focus, and a request to end, get in. Keys count only in
    // the focused window, as the foreground-only devices of the original
    // report none to a window in the background.
    while (!QuitSignalled() && !QuitRequested()) {
        bool key = false;
        PausePoll([&key] { key = AnyKeyPressed(); });
        if (key && GameWindowFocused())
            break;
        clock.Sleep(1);
        if (shown) {
            WriteBackBuffer(image);
            ShowScreen();
        }
    }
    RedrawStatusBars();
    FrameClock().CurrentReading = clock.TickCount();
    AcquireMouse(); // failures are ignored: the device may still be away
}

// Fractions are accepted and rounded, halves to the even number in the default rounding mode: 3
// gives map 2, 1.5 gives 0 and 2.5 gives 2. As x is at most mapCount, the result stays at or below
// mapCount - 1.
int WarpAnswerMap(const std::string& answer, int mapCount) {
    const double x = LeadingNumber(answer);
    if (x < 1.0 || x > static_cast<double>(mapCount))
        return -1;
    return static_cast<int>(std::nearbyint(x - 1.0));
}

int WeaponChangeKey(const World& world, int change) {
    const Player& player = world.player;
    const int weapons =
        world.definition != nullptr ? static_cast<int>(world.definition->Weapons.size()) : 0;
    // The number keys choose among weapon 0 up to the best one held.
    const int last = std::min({player.BestWeapon, weapons - 1, 7});
    // With fewer than two weapons to choose from there is nothing to change to. Past this point
    // count is at least 2, so the remainder below never divides by zero.
    if (last < 1 || player.CurrentWeapon < 0)
        return 0;
    const int count = last + 1;
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 4 weapons and weapon 0 in hand, a change of -1 gives -1, then 3, which is
    // key 5. The cap of 7 on last keeps the highest key at 9.
    const int next = ((player.CurrentWeapon + change) % count + count) % count;
    return next == player.CurrentWeapon ? 0 : 2 + next;
}

// All defaults are set first and then overwritten one by one, so nothing from an earlier load
// survives.
void LoadControllerBindings(const clsINI& ini) {
    SetDefaultControllerBindings();
    for (int action = 0; action < ControllerActionCount; ++action) {
        const std::string value = ini.ReadString("Controller", ControllerActionKey(action));
        const int input = ControllerInputCode(value);
        // An unknown name and the word none both come back as ControllerUnbound, so the text
        // itself decides: none unbinds the action, and anything else leaves the default in place.
        if (input != ControllerUnbound)
            SetControllerBinding(action, input);
        else if (value == "none")
            SetControllerBinding(action, ControllerUnbound);
    }
}

// An unbound action is written as none rather than left out, because a missing value would bring
// its default back at the next load.
void SaveControllerBindings(clsINI& ini) {
    for (int action = 0; action < ControllerActionCount; ++action) {
        const int input = ControllerBinding(action);
        ini.WriteValue("Controller", ControllerActionKey(action),
                       input == ControllerUnbound ? "none" : ControllerInputName(input));
    }
}

void InstallGameKeys() {
    GameHooks& hooks = Hooks();
    hooks.HandleDebugKeys = [] { HandleDebugKeys(GameWorld()); };
    hooks.PauseGame = PauseGame;
    SetWeaponChangeKey([](int change) { return WeaponChangeKey(GameWorld(), change); });
}

} // namespace velmora
