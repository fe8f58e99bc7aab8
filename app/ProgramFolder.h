// The program folder: where Games/, Scripts/, Velmora.ini and Debug.log live.
#pragma once

#include <string>

namespace velmora {

// The folder of the running executable.
std::string ExecutableFolder();

// What the choice of the program folder reads from the environment.
struct FolderEnvironment {
    const char* root = nullptr;     // VELMORA_ROOT
    const char* dataHome = nullptr; // XDG_DATA_HOME
    const char* home = nullptr;     // HOME
    std::string executableFolder;
    bool portable = false; // a file "portable" beside the executable
};

// The running program's environment.
FolderEnvironment CurrentFolderEnvironment();

// True when a file named "portable" lies in the executable's folder: that
// folder is then the program folder.
bool IsPortableInstallation(const std::string& executableFolder);

struct ProgramFolderChoice {
    std::string folder; // absolute, no trailing separator
    // Named by --root, VELMORA_ROOT or a portable installation: it must exist.
    // Otherwise it is the user's data folder, made on first start.
    bool mustExist = false;
};

// --root wins, then VELMORA_ROOT, then a portable installation's folder,
// then $XDG_DATA_HOME/velmora (an absolute XDG_DATA_HOME only), then
// $HOME/.local/share/velmora; with no home at all, the executable's folder.
ProgramFolderChoice ChooseProgramFolder(const std::string& rootOption,
                                        const FolderEnvironment& environment);

// Makes the user's data folder with its Games/ and Scripts/ when it is
// missing; a folder that must exist is left alone.
void PrepareProgramFolder(const ProgramFolderChoice& choice);

// What is wrong with a program folder, as the user is told it, or "" when it
// exists and can be written.
std::string ProgramFolderProblem(const std::string& folder);

} // namespace velmora
