/*
 * Settles which one folder the program works in and whether it can be used.
 * CurrentFolderEnvironment gathers the inputs, ChooseProgramFolder turns them into one absolute
 * path without creating anything, and PrepareProgramFolder then makes the folder if it is the
 * user's own. ProgramFolderProblem must come last, because it is what brings a failed creation to
 * light.
 */
#include "app/ProgramFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace velmora {

// The link names the running binary however it was started; when it cannot be read, the current
// folder stands in.
std::string ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error).string();
    return exe.parent_path().string();
}

FolderEnvironment CurrentFolderEnvironment() {
    FolderEnvironment environment;
    environment.root = std::getenv("VELMORA_ROOT");
    environment.dataHome = std::getenv("XDG_DATA_HOME");
    environment.home = std::getenv("HOME");
    environment.executableFolder = ExecutableFolder();
    environment.portable = IsPortableInstallation(environment.executableFolder);
    return environment;
}

bool IsPortableInstallation(const std::string& executableFolder) {
    std::error_code error;
    return std::filesystem::exists(executableFolder + "/portable", error);
}

namespace {

// A variable that is set but empty counts as unset, so the choice moves on to the next candidate.
bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error).lexically_normal();
    std::string text = path.string();
    // Normalizing keeps a trailing slash: from /home/u, "a/../data/" becomes "/home/u/data/" and
    // then "/home/u/data". The size test leaves the root "/" whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

ProgramFolderChoice ChooseProgramFolder(const std::string& rootOption,
                                        const FolderEnvironment& environment) {
    if (!rootOption.empty())
        return {AbsoluteFolder(rootOption), true};
    if (IsSet(environment.root))
        return {AbsoluteFolder(environment.root), true};
    if (environment.portable)
        return {AbsoluteFolder(environment.executableFolder), true};
    // The data folder convention: a relative XDG_DATA_HOME is invalid and
    // is ignored.
    if (IsSet(environment.dataHome) && environment.dataHome[0] == '/')
        return {AbsoluteFolder(std::string(environment.dataHome) + "/velmora"), false};
    if (IsSet(environment.home))
        return {AbsoluteFolder(std::string(environment.home) + "/.local/share/velmora"), false};
    return {AbsoluteFolder(environment.executableFolder), true};
}

void PrepareProgramFolder(const ProgramFolderChoice& choice) {
    if (choice.mustExist)
        return;
    // Failures show in ProgramFolderProblem's check that follows.
    std::error_code ignored;
    // Missing parents are made too, so the program folder itself appears with its first subfolder.
    std::filesystem::create_directories(choice.folder + "/Games", ignored);
    std::filesystem::create_directories(choice.folder + "/Scripts", ignored);
}

std::string ProgramFolderProblem(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return "The program folder " + folder +
               " does not exist. Name the folder that holds Games and Scripts with --root DIR.";
    // Asking the system, not reading the mode bits, also catches a file system mounted read-only.
    if (::access(folder.c_str(), W_OK) != 0)
        return "The program folder " + folder + " is read-only (" + std::strerror(errno) +
               "), but Velmora keeps Velmora.ini and Debug.log there. Copy Games and Scripts "
               "into a folder you can write and start Velmora with --root DIR.";
    return {};
}

} // namespace velmora
