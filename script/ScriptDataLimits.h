// The data files' counts that the script's number checks use, taken from
// the data readers (data/).
#pragma once

#include "script/modZPKScript.h"

#include <string>

namespace velmora {

// The counts of the data set loaded now (after LoadDataFiles).
ScriptDataLimits LoadedScriptDataLimits();

// Loads the data set in `folder` through the data readers (as the program's
// Load does) and returns its counts. False, with the reason in `error`, when
// the set cannot be found or read; the readers stay loaded on success.
bool LoadScriptDataLimits(const std::string& folder, ScriptDataLimits& limits, std::string& error);

} // namespace velmora
