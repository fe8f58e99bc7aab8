#include "app/ProgramFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace velmora {

std::string ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error).string();
    return exe.parent_path().string();
}

std::string ChooseProgramFolder(const std::string& rootOption, const char* environmentRoot,
                                const std::string& executableFolder) {
    std::string chosen = executableFolder;
    if (!rootOption.empty())
        chosen = rootOption;
    else if (environmentRoot != nullptr && environmentRoot[0] != '\0')
        chosen = environmentRoot;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(chosen, error).lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string ProgramFolderProblem(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return "The program folder " + folder +
               " does not exist. Name the folder that holds Games and Scripts with --root DIR.";
    if (::access(folder.c_str(), W_OK) != 0)
        return "The program folder " + folder + " is read-only (" + std::strerror(errno) +
               "), but Velmora keeps Velmora.ini and Debug.log there. Copy Games and Scripts "
               "into a folder you can write and start Velmora with --root DIR.";
    return {};
}

} // namespace velmora
