// The program folder: where Games/, Scripts/, Velmora.ini and Debug.log live.
#pragma once

#include <string>

namespace velmora {

// The folder of the running executable.
std::string ExecutableFolder();

// --root wins, then VELMORA_ROOT (null or empty when unset), then the
// executable's folder. The result is absolute and has no trailing separator.
std::string ChooseProgramFolder(const std::string& rootOption, const char* environmentRoot,
                                const std::string& executableFolder);

// What is wrong with a program folder, as the user is told it, or "" when it
// exists and can be written.
std::string ProgramFolderProblem(const std::string& folder);

} // namespace velmora
