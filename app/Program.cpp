#include "app/Program.h"

#include "app/GameSelectWindow.h"
#include "app/ProgramFolder.h"
#include "app/frmGame.h"
#include "core/modGlobal.h"
#include "app/frmGameSelect.h"
#include "platform/DisplayModes.h"
#include "platform/SdlServices.h"

#include <cstdlib>
#include <filesystem>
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

} // namespace

int RunProgram(const CommandLine& given) {
    // The start-up window changes into the program folder; a relative
    // screenshot path means where the user typed it.
    CommandLine options = given;
    if (!options.screenshot.empty()) {
        std::error_code ignored;
        options.screenshot = std::filesystem::absolute(options.screenshot, ignored).string();
    }
    // However the run ends, a temporary folder made for it alone goes.
    struct TempFolderRelease {
        ~TempFolderRelease() { ReleaseTempFolder(); }
    } release;
    std::optional<frmGameSelect> form;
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
        if (options.LoadsWithoutWindow())
            game.screenshotPath = options.screenshot;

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
