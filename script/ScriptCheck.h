// The modders' script checker: parses a script against a data set's counts
// and prints each report as a compiler would:
//   FILE:LINE: error: MESSAGE      (FILE: error: MESSAGE when no line applies)
//   FILE:LINE: warning: MESSAGE
// The boxes the reader normally shows are kept off the screen.
#pragma once

#include "script/modZPKScript.h"

#include <ostream>
#include <string>

namespace velmora {

// 0 when the script passes, 1 when it fails.
int CheckScript(const std::string& scriptPath, const ScriptDataLimits& limits, std::ostream& out);

// The same against the data set in `gameFolder`, loaded through the data
// readers; a data set that cannot be read is an error of the check.
int CheckScriptForGame(const std::string& scriptPath, const std::string& gameFolder, std::ostream& out);

// One report as a line of the checker's output (no newline).
std::string FormatScriptMessage(const std::string& scriptPath, const ScriptMessage& message);

} // namespace velmora
