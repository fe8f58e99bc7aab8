// The game window: it owns the run once the start-up window has handed over.
// It loads the user's settings, starts the devices (InitGraphics) and runs
// three nested loops: menus and games (RunMenusAndGames), one level after
// another (GameLoop) and one pass per frame (PlayLoop), measuring each pass
// with CalcTics; then it shuts everything down in order.
//
// Parts built later plug in through GameHooks; each empty hook is skipped,
// so the loops run with whatever exists. Between games the menus choose
// (GameHooks::RunMenus); a warp (--warp EPISODE MAP [--skill N]) starts its
// new game directly first.
#pragma once

#include "script/GameDefinition.h"
#include "world/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class clsINI;

struct GameOptions {
    // 0-based episode and map of a direct start; -1: none.
    int warpEpisode = -1;
    int warpMap = -1;
    int skill = 2; // 0-based difficulty of a direct start
    // Writes the first complete frame (after any fade-in) here, then quits.
    std::string screenshotPath;
    // A hidden window (tests); the back buffer works the same.
    bool hiddenWindow = false;
    // Scripted runs and recordings (app/ScriptedRun): called in every pass
    // of the play loop just before its poll and after its CalcTics.
    std::function<void()> beforePassPoll;
    std::function<void()> afterPass;
    // Called once when the run ends, before the devices stop.
    std::function<void()> runEnded;
    // The input comes from a file: the window's real focus never pauses
    // the run, so it keeps the file's timing. With scriptedFocus the file
    // has a focus of its own, which stands for the window's, and the Pause
    // key pauses too; the polls inside a pause then take the file's frames
    // (beforePausePoll), as recordings write them (pauseBegins with whether
    // the focus went, afterPausePoll).
    bool scriptedInput = false;
    std::function<bool()> scriptedFocus;
    std::function<void(bool focusLost)> pauseBegins;
    std::function<void()> beforePausePoll;
    std::function<void()> afterPausePoll;
    // Default key and mouse bindings and sensitivity instead of the user's,
    // so that recorded keys mean the same on every machine; the user's
    // settings are then left as they are.
    bool defaultControls = false;
    // Passes of the play loop build the frame without drawing it (a
    // headless replay that nobody watches): what the game reads of the
    // view (the actors in sight) is the same as when it is drawn.
    bool skipDrawing = false;
};

struct GameHooks {
    std::function<bool()> RunMenus; // true: play
    std::function<void()> DrawAllStatus;
    std::function<void()> DrawScore;
    std::function<void()> DrawKeys;
    std::function<void()> DrawLevel;
    std::function<void()> ShowAreaName;
    // Scroll n on the whole screen until a key is pressed.
    std::function<void(int n)> ShowScroll;
    std::function<void()> ResetFaceTime;
    // A single item the world changed (StatusItem::All goes to DrawAllStatus).
    std::function<void(StatusItem item)> RedrawStatusItem;
    // The face's idle animation, every pass of the play loop.
    std::function<void(int frameMs)> UpdateFace;
    std::function<void()> LevelCompleted;
    std::function<void()> Victory;
    // Before the death cam replays the boss's death.
    std::function<void()> DeathCamBanner;
    // A new game begins (not a loaded one).
    std::function<void()> NewGame;
    std::function<void()> EndGame;
    std::function<void()> CheckHighScore;
    std::function<void()> PlayMapSong;
    std::function<void()> StopMusic;
    std::function<void()> StopAllSounds;
    std::function<void()> SaveHighScores;
    std::function<void()> ShutdownMusic;
    std::function<void()> ReleaseDoors;
    std::function<void()> ClearMadeNoise;
    std::function<void()> HandleFunctionKeys;
    std::function<void()> HandleDebugKeys;
    std::function<void()> PauseGame;
    std::function<void(int frameMs)> DoActors;
    // The level's 3D view (installed at window load).
    std::function<void()> Draw3DView;
    std::function<void()> UpdateSoundPositions;
    std::function<void(int half)> RefillMusicHalf;
};

// The game definition of the run (read by the script step).
GameDefinition& CurrentGame();
World& GameWorld();
GameOptions& GameWindowOptions();
GameHooks& Hooks();
// Passes of the play loop since the game window loaded.
std::int64_t PlayPasses();
// "FPS: " and the passes counted in the last second.
const std::string& FpsText();
bool InGame();
void SetInGame(bool inGame);
// Whether the game window has the focus: a played file's focus when it has
// one, else the window's.
bool GameWindowFocused();

// Window load: the settings object on Velmora.ini in the program folder,
// the user's settings, the frame-rate counter.
void LoadGameWindow(const std::string& programFolder);
bool GameWindowLoaded();
// Starts the devices at the size of the adapter mode, caches the pictures,
// builds the textures and sets the viewports. A device that cannot start
// ends the program.
bool InitGraphics(std::int32_t modeNumber, bool windowed);
// The same with an explicit size (tests, the benchmark).
bool InitGraphicsAt(int width, int height, bool windowed);

void RunMenusAndGames();
void StartGame();
void GameLoop();
void PlayLoop();
// The level start of GameLoop (score, set-up, song, level number).
void StartLevel();
// Step 1 of PlayLoop (state, flashes) and one pass; false when the pass
// left the level (PlayState no longer Playing).
void BeginPlayLoop();
bool PlayLoopPass();
void EndPlayLoop();
// The end-of-level decision of GameLoop after a play loop: true to play the
// next level, false to leave the game loop; restart is set when the game
// loop must start over (a loaded game).
bool AfterPlayLoop(bool& restart);
void CalcTics();
// Frames a second at most (0: unbounded) from the MaxFrameRate setting
// (section Settings) and the display's refresh rate: a positive setting is
// the cap, a negative one lifts it, and none (or 0) caps at the refresh rate,
// 60 when it is unknown.
int ChooseFrameRateCap(int setting, int refreshRate);

// Asks the loops to end as the player would (after a screenshot).
void RequestQuit();
bool QuitRequested();

// The shut-down in order; safe when nothing or only part was started.
void CloseGame();

// The next-map rules of the game types.
struct NextMapInput {
    int gameType = gt_normal;
    int playState = kCompleted;
    int currentMap = 0;
    int mapCount = 0;      // the episode's number of maps
    int exitPlane0 = 0;    // plane 0 at the exit cell
    int exitPlane2 = 0;    // plane 2 at the exit cell
    int mapExit = 0;       // the map's exit and secret exit (0-based)
    int mapSecret = 0;
};
int NextMap(const NextMapInput& in);

} // namespace velmora
