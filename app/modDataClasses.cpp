/*
 * Opens the readers for a game's data files in a fixed order, releases them again, and moves the
 * key, sound, mouse and controller settings between an INI object and the running program. One
 * shared state object holds the sound settings, the load hooks, the save paths and a loaded flag.
 * Hooks have to be in place before LoadDataFiles, which skips empty ones. It sets the flag last,
 * and ReleaseDataFiles acts only while the flag is set.
 */
#include "app/modDataClasses.h"
#include "app/modGameKeys.h"
#include "app/modGameScreens.h"

#include "core/clsINI.h"
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "platform/modKeyBoard.h"
#include "render/modPalette.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velmora {

namespace {

struct DataClassesState {
    SoundSettings sound;
    DataLoadHooks hooks = ScreenDataLoadHooks();
    std::string highScorePath;
    std::string saveFolder;
    bool loaded = false;
};

DataClassesState data;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Turns an action name into its INI key, "Two Words" into "TwoWords". Loading and saving must both
// use it, or saved keys would not be found again.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace

SoundSettings& UserSoundSettings() { return data.sound; }
DataLoadHooks& DataHooks() { return data.hooks; }
const std::string& HighScorePath() { return data.highScorePath; }
const std::string& SaveFolder() { return data.saveFolder; }

// Expects low to be no greater than high; both ends are allowed values.
void ClampValue(std::int32_t& value, std::int32_t low, std::int32_t high) {
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
}

bool FlagValue(const std::string& text, bool defaultValue) {
    const std::string lower = Lower(text);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number: "2" is true and "0" is false, while "2x" keeps the
    // default. The empty test is needed because strtol also stops at the terminator there.
    if (!text.empty() && end != nullptr && *end == '\0')
        return number != 0;
    return defaultValue;
}

bool LoadDataFiles(const std::string& gameFolder, const std::string& saveFolder) {
    WriteDebugLog("Loading data path: " + gameFolder);
    // The game palette depends on the kind of set found.
    SetDataSetFoundHandler([] {
        // DataPath() is read when the handler is called, not when it is installed, so the palette
        // follows the set that was found.
        SetPaletteDataSet(DataPath().EgaDataSet, DataPath().DataFileExtension);
        InitGamePalette();
    });
    if (!LoadDataPath(gameFolder, ""))
        QuitWithMessage(DataFilesNotFoundMessage(gameFolder));
    WriteDebugLog("InitializeAUDIOT");
    if (!InitializeAUDIOT())
        QuitWithMessage("InitializeAUDIOT failed!");
    WriteDebugLog("InitializeGAMEMAPS");
    if (!InitializeGAMEMAPS())
        QuitWithMessage("InitializeGAMEMAPS failed!");
    WriteDebugLog("Loading clsVGAGraph");
    if (!InitializeVGAGRAPH())
        QuitWithMessage("InitializeVGAGRAPH Failed!");
    // An EGA set is loaded without the VSWAP reader.
    if (!DataPath().EgaDataSet) {
        WriteDebugLog("Loading clsVSwap");
        if (!InitializeVSWAP())
            QuitWithMessage("InitializeVSWAP Failed!");
    }
    // Has to follow InitializeGAMEMAPS, which precedes any use of the map count.
    if (data.hooks.createLevelResults)
        data.hooks.createLevelResults(GameMaps().MapCount);
    // Both paths are stored before the hooks run, so a hook can already ask SaveFolder() or
    // HighScorePath().
    data.saveFolder = saveFolder.empty() ? gameFolder : saveFolder;
    data.highScorePath = data.saveFolder + "/Highscores.vlm";
    if (data.hooks.loadHighScores)
        data.hooks.loadHighScores(data.highScorePath);
    if (data.hooks.scanSaveSlots)
        data.hooks.scanSaveSlots();
    data.loaded = true;
    return true;
}

void ReleaseDataFiles() {
    // Makes a repeated call, or one without a finished load, do nothing.
    if (!data.loaded)
        return;
    WriteDebugLog("Cleaning up data classes");
    ReleaseAudioT();
    ReleaseGameMaps();
    ReleaseVGAGRAPH();
    ReleasePageFile();
    data.loaded = false;
}

void LoadUserSettings(const clsINI& ini) {
    SetDefaultBindings();
    const auto& actions = ActionNames();
    for (int a = 0; a < ActionCount; ++a) {
        // Taken after SetDefaultBindings, so the fallback is the default key and not a binding
        // left from earlier settings.
        const int fallback = Input().KeyBindings[a];
        std::int32_t code = KeyNameToCode(ini.ReadString("Keys", WithoutBlanks(actions[a])), fallback);
        ClampValue(code, 0, 255);
        SetKeyBinding(a, code);
    }
    data.sound.SoundMode = ini.ReadLong("Sound", "SoundEffects", 2);
    data.sound.MusicEnabled = FlagValue(ini.ReadString("Sound", "Music", "True"), true);
    data.sound.DigitalSound = FlagValue(ini.ReadString("Sound", "Digital", "True"), true);
    SetMouseEnabled(FlagValue(ini.ReadString("Mouse", "Enabled", "True"), true));
    // Integer division makes the default 4, near the middle of the range 0 to 9.
    std::int32_t sensitivity = ini.ReadLong("Mouse", "Sensitivity", 9 / 2);
    ClampValue(sensitivity, 0, 9);
    SetMouseSensitivity(sensitivity);
    const auto& mouseActions = MouseActionNames();
    for (int a = 0; a < MouseActionCount; ++a) {
        const std::string value = Lower(ini.ReadString("Mouse", mouseActions[a]));
        // A value that matches none of the three button names leaves the action's binding as it
        // was.
        for (int b = 0; b < 3; ++b)
            if (value == MouseName(MouseButtonCode0 + b))
                SetMouseBinding(a, MouseButtonCode0 + b);
    }
    LoadControllerBindings(ini);
}

void SaveUserSettings(clsINI& ini) {
    const auto& actions = ActionNames();
    for (int a = 0; a < ActionCount; ++a)
        ini.WriteValue("Keys", WithoutBlanks(actions[a]), KeyName(Input().KeyBindings[a]));
    ini.WriteValue("Sound", "SoundEffects", std::to_string(data.sound.SoundMode));
    ini.WriteValue("Sound", "Music", data.sound.MusicEnabled ? "True" : "False");
    ini.WriteValue("Sound", "Digital", data.sound.DigitalSound ? "True" : "False");
    ini.WriteValue("Mouse", "Enabled", Input().MouseEnabled ? "True" : "False");
    ini.WriteValue("Mouse", "Sensitivity", std::to_string(Input().MouseSensitivity));
    const auto& mouseActions = MouseActionNames();
    for (int a = 0; a < MouseActionCount; ++a) {
        // Code 0 stands for no button. Deleting the key keeps a button name saved earlier from
        // returning at the next load.
        const int code = Input().MouseBindings[a];
        if (code != 0)
            ini.WriteValue("Mouse", mouseActions[a], MouseName(code));
        else
            ini.DeleteKey("Mouse", mouseActions[a]);
    }
    SaveControllerBindings(ini);
}

} // namespace velmora
