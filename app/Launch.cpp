#include "app/Launch.h"

#include "script/ScriptDataLimits.h"
#include "script/modZPKScript.h"

namespace velmora {

namespace {

// A script error has shown its box; the start-up window stays open.
StepResult RunParseZPK(const LoadRequest& request) {
    return ParseZPK(request.scriptPath, LoadedScriptDataLimits(), TheGameDefinition()) ? StepResult::Done
                                                                                      : StepResult::Stop;
}

} // namespace

// Fill in an entry when its subsystem lands: a function that runs the step
// for the request and returns Done, Stop after a script error, or stops the
// program through QuitWithMessage.
const std::vector<LaunchStep>& LaunchSteps() {
    static const std::vector<LaunchStep> steps = {
        {"UnpackGameExecutables", "unpacking data from the game's executables", nullptr},
        {"LoadDataFiles", "reading the data files", nullptr},
        {"ParseZPK", "reading the game-definition script", RunParseZPK},
        {"LoadGameWindow", "the game window", nullptr},
        {"InitGraphics", "starting the graphics device", nullptr},
        {"PlaceGameWindow", "placing the game window", nullptr},
        {"ShowGameWindow", "playing the game", nullptr, true},
    };
    return steps;
}

void CloseGameWindow() {
    // Nothing to close until the game window is built.
}

std::string NotBuiltMessage(const std::vector<LaunchStep>& steps) {
    // The first missing step in load order is the one that stops the load.
    for (const LaunchStep& step : steps)
        if (step.run == nullptr)
            return std::string("Velmora cannot load games yet: ") + step.purpose + " is not built.";
    return {};
}

} // namespace velmora
