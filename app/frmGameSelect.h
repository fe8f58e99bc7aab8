// frmGameSelect: the start-up window's state and rules: the resolution,
// game and script lists, the check boxes, the stored settings and Load. The
// ImGui drawing is GameSelectView (GameSelectWindow.h); tests drive the rules
// here directly.
#pragma once

#include "app/Launch.h"
#include "core/clsINI.h"
#include "platform/DisplayModes.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Creates the folder when missing, then shows it in the desktop's file
// browser; an empty path does nothing.
void OpenFolder(const std::string& path);

enum class LoadOutcome {
    // Steps 1-9 done: close the start-up window and run the after-close steps.
    Ready,
    // The window stays open (a script error, or a step not built yet).
    StayOpen,
};

class frmGameSelect {
  public:
    // Games and scripts come from the program folder and, when it is another
    // folder, from the one shipped beside the executable; on a name clash
    // the program folder's wins.
    explicit frmGameSelect(std::string programFolder, std::string shippedFolder = {});
    ~frmGameSelect();
    frmGameSelect(const frmGameSelect&) = delete;
    frmGameSelect& operator=(const frmGameSelect&) = delete;

    // Fills the lists and applies the stored settings. No game folders or no
    // scripts: opens that folder for the user and stops the program.
    void Open(const GraphicModes& modes);
    // Saves the selection (when the settings are open) and releases them.
    void Close();
    bool IsOpen() const { return settings_ != nullptr; }

    const std::vector<std::string>& Resolutions() const { return modes_.names; }
    const std::vector<std::string>& Games() const { return games_; }
    const std::vector<std::string>& Scripts() const { return scripts_; }
    int SelectedResolution() const { return resolution_; }
    int SelectedGame() const { return game_; }
    int SelectedScript() const { return script_; }
    bool FullScreen() const { return fullScreen_; }
    bool DebugLog() const { return debugLog_; }
    bool LoadEnabled() const { return loadEnabled_; }

    void SelectResolution(int index);
    // Full screen offers the display's sizes; a window also the usual window
    // sizes that fit the desktop. The selected size stays when offered.
    void SetFullScreen(bool ticked);
    // Selects the size "WxH": an offered one, or one that AcceptsFreeSize
    // allows, which is then added. Returns "" or why the size cannot be had.
    std::string ChooseResolution(const std::string& text);
    void SetDebugLog(bool ticked) { debugLog_ = ticked; }
    // Applies the game rule, then UpdateLoadButton.
    void SelectGame(int index);
    void SelectScript(int index);
    void UpdateLoadButton();

    // The first entry equal to the text, or -1.
    int FindResolution(const std::string& text) const;
    int FindGame(const std::string& name) const;
    int FindScript(const std::string& name) const;

    void SaveSelection();

    // Steps 1-9 of Load through the given steps; the after-close steps are
    // RunAfterClose's.
    LoadOutcome Load(const std::vector<LaunchStep>& steps = LaunchSteps());
    // Step 10 once the start-up window is closed.
    static void RunAfterClose(const LoadRequest& request,
                              const std::vector<LaunchStep>& steps = LaunchSteps());
    LoadRequest Request() const;

    const std::string& ProgramFolder() const { return programFolder_; }
    // The folder of the shipped games and scripts, or "" when none is listed.
    const std::string& ShippedFolder() const { return shippedFolder_; }

    // The data file extension of a game folder ("WL1"), found from the name
    // of one of its data files, or "" when none is there.
    static std::string DataFileExtension(const std::string& gameFolder);

    // Where a game keeps its saves and high scores: its own folder, or
    // PROGRAM/Saves/GAME when that folder cannot be written.
    static std::string ChooseSaveFolder(const std::string& gameFolder, bool gameFolderWritable,
                                        const std::string& programFolder, const std::string& game);

  private:
    std::string SelectedText(const std::vector<std::string>& list, int index) const;
    void OfferResolutions();
    void ApplyGameRule();

    std::string programFolder_;
    std::string shippedFolder_;
    GraphicModes displayModes_; // the full-screen sizes
    GraphicModes modes_;        // the sizes offered now
    std::vector<std::string> games_;
    std::vector<std::string> gameFolders_; // the path of each game
    std::vector<std::string> scripts_;
    std::vector<std::string> scriptPaths_; // the path of each script
    int resolution_ = -1;
    int game_ = -1;
    int script_ = -1;
    bool fullScreen_ = true;
    bool debugLog_ = false;
    bool loadEnabled_ = false;
    std::unique_ptr<clsINI> settings_;
};

} // namespace velmora
