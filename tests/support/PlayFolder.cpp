#include "tests/support/PlayFolder.h"

#include "app/CommandLine.h"
#include "app/Program.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace velmora::test {

PlayFolder::PlayFolder() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs::create_directories(dir_.Path() / "Games");
    // The shipped scripts and the demo game's, which the build makes: a
    // folder of links, so that the scripts of the sets a test writes land
    // here and not in the source tree.
    fs::create_directories(dir_.Path() / "Scripts");
    for (const auto& entry : fs::directory_iterator(VELMORA_SCRIPTS_DEFAULT))
        fs::create_symlink(entry.path(), dir_.Path() / "Scripts" / entry.path().filename());
    std::error_code error;
    if (fs::exists(VELMORA_DEMO_SCRIPT, error))
        fs::create_symlink(VELMORA_DEMO_SCRIPT,
                           dir_.Path() / "Scripts" / fs::path(VELMORA_DEMO_SCRIPT).filename());
}

std::string PlayFolder::MakeGameFolder(const std::string& name) {
    const fs::path folder = dir_.Path() / "Games" / name;
    fs::create_directories(folder);
    return folder.string();
}

bool PlayFolder::AddGame(const std::string& set) {
    const std::string data = set == kDemoGame ? std::string(VELMORA_DEMO_GAME) : GameDataFolder(set);
    if (set == kDemoGame && !fs::is_directory(data))
        return false;
    if (data.empty())
        return false;
    std::error_code error;
    fs::create_directory_symlink(data, dir_.Path() / "Games" / set, error);
    return !error || fs::exists(dir_.Path() / "Games" / set);
}

int PlayFolder::Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--root", Root()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const CommandLineResult parsed = ParseCommandLine(all);
    if (!parsed.error.empty())
        throw std::runtime_error("PlayFolder: " + parsed.error);
    const fs::path here = fs::current_path();
    // The program's temporary folder inside this one: runs in other
    // processes clear theirs as they load.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", Root().c_str(), 1);
    int status = 0;
    {
        const ScopedServices services(PlatformServices{nullptr, &box_, &folders_});
        status = RunProgram(parsed.options);
    }
    if (runtime != nullptr)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    fs::current_path(here);
    return status;
}

} // namespace velmora::test
