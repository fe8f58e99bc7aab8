#include "app/Program.h"

#include "app/GameSelectWindow.h"
#include "app/ProgramFolder.h"
#include "app/ScriptedRun.h"
#include "app/frmGame.h"
#include "core/modGlobal.h"
#include "app/frmGameSelect.h"
#include "platform/DisplayModes.h"
#include "platform/SdlServices.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

namespace velmora {

namespace {

// " or SHIPPED/sub" when the shipped folder is listed too.
std::string ShippedToo(const frmGameSelect& form, const char* sub) {
    return form.ShippedFolder().empty() ? std::string() : " or " + form.ShippedFolder() + sub;
}

// Command-line choices over the stored ones. Names must match exactly.
void ApplyOptions(frmGameSelect& form, const CommandLine& options) {
    if (!options.game.empty()) {
        const int game = form.FindGame(options.game);
        if (game < 0)
            QuitWithMessage("There is no game folder named " + options.game + " in " +
                            form.ProgramFolder() + "/Games" + ShippedToo(form, "/Games") + ".");
        form.SelectGame(game);
    }
    if (!options.script.empty()) {
        const int script = form.FindScript(options.script);
        if (script < 0)
            QuitWithMessage("There is no script named " + options.script + " in " +
                            form.ProgramFolder() + "/Scripts" + ShippedToo(form, "/Scripts") +
                            ".");
        form.SelectScript(script);
    }
    // Windowed first: a window may take sizes full screen does not offer.
    if (options.windowed)
        form.SetFullScreen(false);
    if (!options.resolution.empty()) {
        const std::string problem = form.ChooseResolution(options.resolution);
        if (!problem.empty())
            QuitWithMessage(problem);
    }
    if (options.debugLog)
        form.SetDebugLog(true);
}

// A played file names what it needs; the command line may name otherwise.
void TakeFromInputHeader(CommandLine& options, const InputScript& input) {
    if (options.game.empty())
        options.game = input.game;
    if (options.script.empty())
        options.script = input.script;
    if (options.warpEpisode == 0 && input.warpEpisode > 0) {
        options.warpEpisode = input.warpEpisode;
        options.warpMap = input.warpMap;
        if (options.skill == 0)
            options.skill = input.skill;
    }
}

} // namespace

// The start-up window changes into the program folder: paths given
// relative mean the folder the user typed them in.
void MakePathsAbsolute(CommandLine& options) {
    for (std::string* path : {&options.screenshot, &options.record, &options.stateJson}) {
        if (path->empty())
            continue;
        std::error_code ignored;
        *path = std::filesystem::absolute(*path, ignored).string();
    }
}

int RunProgram(const CommandLine& commandLine) {
    CommandLine options = commandLine;
    MakePathsAbsolute(options);
    // However the run ends, a temporary folder made for it alone goes.
    struct TempFolderRelease {
        ~TempFolderRelease() { ReleaseTempFolder(); }
    } release;
    RunExtras extras;
    // Messages name the input file as the user would, from the current folder.
    const std::string playName =
        options.play.empty() ? std::string() : std::filesystem::proximate(options.play).string();
    if (!options.play.empty()) {
        // A bad line stops the run before anything starts.
        InputScriptResult input = ReadInputScriptFile(options.play, playName);
        if (!input.error.empty()) {
            std::cerr << input.error << '\n';
            return 1;
        }
        TakeFromInputHeader(options, input.script);
        extras.play = std::move(input.script);
        extras.realTime = options.realTime;
        extras.lastFramePath = options.screenshot;
    }
    extras.recordPath = options.record;
    extras.stateJsonPath = options.stateJson;
    GameWindowOptions() = GameOptions{};

    std::optional<frmGameSelect> form;
    // Outlives the shut-down, which writes its files.
    std::optional<ScriptedRun> extrasRun;
    try {
        const FolderEnvironment environment = CurrentFolderEnvironment();
        const ProgramFolderChoice choice = ChooseProgramFolder(options.root, environment);
        PrepareProgramFolder(choice);
        const std::string& root = choice.folder;
        const std::string problem = ProgramFolderProblem(root);
        if (!problem.empty())
            QuitWithMessage(problem);

        // With no display SDL falls back to its offscreen driver, and a window
        // that nobody can see or close would run for ever.
        if (!options.LoadsWithoutWindow() && options.screenshot.empty() && IsHeadless())
            QuitWithMessage("There is no display for the start-up window. Start Velmora on a "
                            "desktop, or load a game directly with --game NAME --script FILE.");

        // The games and scripts shipped beside the executable are listed too.
        form.emplace(root, environment.executableFolder == root ? std::string()
                                                                : environment.executableFolder);
        form->Open(GetGraphicModes());
        ApplyOptions(*form, options);

        GameOptions& game = GameWindowOptions();
        game.warpEpisode = options.warpEpisode - 1;
        game.warpMap = options.warpMap - 1;
        if (options.skill > 0)
            game.skill = options.skill - 1;
        if (options.LoadsWithoutWindow() && options.play.empty())
            game.screenshotPath = options.screenshot;
        if (extras.play) {
            const std::string mismatch =
                RecordingMismatch(*extras.play, playName, DescribeRunSource(form->Request()));
            if (!mismatch.empty())
                QuitWithMessage(mismatch);
        }
        extrasRun.emplace(std::move(extras));

        LoadRequest request;
        if (options.LoadsWithoutWindow()) {
            if (form->Load() != LoadOutcome::Ready) {
                form->Close();
                return 1; // the step has told the user why
            }
            request = form->Request();
            form->Close();
        } else {
            GameSelectRun run;
            run.screenshotPath = options.screenshot;
            if (RunGameSelectWindow(*form, run) != GameSelectEnd::LoadReady)
                return 0;
            request = form->Request();
        }
        extrasRun->SetSource(DescribeRunSource(request));
        frmGameSelect::RunAfterClose(request);
        return 0;
    } catch (const QuitRequest& quit) {
        // The shut-down in order: the game window, then the start-up window
        // (saving its selection), then the box.
        CloseGameWindow();
        if (form)
            form->Close();
        ReportQuit(quit);
        return 1;
    }
}

} // namespace velmora
