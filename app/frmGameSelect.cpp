/*
 * Collects the games, scripts and screen sizes a player can start with, keeps one selected index
 * into each list, and turns the selection into the LoadRequest that the launch steps receive. Open
 * has to come first: it fills the lists, picks defaults and then lays the stored settings over
 * them. Load saves the selection, runs the steps due while the window is open and reports whether
 * it may close; RunAfterClose runs the remaining steps. Names and their paths or mode numbers sit
 * in parallel lists, so one index must fit both. The settings object exists only between Open and
 * Close, and saving without it does nothing.
 */
#include "app/frmGameSelect.h"

#include "core/modGlobal.h"
#include "core/Services.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unistd.h>

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* Section = "Settings";

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return Upper(a) == Upper(b);
}

// Names in the order a case-blind file system lists them, so the first game
// is the same on every machine.
bool NameBefore(const std::string& a, const std::string& b) {
    // Names that differ only in case are ordered by their bytes, so "ABC" comes before "abc".
    // Without that tie-break they would count as equal, and std::sort could leave them in either
    // order.
    const std::string ua = Upper(a);
    const std::string ub = Upper(b);
    return ua != ub ? ua < ub : a < b;
}

void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), NameBefore);
}

std::vector<std::string> ListGameFolders(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms keep the file system from throwing. A folder that is missing or cannot
    // be read gives an empty list, and an error midway ends the loop with the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // Follows symbolic links, so a link to a folder counts as a game folder; an entry whose
        // type cannot be read is left out.
        if (it->is_directory(ignored))
            names.push_back(it->path().filename().string());
    }
    SortNames(names);
    return names;
}

std::vector<std::string> ListScripts(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        // The length test runs before substr, so the start position cannot wrap below zero, and it
        // also drops a file called just ".zpk". The shortest name accepted has five characters,
        // such as "a.zpk".
        if (it->is_regular_file(ignored) && name.size() > 4 &&
            EqualNoCase(name.substr(name.size() - 4), ".zpk"))
            names.push_back(name);
    }
    SortNames(names);
    return names;
}

// The entries of one folder, then those of a second folder whose names the
// first does not have, sorted; paths[i] is where names[i] lives.
void MergeLists(const std::string& first, const std::string& second,
                std::vector<std::string> (*list)(const std::string&), const std::string& sub,
                std::vector<std::string>& names, std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& name : list(first + "/" + sub))
        entries.emplace_back(name, first + "/" + sub + "/" + name);
    // An empty second folder means there is none. The same folder spelled in another way passes
    // this test, but then every name clashes and nothing is listed twice.
    if (!second.empty() && second != first) {
        for (const std::string& name : list(second + "/" + sub)) {
            // Clashes are exact, so "WL1" and "wl1" both stay in the list, each with its own path.
            const bool clash = std::any_of(entries.begin(), entries.end(),
                                           [&name](const auto& e) { return e.first == name; });
            if (!clash)
                entries.emplace_back(name, second + "/" + sub + "/" + name);
        }
    }
    // Name and path are sorted as a pair and split only afterwards; sorting the two output lists
    // separately would break the link between names[i] and paths[i].
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return NameBefore(a.first, b.first); });
    names.clear();
    paths.clear();
    for (const auto& [name, path] : entries) {
        names.push_back(name);
        paths.push_back(path);
    }
}

// Open reads these back with ReadLong and compares them with zero.
std::string Flag(bool ticked) {
    return ticked ? "1" : "0";
}

} // namespace

// Creates the folder when missing and shows it in the desktop's file browser.
void OpenFolder(const std::string& path) {
    if (path.empty())
        return;
    std::error_code error;
    // A folder that already exists is not an error. A real failure is only logged, and the file
    // browser is still asked for the path.
    fs::create_directories(path, error);
    if (error)
        WriteDebugLog("OpenFolder: " + path + ": " + error.message());
    Services().folders->OpenFolder(path);
}

frmGameSelect::frmGameSelect(std::string programFolder, std::string shippedFolder)
    : programFolder_(std::move(programFolder)), shippedFolder_(std::move(shippedFolder)) {}

// Does not save the selection; of the members here, Close and Load do that through SaveSelection.
frmGameSelect::~frmGameSelect() = default;

void frmGameSelect::Open(const GraphicModes& modes) {
    // 1. Relative paths from here on mean the program folder.
    if (::chdir(programFolder_.c_str()) != 0)
        WriteDebugLog("frmGameSelect: cannot change to " + programFolder_);
    // 2.
    displayModes_ = modes;
    modes_ = modes;
    // The default is the last size in the list. An empty list gives -1, which SelectedText answers
    // with "" and Request skips.
    resolution_ = static_cast<int>(modes_.names.size()) - 1;
    // 3.
    SetTempFolder(DefaultTempFolder());
    // 4.
    MergeLists(programFolder_, shippedFolder_, ListGameFolders, "Games", games_, gameFolders_);
    if (games_.empty()) {
        OpenFolder(programFolder_ + "/Games/");
        QuitWithMessage("Place game folders into the Games subfolder to play.");
    }
    // Index 0 is valid because an empty list has already ended the program.
    game_ = 0;
    // 5.
    MergeLists(programFolder_, shippedFolder_, ListScripts, "Scripts", scripts_, scriptPaths_);
    if (scripts_.empty()) {
        OpenFolder(programFolder_ + "/Scripts/");
        QuitWithMessage("No scripts found in the Scripts folder!");
    }
    script_ = 0;
    // 6.
    SelectGame(game_);
    // 7.
    RemoveStaleTempFiles(programFolder_ + "/Velmora.ini");
    // Loaded after the lists are filled and the game rule has run, because the reads below pass
    // the current selection as their default.
    settings_ = std::make_unique<clsINI>();
    settings_->LoadINI(programFolder_ + "/Velmora.ini");
    // 8. Full screen first: it decides which sizes are offered.
    SetFullScreen(settings_->ReadLong(Section, "FullScreen", 1) != 0);
    // The returned message is dropped: a stored size that can no longer be had leaves the size
    // SetFullScreen settled on.
    ChooseResolution(
        settings_->ReadString(Section, "Resolution", SelectedText(modes_.names, resolution_)));
    // 9.
    const int storedGame = FindGame(settings_->ReadString(Section, "Game", games_[game_]));
    // FindGame gives -1 for a stored game whose folder is gone; the first game then stays
    // selected.
    if (storedGame >= 0)
        SelectGame(storedGame);
    const int storedScript =
        FindScript(settings_->ReadString(Section, "Script", scripts_[script_]));
    if (storedScript >= 0)
        SelectScript(storedScript);
    debugLog_ = settings_->ReadLong(Section, "DebugLog", 0) != 0;
}

void frmGameSelect::Close() {
    // A window that was not opened, or is already closed, has nothing to save, so a second call is
    // harmless.
    if (!settings_)
        return;
    SaveSelection();
    settings_.reset();
}

std::string frmGameSelect::SelectedText(const std::vector<std::string>& list, int index) const {
    // Covers the -1 of "nothing selected" as well as an index past the end, so callers need no
    // check of their own.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return {};
    return list[static_cast<std::size_t>(index)];
}

void frmGameSelect::SelectResolution(int index) {
    if (index >= 0 && index < static_cast<int>(modes_.names.size()))
        resolution_ = index;
}

void frmGameSelect::SetFullScreen(bool ticked) {
    fullScreen_ = ticked;
    OfferResolutions();
}

void frmGameSelect::OfferResolutions() {
    // The selection is carried over as text because the same size can have a different index in
    // the new list.
    const std::string selected = SelectedText(modes_.names, resolution_);
    GraphicModes offered = fullScreen_ ? displayModes_ : WindowedGraphicModes(displayModes_);
    // A size chosen earlier that the new list lacks stays while it fits.
    int width = 0;
    int height = 0;
    // The order of the conditions matters: ParseSize fills width and height, and AcceptsFreeSize
    // reads them only when parsing succeeded.
    const bool keep = std::find(offered.names.begin(), offered.names.end(), selected) ==
                          offered.names.end() &&
                      ParseSize(selected, width, height) &&
                      AcceptsFreeSize(displayModes_, !fullScreen_, width, height);
    // Both lists grow together, since Request uses the index of the name to fetch the mode number.
    if (keep) {
        offered.names.push_back(selected);
        offered.numbers.push_back(FreeSizeModeNumber(width, height));
    }
    modes_ = offered;
    // Looked up only after modes_ is replaced, as FindResolution searches that list. If the size
    // is gone, the last entry is taken: index 2 of three sizes.
    resolution_ = FindResolution(selected);
    if (resolution_ < 0)
        resolution_ = static_cast<int>(modes_.names.size()) - 1;
}

std::string frmGameSelect::ChooseResolution(const std::string& text) {
    // Looking among the offered sizes first keeps a known size from being added a second time.
    const int offered = FindResolution(text);
    if (offered >= 0) {
        resolution_ = offered;
        return {};
    }
    int width = 0;
    int height = 0;
    if (ParseSize(text, width, height) && AcceptsFreeSize(modes_, !fullScreen_, width, height)) {
        // The added size lives only in modes_. The next OfferResolutions rebuilds that list from
        // displayModes_ and carries over just the selected size, if it still fits.
        modes_.names.push_back(text);
        modes_.numbers.push_back(FreeSizeModeNumber(width, height));
        resolution_ = static_cast<int>(modes_.names.size()) - 1;
        return {};
    }
    // Reached only when the size is refused; the lists and the selection are unchanged.
    std::string list;
    for (const std::string& name : modes_.names)
        list += (list.empty() ? "" : ", ") + name;
    return "The display does not offer " + text + ". It offers: " + list + ".";
}

void frmGameSelect::SelectGame(int index) {
    if (index < 0 || index >= static_cast<int>(games_.size()))
        return;
    // Choosing a game can also replace the script the player picked, when ApplyGameRule finds a
    // script that belongs to the game.
    game_ = index;
    ApplyGameRule();
    UpdateLoadButton();
}

void frmGameSelect::SelectScript(int index) {
    if (index < 0 || index >= static_cast<int>(scripts_.size()))
        return;
    script_ = index;
    UpdateLoadButton();
}

void frmGameSelect::ApplyGameRule() {
    // Needs a valid game_; SelectGame, its only caller, has checked the range.
    const std::string& game = games_[static_cast<std::size_t>(game_)];
    // The script named after the folder, else the one named after the data
    // file extension (a folder of *.WL1 files picks WL1.zpk, whatever the
    // folder is called); else the selection stays.
    for (const std::string& wanted :
         {game + ".ZPK", DataFileExtension(gameFolders_[static_cast<std::size_t>(game_)]) + ".ZPK"}) {
        // With no data file found the extension is "", which leaves a bare ".ZPK" that names no
        // script.
        if (wanted == ".ZPK")
            continue;
        for (std::size_t i = 0; i < scripts_.size(); ++i) {
            // A folder "MyGame" holding MAPHEAD.WL1 looks for "MyGame.ZPK" first and, failing
            // that, takes "wl1.zpk" through "WL1.ZPK".
            if (EqualNoCase(scripts_[i], wanted)) {
                script_ = static_cast<int>(i);
                return;
            }
        }
    }
}

std::string frmGameSelect::DataFileExtension(const std::string& gameFolder) {
    // The files every data set has in some form, most telling first.
    static const char* const dataFiles[] = {"MAPHEAD",  "GAMEMAPS", "MAPTEMP",  "VSWAP",
                                            "GFXTILES", "VGAGRAPH", "EGAGRAPH", "AUDIOT",
                                            "AUDIOHED", "VGAHEAD",  "EGAHEAD"};
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(gameFolder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored))
            names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified. Sorting makes the answer repeatable: with both MAPHEAD.WL1
    // and MAPHEAD.WL6 present, "WL1" is returned.
    SortNames(names);
    // The data file names form the outer loop, so a more telling file wins over one that merely
    // sorts earlier.
    for (const char* dataFile : dataFiles) {
        for (const std::string& name : names) {
            const auto dot = name.find('.');
            // Accepts exactly one dot with text after it: "maphead.wl1" gives "WL1", while
            // "MAPHEAD." and "MAPHEAD.WL1.bak" are passed over.
            if (dot != std::string::npos && dot + 1 < name.size() &&
                name.find('.', dot + 1) == std::string::npos &&
                EqualNoCase(name.substr(0, dot), dataFile))
                return Upper(name.substr(dot + 1));
        }
    }
    return {};
}

std::string frmGameSelect::ChooseSaveFolder(const std::string& gameFolder,
                                            bool gameFolderWritable,
                                            const std::string& programFolder,
                                            const std::string& game) {
    // Only builds the path and creates nothing: for program folder "/p" and game "WL1" the
    // fallback is "/p/Saves/WL1".
    return gameFolderWritable ? gameFolder : programFolder + "/Saves/" + game;
}

void frmGameSelect::UpdateLoadButton() {
    // Both indices start at -1, so loading stays disabled until a game and a script are selected.
    loadEnabled_ = game_ >= 0 && script_ >= 0;
}

int frmGameSelect::FindResolution(const std::string& text) const {
    const auto it = std::find(modes_.names.begin(), modes_.names.end(), text);
    return it == modes_.names.end() ? -1 : static_cast<int>(it - modes_.names.begin());
}

int frmGameSelect::FindGame(const std::string& name) const {
    const auto it = std::find(games_.begin(), games_.end(), name);
    return it == games_.end() ? -1 : static_cast<int>(it - games_.begin());
}

int frmGameSelect::FindScript(const std::string& name) const {
    const auto it = std::find(scripts_.begin(), scripts_.end(), name);
    return it == scripts_.end() ? -1 : static_cast<int>(it - scripts_.begin());
}

void frmGameSelect::SaveSelection() {
    if (!settings_)
        return;
    // This order; each write saves the file.
    settings_->WriteValue(Section, "Resolution", SelectedText(modes_.names, resolution_));
    settings_->WriteValue(Section, "FullScreen", Flag(fullScreen_));
    settings_->WriteValue(Section, "Game", SelectedText(games_, game_));
    settings_->WriteValue(Section, "Script", SelectedText(scripts_, script_));
    settings_->WriteValue(Section, "DebugLog", Flag(debugLog_));
}

LoadRequest frmGameSelect::Request() const {
    LoadRequest request;
    request.programFolder = programFolder_;
    request.gameFolder = SelectedText(gameFolders_, game_);
    request.scriptPath = SelectedText(scriptPaths_, script_);
    // access tests the folder as it is now, so the save folder can differ between two calls if
    // permissions change.
    request.saveFolder =
        ChooseSaveFolder(request.gameFolder, ::access(request.gameFolder.c_str(), W_OK) == 0,
                         programFolder_, SelectedText(games_, game_));
    // With no size selected, modeNumber keeps the default LoadRequest gives it.
    if (resolution_ >= 0 && resolution_ < static_cast<int>(modes_.numbers.size()))
        request.modeNumber = modes_.numbers[static_cast<std::size_t>(resolution_)];
    request.windowed = !fullScreen_;
    return request;
}

LoadOutcome frmGameSelect::Load(const std::vector<LaunchStep>& steps) {
    if (!loadEnabled_)
        return LoadOutcome::StayOpen;
    // 1.
    SaveSelection();
    // 2. Each run with logging starts a fresh log.
    if (debugLog_) {
        const std::string path = programFolder_ + "/Debug.log";
        std::error_code ignored;
        // The old log goes before the path is set, so the messages that follow land in the new
        // file. A missing log is not an error.
        fs::remove(path, ignored);
        SetDebugLogPath(path);
    } else {
        SetDebugLogPath("");
    }
    const LoadRequest request = Request();
    WriteDebugLog("Load: game " + request.gameFolder + ", script " + request.scriptPath);
    // 3.
    VerifyTempFolder();
    ClearTempFolder();
    // 4-9. Nothing runs while a step is missing: a half-done load would only
    // pretend to work.
    const std::string missing = NotBuiltMessage(steps);
    if (!missing.empty()) {
        for (const LaunchStep& step : steps)
            if (step.run == nullptr)
                WriteDebugLog(std::string("Load: ") + step.name + " is not built");
        Services().messages->ShowMessage("Game Selection", missing, MessageIcon::Information);
        return LoadOutcome::StayOpen;
    }
    for (const LaunchStep& step : steps) {
        if (step.afterStartWindowCloses)
            continue;
        WriteDebugLog(std::string("Load: ") + step.name);
        // Stop skips the remaining steps and keeps the window open; the steps already run are not
        // undone here.
        if (step.run(request) == StepResult::Stop) {
            WriteDebugLog(std::string("Load: ") + step.name + " stopped the load");
            return LoadOutcome::StayOpen;
        }
    }
    return LoadOutcome::Ready;
}

void frmGameSelect::RunAfterClose(const LoadRequest& request,
                                  const std::vector<LaunchStep>& steps) {
    for (const LaunchStep& step : steps) {
        // Static, with the request passed in, so it needs no window object. Results are ignored
        // here: a Stop does not hold back the steps after it.
        if (!step.afterStartWindowCloses || step.run == nullptr)
            continue;
        WriteDebugLog(std::string("Load: ") + step.name);
        step.run(request);
    }
}

} // namespace velmora
