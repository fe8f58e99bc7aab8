// The steps of Load that other subsystems build, in the order Load runs them,
// with their entry points in one table (Launch.cpp). Whoever builds a step
// fills in its entry; until then Load says plainly what is missing instead
// of pretending to load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct GameDefinition;

// What the start-up window hands to the steps.
struct LoadRequest {
    std::string programFolder;
    std::string gameFolder; // .../Games/GAME in the program or the shipped folder
    std::string scriptPath; // .../Scripts/SCRIPT likewise
    std::string saveFolder; // saves and high scores: the game folder or a writable one
    std::int32_t modeNumber = 0;
    bool windowed = false;
};

enum class StepResult {
    Done,
    // The step failed and has told the user; the start-up window stays open
    // (a script error). Steps whose failure ends the program use
    // QuitWithMessage instead.
    Stop,
};

struct LaunchStep {
    const char* name;    // the routine, as logged
    const char* purpose; // what it does, for the "not built yet" message
    // Null while the step is not built.
    StepResult (*run)(const LoadRequest& request);
    // Runs once the start-up window has closed (showing the game window,
    // which plays until the player quits).
    bool afterStartWindowCloses = false;
};

// Steps 4-10 of Load: unpacking, data files, script, game window, graphics,
// window placement, then (after the start-up window closed) the game.
const std::vector<LaunchStep>& LaunchSteps();

// The message for the steps not built yet, or "" when all are.
std::string NotBuiltMessage(const std::vector<LaunchStep>& steps);

// The script just read decides the game palette: its gamepal block, or the
// built-in palette of the data set when it has none. The palette becomes
// current.
void UseScriptGamePalette(const GameDefinition& game);

// The game window's shut-down, run before a fatal error's box; does nothing
// when no game window is open.
void CloseGameWindow();

} // namespace velmora
