#include "app/Launch.h"

#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "app/modGameSaves.h"
#include "data/modUnpack.h"
#include "render/modPalette.h"
#include "script/ScriptDataLimits.h"
#include "script/modZPKScript.h"
#include "core/modGlobal.h"

#include <filesystem>

namespace velmora {

namespace {

StepResult RunUnpack(const LoadRequest& request) {
    UnpackGameExecutables(request.gameFolder);
    return StepResult::Done;
}

StepResult RunLoadDataFiles(const LoadRequest& request) {
    // A game folder that cannot be written keeps its saves elsewhere.
    if (!request.saveFolder.empty() && request.saveFolder != request.gameFolder) {
        std::error_code error;
        std::filesystem::create_directories(request.saveFolder, error);
        if (error)
            WriteDebugLog("LoadDataFiles: " + request.saveFolder + ": " + error.message());
    }
    InstallSavedGames();
    LoadDataFiles(request.gameFolder, request.saveFolder);
    return StepResult::Done;
}

// A script error has been shown; the start-up window stays open.
StepResult RunParseZPK(const LoadRequest& request) {
    GameDefinition& game = CurrentGame();
    if (!ParseZPK(request.scriptPath, LoadedScriptDataLimits(), game))
        return StepResult::Stop;
    UseScriptGamePalette(game);
    return StepResult::Done;
}

StepResult RunLoadGameWindow(const LoadRequest& request) {
    LoadGameWindow(request.programFolder);
    return StepResult::Done;
}

StepResult RunInitGraphics(const LoadRequest& request) {
    InitGraphics(request.modeNumber, request.windowed);
    return StepResult::Done;
}

// The window is centred when it opens.
StepResult RunPlaceGameWindow(const LoadRequest&) { return StepResult::Done; }

StepResult RunShowGameWindow(const LoadRequest&) {
    RunMenusAndGames();
    return StepResult::Done;
}

} // namespace

void UseScriptGamePalette(const GameDefinition& game) {
    std::optional<PaletteTable> palette;
    if (game.GamePalDefined) {
        PaletteTable table{};
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = game.GamePalette[static_cast<std::size_t>(i)];
            table[static_cast<std::size_t>(i)] =
                MakePaletteEntry(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
        palette = table;
    }
    SetScriptGamePalette(palette);
    InitGamePalette();
}

// Fill in an entry when its subsystem lands: a function that runs the step
// for the request and returns Done, Stop after a script error, or stops the
// program through QuitWithMessage.
const std::vector<LaunchStep>& LaunchSteps() {
    static const std::vector<LaunchStep> steps = {
        {"UnpackGameExecutables", "unpacking data from the game's executables", RunUnpack},
        {"LoadDataFiles", "reading the data files", RunLoadDataFiles},
        {"ParseZPK", "reading the game-definition script", RunParseZPK},
        {"LoadGameWindow", "the game window", RunLoadGameWindow},
        {"InitGraphics", "starting the graphics device", RunInitGraphics},
        {"PlaceGameWindow", "placing the game window", RunPlaceGameWindow},
        {"ShowGameWindow", "playing the game", RunShowGameWindow, true},
    };
    return steps;
}

void CloseGameWindow() { CloseGame(); }

std::string NotBuiltMessage(const std::vector<LaunchStep>& steps) {
    // The first missing step in load order is the one that stops the load.
    for (const LaunchStep& step : steps)
        if (step.run == nullptr)
            return std::string("Velmora cannot load games yet: ") + step.purpose + " is not built.";
    return {};
}

} // namespace velmora
