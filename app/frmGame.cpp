/*
 * Runs the game from window load to shut-down over one shared state object, reached through
 * Window(). LoadGameWindow must come first, because it links the world, the game definition and
 * the world's services; InitGraphicsAt then starts the devices, and RunMenusAndGames drives the
 * nested loops and ends in CloseGame. Control passes between the loops through flags: playState
 * ends a level, loadedGame restarts the game loop, and quitRequested unwinds everything. Each pass
 * moves the world by the FrameTics that CalcTics measured at the end of the pass before.
 */
#include "app/frmGame.h"
#include "app/modGameAudio.h"
#include "app/modGameKeys.h"
#include "app/modGameScreens.h"
#include "app/modGameView.h"
#include "app/modFrontend.h"
#include "audio/modSound.h"

#include "actors/ActorServices.h"
#include "actors/modActors.h"
#include "app/DataGraphicsSource.h"
#include "app/GameStateJson.h"
#include "core/FrameClock.h"
#include "core/clsINI.h"
#include "core/modGlobal.h"
#include "app/modDataClasses.h"
#include "data/modDataPath.h"
#include "data/modVGAGraph.h"
#include "platform/DisplayModes.h"
#include "core/Services.h"
#include "platform/KeyCodes.h"
#include "platform/modController.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"
#include "platform/modSoundDevice.h"
#include "platform/modSurfaces.h"
#include "render/modFading.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"
#include "render/modTextures.h"
#include "world/Definitions.h"
#include "world/modDoors.h"
#include "world/modMap.h"
#include "world/modPlayer.h"
#include "world/modPushWall.h"

#include <algorithm>

namespace velmora {

namespace {

// Draws a picture centred on the 3D view and gives that centre in the 320 x
// 200 design space (the entering and paused screens).
void DrawPictureCentredInView(int chunk, int& cx, int& cy) {
    // The centre is set before the picture is looked up, so a caller can still place its text when
    // the chunk has no picture. A picture 100 wide around cx 160 is drawn from x 110.
    ViewCentre320(cx, cy);
    CachePicture(chunk, false);
    if (const PictureEntry* picture = Picture(chunk))
        DrawPicture(chunk, cx - picture->SourceWidth / 2, cy - picture->SourceHeight / 2);
}

// What the world asks of the rest of the program, answered by the devices,
// the data readers and the screens.
class GameWorldServices final : public ActorWorldServices {
public:
    void RedrawStatus(StatusItem item) override {
        // All never reaches RedrawStatusItem: without a DrawAllStatus hook the request is dropped,
        // so a handler of single items need not know the value.
        if (item == StatusItem::All) {
            if (Hooks().DrawAllStatus)
                Hooks().DrawAllStatus();
        } else if (Hooks().RedrawStatusItem) {
            Hooks().RedrawStatusItem(item);
        }
    }
    // The namespace qualifier matters here and in the forwards below that share a name with a free
    // function: without it the name finds this member, which would call itself without end.
    void StartDamageFlash(int points) override { velmora::StartDamageFlash(points); }
    void ShowPickupFace(int picture, int sound) override {
        velmora::ShowPickupFace(picture, sound);
    }
    void StartBonusFlash() override { velmora::StartBonusFlash(); }
    void ShowMessageAndWait(const char* text) override {
        int x = 0;
        int y = 0;
        DrawMessageBox(text, 0, x, y);
        WaitForKey(true);
    }
    void FadeOutBlack() override { VL_FadeOutBlack(); }
    void DeathCamBanner() override {
        if (Hooks().DeathCamBanner)
            Hooks().DeathCamBanner();
    }
    void FadeInDefault() override { VL_FadeInDefault(); }
    void ShowAreaName() override {
        if (Hooks().ShowAreaName)
            Hooks().ShowAreaName();
    }
    void ShowScroll(int n) override {
        if (Hooks().ShowScroll)
            Hooks().ShowScroll(n);
    }
    void ClearFlashes() override { velmora::ClearFlashes(); }
    void ClearKeys() override { velmora::ClearKeys(); }
    void WaitTics(int tics) override { velmora::WaitTics(tics); }
    // One step for world code that runs a loop of its own outside PlayLoop: the window keeps
    // answering events, and the time is measured by CalcTics, so a stall is cut down here too and
    // the frame counts for the rate display.
    int NextFrame() override {
        ProcessWindowEvents();
        CalcTics();
        return FrameClock().FrameTics;
    }
    // Only declared here. The body needs the free Draw3DView, which needs Window(), whose state
    // holds this class as a complete type.
    void DrawFrame(World&) override;
    bool LoadMap(int mapNumber, LevelMap& map) override {
        return LoadLevelMap(mapNumber, map);
    }
    void StopAllSounds() override {
        if (Hooks().StopAllSounds)
            Hooks().StopAllSounds();
    }
    void PlaySound(int role) override { PlayRoleSound(role); }
    void PlaySoundNumber(int sound) override { SD_PlaySound(sound); }
    // A weapon names its digitised sound; the sound effect it replaces
    // plays it (or its synthesised form when digitised sound is off).
    void PlayDigitisedSound(int digitised) override {
        // DigiMap is indexed by the digitised number and gives the sound effect's number. A number
        // outside the table plays nothing.
        const std::vector<int>& digiMap = CurrentGame().DigiMap;
        if (digitised >= 0 && digitised < static_cast<int>(digiMap.size()))
            SD_PlaySound(digiMap[static_cast<std::size_t>(digitised)]);
    }
    void PlaySoundNumberAt(int sound, float x, float y) override { PlaySoundAtPoint(sound, x, y); }
    bool SoundNumberPlaying(int sound) override { return velmora::IsSoundPlaying(sound); }
    void PlaySoundAtTile(int role, int x, int y) override { PlayRoleSoundAtTile(role, x, y); }
    bool AnySoundPlaying() override { return velmora::AnySoundPlaying(); }
    bool IsSoundPlaying(int role) override { return RoleSoundPlaying(role); }
    void WaitSoundDone() override { velmora::WaitSoundDone(); }
    void SetLevelFlats(int ceilingColour, int floorColour, int ceilingTexture,
                       int floorTexture) override {
        // Only the low byte of a colour number picks the palette entry, so 0x11D reads entry 0x1D.
        // The OR forces the top byte of the result to FF.
        SetClearColours(0xFF000000u | PaletteColour(ceilingColour & 0xFF),
                        0xFF000000u | PaletteColour(floorColour & 0xFF));
        SetFlatTextures(ceilingTexture, floorTexture);
    }
    void DrawAllStatus() override {
        if (Hooks().DrawAllStatus)
            Hooks().DrawAllStatus();
    }
    // Before a level of games that name it: the level's name on the
    // entering picture, over a black view, until a key is pressed.
    void ShowEnteringScreen(World& world) override {
        const int chunk = CurrentGame().PictureRoles[pt_entering];
        if (Hooks().Draw3DView)
            Hooks().Draw3DView();
        // The halves are cleared after the 3D view was drawn, so that nothing of the level shows
        // behind the picture.
        const auto& halves = ViewHalves();
        Clear(&halves[0], 0xFF000000u);
        Clear(&halves[1], 0xFF000001u);
        int cx = 0;
        int cy = 0;
        DrawPictureCentredInView(chunk, cx, cy);
        const std::string& name = world.map.MapName;
        // The text width is halved to centre the name: 60 wide around cx 160 starts at x 130. The
        // top of the text, not its middle, lies on the centre line.
        DrawString(name, 0, cx - TextWidth(name) / 2, cy);
        VL_FadeInDefault();
        WaitForKey(true);
        // The screen is left black here; the next PlayLoopPass that finds it faded out draws the
        // level and fades it in.
        VL_FadeOutBlack();
    }
    void LoadAreaNames(int chunk) override {
        if (!velmora::LoadAreaNames(chunk))
            QuitWithMessage("Failed to load area names");
    }
};

// The state of the whole run. Its members point at each other once LoadGameWindow has linked them
// (world to game and services, services back to world), so the object must stay at one address, as
// the static in Window() does.
struct GameWindowState {
    bool loaded = false;
    std::string programFolder;
    // Null before the window loads and again once CloseGame has dealt with the settings, so they
    // are not saved twice.
    std::unique_ptr<clsINI> settings;
    GameDefinition game;
    World world;
    GameWorldServices services;
    GameOptions options;
    GameHooks hooks;
    // The screen code holds a raw pointer to this object; CloseGame takes that pointer back before
    // it destroys the source.
    std::unique_ptr<DataGraphicsSource> source;
    bool graphicsStarted = false;
    // Set before each game and cleared when it is won or lost. An aborted game leaves it true,
    // which tells the menus that a game is still in progress.
    bool inGame = false;
    // Only LoadGameWindow clears this, so a window makes at most one direct start.
    bool warpPending = false; // the direct start has been made
    int startMap = -1;        // the map the next new game starts at; -1: the episode's
    bool quitRequested = false;
    bool screenshotDone = false;
    int maxFrameRate = 0; // the MaxFrameRate setting
    std::int64_t passes = 0;
    // Frame-rate counter.
    bool fpsOn = false;
    // The clock reading at which the current counting period began.
    std::int32_t fpsStart = 0;
    std::int32_t fpsCount = 0;
    std::string fpsText;
};

// Built on the first call and kept until the program exits, so references handed out by the
// functions below stay valid across window loads.
GameWindowState& Window() {
    static GameWindowState state;
    return state;
}

// Calling an empty std::function throws, so hooks that may be unset go through this test.
void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

// The notice goes out before the pause itself, because the polls inside the pause already depend
// on it.
void Pause(bool focusLost) {
    GameWindowState& w = Window();
    if (w.options.pauseBegins)
        w.options.pauseBegins(focusLost);
    Call(w.hooks.PauseGame);
}

// The 3D view is installed into the hook at window load (modGameView).
void Draw3DView() { Call(Window().hooks.Draw3DView); }

// The first complete frame after any fade goes to the --screenshot file.
void OnPresent() {
    GameWindowState& w = Window();
    if (w.options.screenshotPath.empty() || w.screenshotDone || FadeRunning())
        return;
    // Marked before the file is written, so that any later present returns at the test above and
    // the picture is taken once.
    w.screenshotDone = true;
    // The run exists for its picture: one that could not be written ends it
    // with an error.
    std::string failure;
    if (!SaveBackBufferPng(w.options.screenshotPath, &failure))
        QuitWithMessage("Could not write the screenshot " + w.options.screenshotPath + ": " +
                        failure);
    // This only sets a flag. The pass that is running finishes, and PlayLoopPass then turns the
    // flag into an abort.
    RequestQuit();
}

// A warp plays once from its map; without menus, a load plays the first
// episode once.
bool DirectStart() {
    // The second call returns false. Without menus that is what ends RunMenusAndGames after a
    // single game.
    GameWindowState& w = Window();
    if (w.quitRequested || w.warpPending)
        return false;
    Player& player = w.world.player;
    const int episodes = static_cast<int>(w.game.Episodes.size());
    player.CurrentEpisode = w.options.warpEpisode >= 0 ? w.options.warpEpisode : 0;
    // This test must come before the episode is indexed below. Numbers are 0-based inside and
    // 1-based in the message: index 6 is reported as episode 7.
    if (player.CurrentEpisode >= episodes)
        QuitWithMessage("There is no episode " + std::to_string(player.CurrentEpisode + 1) +
                        " in this game.");
    const int maps =
        static_cast<int>(w.game.Episodes[static_cast<std::size_t>(player.CurrentEpisode)].Maps.size());
    // A warpMap of -1 passes this test and means that the episode's own first choice stands.
    if (w.options.warpMap >= maps)
        QuitWithMessage("There is no map " + std::to_string(w.options.warpMap + 1) +
                        " in episode " + std::to_string(player.CurrentEpisode + 1) + " (it has " +
                        std::to_string(maps) + ").");
    player.Difficulty = std::clamp(w.options.skill, 0, DifficultyCount - 1);
    // With this flag still set, StartGame would skip NewGame and the chosen episode and skill
    // would not start a new game.
    w.world.loadedGame = false;
    w.warpPending = true;
    // Only noted here; StartGame applies it after NewGame has set up the player.
    w.startMap = w.options.warpMap;
    return true;
}

// A warp starts its game at once; then (and without a warp from the start)
// the menus choose.
bool ChooseGame() {
    GameWindowState& w = Window();
    if (w.quitRequested)
        return false;
    // True until DirectStart has run once. After the warped game ends, the same call therefore
    // leads to the menus, or to DirectStart's refusal when there are none.
    const bool warp = w.options.warpEpisode >= 0 && !w.warpPending;
    if (warp || !w.hooks.RunMenus)
        return DirectStart();
    return w.hooks.RunMenus();
}

// Copies the polled devices into the world's input, so the world code never reads a device. It
// must run after PollInput and before PlayerThink in each pass.
void PlayerInputFromDevices(World& world) {
    const InputState& in = Input();
    PlayerInput& p = world.input;
    auto key = [&in](int action) {
        // A binding of 0 or less means that no key is bound and reads as not pressed.
        const int code = in.KeyBindings[action];
        return code > 0 && in.KeyDown[code];
    };
    p.Forward = key(actForward);
    p.Backward = key(actBackward);
    p.Left = key(actLeft);
    p.Right = key(actRight);
    p.StrafeLeft = key(actStrafeLeft);
    p.StrafeRight = key(actStrafeRight);
    // The button arrays begin at actRun, so an action's index is its number minus actRun and Run
    // itself is 0. The Before values hold the previous state, which lets the world tell a new
    // press from a held button.
    p.Run = in.ButtonDown[actRun - actRun];
    p.Use = in.ButtonDown[actUse - actRun];
    p.UseBefore = in.ButtonDownBefore[actUse - actRun];
    p.Strafe = in.ButtonDown[actStrafe - actRun];
    p.Fire = in.ButtonDown[actFire - actRun];
    p.FireBefore = in.ButtonDownBefore[actFire - actRun];
    p.Bolt = in.ButtonDown[actBolt - actRun];
    p.BoltBefore = in.ButtonDownBefore[actBolt - actRun];
    p.Nuke = in.ButtonDown[actNuke - actRun];
    p.NukeBefore = in.ButtonDownBefore[actNuke - actRun];
    p.Potion = in.ButtonDown[actPotion - actRun];
    p.PotionBefore = in.ButtonDownBefore[actPotion - actRun];
    // The number keys 1..8 are scan codes 2..9.
    for (std::size_t i = 0; i < p.NumberKeys.size(); ++i)
        p.NumberKeys[i] = in.KeyDown[i + 2];
    float x = 0.0f;
    float y = 0.0f;
    TakeMouseMove(x, y);
    // Movement is added, not assigned, so any amount the world has not yet used up is kept.
    p.MouseMoveX += x;
    p.MouseMoveY += y;
}

// The actors of the level for the game state, slot order; removed ones are
// left out.
std::vector<ActorStateRow> LiveActorRows(const World& world) {
    std::vector<ActorStateRow> rows;
    // Slots count from 1 up to and including Count(); slot 0 is not an actor of the level.
    for (int slot = 1; slot <= world.actors.Count(); ++slot) {
        const Actor& actor = world.actors.Actors[slot];
        // The class number is checked before it indexes the definition's classes for the name.
        // Without a definition no actor passes and the list stays empty.
        if (actor.Active == -1 || !world.definition || actor.Class < 0 ||
            actor.Class >= static_cast<int>(world.definition->Classes.size()))
            continue;
        ActorStateRow row;
        row.className = world.definition->Classes[actor.Class].Name;
        row.stateSlot = actor.Slot;
        row.hitPoints = actor.HitPoints;
        row.x = actor.X;
        row.y = actor.Y;
        row.tileX = actor.TileX;
        row.tileY = actor.TileY;
        row.flags = actor.Flags;
        rows.push_back(row);
    }
    return rows;
}

// Collects the chunk numbers to build textures from, in separate lists for walls, sprites, weapons
// and the extra chunks. Duplicates are not filtered out.
EgaTextureChunks EgaChunksOf(const GameDefinition& game) {
    EgaTextureChunks chunks;
    for (const WallDef& wall : game.WallDefs)
        for (std::size_t i = 0; i < wall.NorthSouthFrames.size(); ++i) {
            // The two sides alternate frame by frame, and the east-west list may be shorter: two
            // north-south frames and one east-west frame give NS0, EW0, NS1.
            chunks.wallChunks.push_back(wall.NorthSouthFrames[i]);
            if (i < wall.EastWestFrames.size())
                chunks.wallChunks.push_back(wall.EastWestFrames[i]);
        }
    for (const ObjectDef& object : game.ObjectDefs) {
        if (object.MapCode == -1)
            continue;
        // The bound is inclusive: a FrameCount of 0 still gives the one sprite, and 3 gives four.
        for (int f = 0; f <= object.FrameCount; ++f)
            chunks.spriteChunks.push_back(object.Sprite + f);
    }
    // Doors and the turned views of rotating states are drawn from chunks
    // that no wall, object or state names by itself; without them a
    // modder's EGA set shows doors and turned actors untextured.
    for (const DoorDef& door : game.DoorDefs)
        for (const int chunk : {door.HorizontalNorth, door.HorizontalSouth, door.VerticalWest,
                                door.VerticalEast, door.SideNorthSouth, door.SideEastWest})
            chunks.extraWallChunks.push_back(chunk);
    for (std::size_t c = FirstScriptClass; c < game.Classes.size(); ++c)
        for (const auto& states : game.Classes[c].States)
            for (const ActorState& state : states) {
                chunks.spriteChunks.push_back(state.Sprite);
                // View 0 is the state's own sprite, pushed above, so a rotating state adds views 1
                // to 7. A state that does not rotate leaves the loop at once.
                for (int view = 1; state.Rotate && view < 8; ++view)
                    chunks.extraSpriteChunks.push_back(state.Sprite + view);
            }
    for (const WeaponDef& weapon : game.Weapons) {
        if (weapon.InitialFrame < 0)
            continue;
        // Attack frames are offsets from the initial frame: an initial chunk of 200 with a Frame
        // of 3 gives chunk 203.
        chunks.weaponChunks.push_back(weapon.InitialFrame);
        for (const AttackInfo& attack : weapon.Attack)
            chunks.weaponChunks.push_back(weapon.InitialFrame + attack.Frame);
    }
    return chunks;
}

} // namespace

// The world argument is unused, since the hook takes none.
void GameWorldServices::DrawFrame(World&) { Draw3DView(); }

GameDefinition& CurrentGame() { return Window().game; }
World& GameWorld() { return Window().world; }
GameOptions& GameWindowOptions() { return Window().options; }
GameHooks& Hooks() { return Window().hooks; }
const std::string& FpsText() { return Window().fpsText; }
std::int64_t PlayPasses() { return Window().passes; }
bool InGame() { return Window().inGame; }
void SetInGame(bool inGame) { Window().inGame = inGame; }
void RequestQuit() { Window().quitRequested = true; }
bool QuitRequested() { return Window().quitRequested; }
bool GameWindowLoaded() { return Window().loaded; }
bool GameWindowFocused() {
    const GameOptions& options = Window().options;
    return options.scriptedFocus ? options.scriptedFocus() : GameWindowHasFocus();
}

void LoadGameWindow(const std::string& programFolder) {
    GameWindowState& w = Window();
    w.programFolder = programFolder;
    w.settings = std::make_unique<clsINI>();
    // The order matters: the user's settings are read first, and defaultControls then replaces the
    // bindings in memory only, because CloseGame skips saving in that case.
    w.settings->LoadINI(programFolder + "/Velmora.ini");
    LoadUserSettings(*w.settings);
    // Only kept for now: the cap also depends on the display's refresh rate, which InitGraphicsAt
    // asks for once the device runs.
    w.maxFrameRate = w.settings->ReadLong("Settings", "MaxFrameRate", 0);
    if (w.options.defaultControls) {
        SetDefaultBindings();
        SetDefaultControllerBindings();
        SetMouseEnabled(true);
        SetMouseSensitivity(4);
    }
    w.fpsOn = true;
    w.fpsStart = 0;
    w.fpsCount = 0;
    w.fpsText.clear(); // not the last window's rate
    // The state outlives a window, so a second load must clear what the last run left, above all
    // the quit request, which would end the new run at once. Options and hooks are not cleared
    // here.
    w.quitRequested = false;
    w.screenshotDone = false;
    w.warpPending = false;
    w.startMap = -1;
    w.passes = 0;
    // These links must be in place before any world code runs, since it reaches the definition and
    // the services only through them.
    w.world.definition = &w.game;
    w.world.gameType = w.game.GameType;
    w.world.services = &w.services;
    w.services.actorWorld = &w.world;
    w.hooks.DoActors = [](int frameMs) { DoActors(GameWorld(), frameMs); };
    w.hooks.ClearMadeNoise = [] { GameWorld().player.MadeNoise = false; };
    SetActorStateSource(LiveActorRows);
    InstallGameView();
    InstallGameStatus();
    InstallGameAudio();
    InstallFrontend();
    InstallGameKeys();
    InstallGameScreens();
    w.loaded = true;
}

bool InitGraphics(std::int32_t modeNumber, bool windowed) {
    DisplayModeInfo mode;
    if (!LookupGraphicMode(modeNumber, mode))
        QuitWithMessage("Error creating d3dDevice!");
    return InitGraphicsAt(mode.width, mode.height, windowed);
}

bool InitGraphicsAt(int width, int height, bool windowed) {
    GameWindowState& w = Window();
    DeviceSettings settings;
    settings.width = width;
    settings.height = height;
    settings.windowed = windowed;
    settings.hidden = w.options.hiddenWindow;
    StartDirectX(settings);
    // Set as soon as the device runs, so that CloseGame stops it even if a later step here ends
    // the run.
    w.graphicsStarted = true;
    SetFrameRateCap(ChooseFrameRateCap(w.maxFrameRate, DisplayRefreshRate()));
    SetScreenshotFolder(w.programFolder);
    SetPresentObserver(OnPresent);
    SetMusicNotification([](int offset) {
        // The notification at 0 means the first half has played: refill it
        // while the second plays, and the other way round.
        if (Hooks().RefillMusicHalf)
            Hooks().RefillMusicHalf(offset == 0 ? 1 : 0);
    });
    w.world.egaDataSet = DataPath().EgaDataSet;
    // Copied again, so that a definition filled or changed since LoadGameWindow still counts.
    w.world.gameType = w.game.GameType;
    w.source = std::make_unique<DataGraphicsSource>();
    const GameDefinition& game = w.game;
    ScreenRoles roles;
    roles.tile8Chunk = game.PictureRoles[pt_tile8];
    roles.statusBarChunk = game.PictureRoles[pt_statusbar];
    roles.sideBarChunk = game.PictureRoles[pt_sidebar];
    roles.endArtFont = game.FontRoles[ft_endart];
    // A role that is not set is negative and falls back to colour 0.
    roles.backgroundColour = std::max(0, game.ColorRoles[ct_background]);
    SetScreenSource(w.source.get(), roles);
    const std::vector<int> pictures(game.PictureRoles.begin(), game.PictureRoles.end());
    CachePictures(pictures, game.PictureRoles[pt_compass], game.GameType == gt_catacomb3d,
                  game.PictureRoles[pt_deathcam]);
    // Its result is not examined: the textures built so far are kept.
    BuildWallAndSpriteTextures(EgaChunksOf(game));
    SetupViewportsFromPictures();
    SetStatusBarGame(&w.game, &w.world);
    return true;
}

void RunMenusAndGames() {
    GameWindowState& w = Window();
    while (true) {
        const bool play = ChooseGame();
        if (!play)
            break;
        SetInGame(true);
        StartGame();
        // Runs however the game ended, so no sound of the level carries over into the menus.
        Call(w.hooks.StopAllSounds);
        // A played file's run ends with its game, as it always has.
        if (w.options.scriptedInput && !InGame())
            break;
    }
    CloseGame();
}

void StartGame() {
    GameWindowState& w = Window();
    FrameClockState& clock = FrameClock();
    // Reads the clock afresh, so the next CalcTics measures from here and the time spent in the
    // menus does not count as a frame.
    clock.CurrentReading = Services().clock->TickCount();
    clock.PreviousReading = clock.CurrentReading - 1;
    if (!w.world.loadedGame) {
        NewGame(w.world);
        Call(w.hooks.NewGame);
        // This must follow NewGame and its hook, or their choice of map would replace the warp's.
        if (w.startMap >= 0)
            w.world.player.CurrentMap = w.startMap;
        // Cleared after one use, so the next game from the menus begins at its episode's own map.
        w.startMap = -1;
    }
    GameLoop();
}

void StartLevel() {
    GameWindowState& w = Window();
    World& world = w.world;
    // Drops the points of a failed try: a player who enters with 5000 and dies at 7200 starts
    // again with 5000. AfterPlayLoop moves oldScore forward when a level is completed or warped
    // from.
    if (!world.loadedGame)
        world.player.Score = world.oldScore;
    Call(w.hooks.DrawScore);
    // A loaded game brings its level with it, and setting the level up again would overwrite it.
    // The flag is cleared because AfterPlayLoop reads it as a load made during play.
    if (world.loadedGame)
        world.loadedGame = false;
    else
        SetupGameLevel(world); // its result is not examined
    Call(w.hooks.PlayMapSong);
    Call(w.hooks.DrawLevel);
}

// The inner loop plays level after level. The outer one repeats only when AfterPlayLoop reports a
// loaded game, which needs the whole status bar drawn again.
void GameLoop() {
    GameWindowState& w = Window();
    bool restart = true;
    while (restart) {
        restart = false;
        VL_FadeOutBlack();
        Call(w.hooks.DrawAllStatus);
        do {
            StartLevel();
            PlayLoop();
            Call(w.hooks.StopMusic);
        } while (AfterPlayLoop(restart));
    }
}

namespace {

// The victory screens, the end of the game and the high scores; false: the
// game loop ends.
bool WinGame() {
    // Returns false on every path so that AfterPlayLoop can pass the result straight on. Callers
    // fade the screen out first, since this does not.
    GameWindowState& w = Window();
    Call(w.hooks.Victory);
    Call(w.hooks.EndGame);
    SetInGame(false);
    Call(w.hooks.CheckHighScore);
    return false;
}

} // namespace

bool AfterPlayLoop(bool& restart) {
    GameWindowState& w = Window();
    World& world = w.world;
    Player& player = world.player;
    restart = false;
    // Tested first, because after a load playState no longer says how the current world's level
    // ended.
    if (world.loadedGame) {
        restart = true;
        return false;
    }
    if (w.quitRequested)
        return false;
    switch (world.playState) {
    case kCompleted:
    case kSecretExit: {
        player.Keys = 0;
        for (int k = 0; k < 4; ++k)
            player.KeyCounts[k] = 0;
        Call(w.hooks.DrawKeys);
        VL_FadeOutBlack();
        if (!w.game.NoIntermission)
            Call(w.hooks.LevelCompleted);
        // Taken after the LevelCompleted hook, so points added there are kept for the next level.
        world.oldScore = player.Score;
        NextMapInput in;
        in.gameType = w.game.GameType;
        in.playState = world.playState;
        in.currentMap = player.CurrentMap;
        const EpisodeDef* episode =
            player.CurrentEpisode >= 0 &&
                    player.CurrentEpisode < static_cast<int>(w.game.Episodes.size())
                ? &w.game.Episodes[player.CurrentEpisode]
                : nullptr;
        // An episode out of range gives 0 maps, which also switches off the test for the last map
        // below.
        in.mapCount = episode != nullptr ? static_cast<int>(episode->Maps.size()) : 0;
        // The exit tile is checked against the map before either plane is read; otherwise both
        // values stay 0.
        if (world.map.CellCount() > 0 && player.ExitTile >= 0 &&
            player.ExitTile < world.map.CellCount()) {
            in.exitPlane0 = world.map.PlaneValue(0, player.ExitTile);
            in.exitPlane2 = world.map.PlaneValue(2, player.ExitTile);
        }
        // A map without settings leads to the next number for both exits. On map 9 of a ten-map
        // episode, counted from 0, that gives 10, which wins the episode.
        if (const MapSettings* settings = CurrentMapSettings(world)) {
            in.mapExit = settings->NextMap;
            in.mapSecret = settings->SecretNextMap;
        } else {
            in.mapExit = in.mapSecret = player.CurrentMap + 1;
        }
        const int next = NextMap(in);
        // An exit that leads past the episode's last map wins the episode:
        // there is no map to load after it.
        if (in.mapCount > 0 && (next < 0 || next >= in.mapCount))
            return WinGame();
        player.CurrentMap = next;
        return true;
    }
    case kDied:
        PlayerDied(world);
        // PlayerDied has already updated the lives. A count of 0 still plays the level again; only
        // a negative one ends the game.
        if (player.Lives >= 0)
            return true;
        VL_FadeOutBlack();
        Call(w.hooks.EndGame);
        SetInGame(false);
        Call(w.hooks.CheckHighScore);
        return false;
    case kWarped:
        // Sets the eight lowest key bits at once. CurrentMap is not touched here, so whoever set
        // kWarped must have chosen the map already.
        player.Keys = 255;
        Call(w.hooks.DrawKeys);
        world.oldScore = player.Score;
        return true;
    case kVictorious:
        VL_FadeOutBlack();
        return WinGame();
    default:
        // Aborted: back to the menus with the game still in progress.
        return false;
    }
}

int NextMap(const NextMapInput& in) {
    switch (in.gameType) {
    case gt_catacomb3d: {
        // Values 181 to 180 + mapCount name a map directly: with five maps, 181 gives map 0 and
        // 185 gives map 4, while 186 falls through to the next map.
        const int v = in.exitPlane0;
        if (v >= 181 && v <= 180 + in.mapCount)
            return v - 181;
        return in.currentMap + 1;
    }
    case gt_catacombtrilogy: {
        const int v = in.exitPlane2;
        if (v == 0x0080)
            return 0;
        if (v == 0xFF00)
            return in.currentMap + 1;
        // The high byte is the map number: 0x0300 gives 3. Any value below 256 gives map 0, and a
        // number past the episode's maps means the next one.
        const int h = v / 256;
        return h >= in.mapCount ? in.currentMap + 1 : h;
    }
    default:
        return in.playState == kSecretExit ? in.mapSecret : in.mapExit;
    }
}

void BeginPlayLoop() {
    GameWindowState& w = Window();
    // PlayLoopPass goes on only while this state holds, so the value that ended the last level
    // must be replaced first.
    w.world.playState = kPlaying;
    FrameClock().FrameCounter = 0;
    Call(w.hooks.ResetFaceTime);
    Call(w.hooks.ShowAreaName);
    ClearFlashes();
}

bool PlayLoopPass() {
    GameWindowState& w = Window();
    World& world = w.world;
    FrameClockState& clock = FrameClock();
    // The level is drawn while the screen is still black, so that the fade reveals it and not the
    // picture before it.
    if (FadedOut()) {
        Draw3DView();
        VL_FadeInDefault();
    }
    // Cleared before the player moves and read by the actors later in the pass, so a noise counts
    // for one pass only.
    Call(w.hooks.ClearMadeNoise);
    ++w.passes;
    Call(w.options.beforePassPoll);
    // The controller is in its play mode just for this poll; polls made by menus or pauses are
    // outside it.
    SetControllerInPlay(true);
    PollInput();
    SetControllerInPlay(false);
    PlayerInputFromDevices(world);
    if (w.hooks.HandleFunctionKeys)
        w.hooks.HandleFunctionKeys();
    else if (KeyPressedOnce(1))
        world.playState = kAborted; // Esc, until the function keys exist
    // An abort leaves before anything in the world moves, so the game in progress stays as it was.
    if (world.playState == kAborted)
        return false;
    Call(w.hooks.HandleDebugKeys);
    // Doors, push wall, player and actors all move by the same FrameTics, in this order, so the
    // actors act on where the player is now.
    MoveDoors(world, clock.FrameTics);
    MovePushWall(world, clock.FrameTics);
    PlayerThink(world, clock.FrameTics);
    if (w.hooks.UpdateFace)
        w.hooks.UpdateFace(clock.FrameTics);
    // A time freeze holds the actors only; doors, push wall and player above have already moved.
    if (world.player.TimeFreeze == 0 && w.hooks.DoActors)
        w.hooks.DoActors(clock.FrameTics);
    if (w.options.skipDrawing) {
        BuildGameViewFrame();
        ++clock.FrameCounter; // as the 3D view counts the frames it draws
    } else
        Draw3DView();
    world.counters.LevelTime += clock.FrameTics;
    Call(w.hooks.UpdateSoundPositions);
    const bool pausable = !w.options.scriptedInput || w.options.scriptedFocus;
    if (!pausable) {
        // Input from a file without a focus of its own: its timing stands.
    } else if (GameWindowFocused()) {
        if (KeyPressedOnce(key::Pause))
            Pause(false);
    } else {
        // A played file's focus loss leaves the real window alone.
        if (!w.options.scriptedInput) {
            ReleaseMouse();
            MinimiseGameWindow();
        }
        Pause(true);
    }
    UpdateFlash(clock.FrameTics);
    // Time spent in a pause can fall into this measure; CalcTics drops it when it reaches the
    // stall limit. The afterPass callback comes next so that it sees the time the following pass
    // will use.
    CalcTics();
    Call(w.options.afterPass);
    if (QuitSignalled())
        RequestQuit();
    // Only a running level is aborted; a death or an exit reached in this pass keeps its own
    // state.
    if (w.quitRequested && world.playState == kPlaying)
        world.playState = kAborted;
    return world.playState == kPlaying;
}

void EndPlayLoop() {
    // After a death the flash is left on the screen; BeginPlayLoop clears it when the next level
    // starts.
    if (Window().world.playState != kDied)
        ClearFlashes();
}

void PlayLoop() {
    BeginPlayLoop();
    while (PlayLoopPass()) {
    }
    EndPlayLoop();
}

void CalcTics() {
    GameWindowState& w = Window();
    FrameClockState& clock = FrameClock();
    Clock& system = *Services().clock;
    clock.PreviousReading = clock.CurrentReading;
    clock.CurrentReading = system.TickCount();
    clock.FrameTics = clock.CurrentReading - clock.PreviousReading;
    // A span of 143 is used as it is, while 144 or more is measured again from the reading just
    // taken. After a stall of 2000 the result is therefore close to 0.
    if (clock.FrameTics >= 144) {
        // A stalled pass moves the world by almost nothing, not by the stall.
        clock.PreviousReading = clock.CurrentReading;
        clock.CurrentReading = system.TickCount();
        clock.FrameTics = clock.CurrentReading - clock.PreviousReading;
    }
    if (w.fpsOn) {
        ++w.fpsCount;
        // The count covers slightly more than 1000 clock units, because the period closes at the
        // first frame beyond it.
        if (clock.CurrentReading - w.fpsStart > 1000) {
            w.fpsText = "FPS: " + std::to_string(w.fpsCount);
            w.fpsStart = clock.CurrentReading;
            w.fpsCount = 0;
        }
    }
}

int ChooseFrameRateCap(int setting, int refreshRate) {
    // A setting of 144 caps at 144, and -1 becomes 0, which means no cap. With a setting of 0, a
    // refresh rate of 75 gives 75.
    if (setting != 0)
        return std::max(0, setting);
    return refreshRate > 0 ? refreshRate : 60;
}

void CloseGame() {
    GameWindowState& w = Window();
    // Both flags are cleared at the end, so a second call returns here.
    if (!w.loaded && !w.graphicsStarted)
        return;
    if (w.options.runEnded) {
        // Moved out and emptied before the call, so it runs once even if it leads back into
        // CloseGame.
        const std::function<void()> runEnded = std::move(w.options.runEnded);
        w.options.runEnded = {};
        runEnded();
    }
    Call(w.hooks.SaveHighScores);
    Call(w.hooks.ShutdownMusic);
    if (w.settings) {
        if (!w.options.defaultControls)
            SaveUserSettings(*w.settings);
        w.settings.reset();
    }
    Call(w.hooks.StopAllSounds);
    if (w.graphicsStarted) {
        // The callbacks are taken away first, so that neither fires while the textures and devices
        // go down.
        SetPresentObserver({});
        SetMusicNotification({});
        ReleasePictureTable();
        ReleaseWallSpriteTextures();
        StopDirectX();
        w.graphicsStarted = false;
    }
    Call(w.hooks.ReleaseDoors);
    // The screen code must let go of the source before the next line destroys it.
    SetScreenSource(nullptr, {});
    w.source.reset();
    ReleaseDataFiles();
    ClearTempFolder();
    w.loaded = false;
    w.inGame = false;
}

} // namespace velmora
