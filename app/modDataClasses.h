// Loading and releasing the data file readers, and the user's key, sound and
// mouse settings in Velmora.ini.
#pragma once

#include "audio/modSound.h"
#include "script/modZPKScript.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class clsINI;

// SoundMode 0 none, 1 PC speaker, 2 AdLib; MusicEnabled; DigitalSound.
using SoundSettings = AudioSettings;

SoundSettings& UserSoundSettings();

// Steps of the data load that later parts fill in (the per-map results
// table, the high scores, the saved-game slots); each may be empty.
struct DataLoadHooks {
    std::function<void(int mapCount)> createLevelResults;
    std::function<void(const std::string& highScorePath)> loadHighScores;
    std::function<void()> scanSaveSlots;
};
DataLoadHooks& DataHooks();

// Opens the data file set of a game folder, each step logged; every failure
// ends the program through QuitWithMessage. True on success. The high scores
// live in saveFolder (empty: the game folder).
bool LoadDataFiles(const std::string& gameFolder, const std::string& saveFolder = {});
void ReleaseDataFiles();
// The high-score file of the game (in its save folder).
const std::string& HighScorePath();
// Where the game keeps its saves: the save folder, or the game folder.
const std::string& SaveFolder();

void LoadUserSettings(const clsINI& ini);
void SaveUserSettings(clsINI& ini);
void ClampValue(std::int32_t& value, std::int32_t low, std::int32_t high);
// "True"/"False" (any case) or a number (non-zero is true); anything else
// keeps the default.
bool FlagValue(const std::string& text, bool defaultValue);

} // namespace velmora
