// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora::test {

// The folder of a real data set under the shared game data (for example
// "wolf3d-shareware-1.4"), or empty when it is not on this machine.
// VELMORA_GAMEDATA overrides the shared folder.
std::string GameDataFolder(const std::string& set);

// A fresh folder under the system temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A full disk for the scope: no file of this process may grow past the given
// size, and a write beyond it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t previous_;
    void (*previousHandler_)(int);
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

} // namespace velmora::test

// Skips the current test when a real data set is missing.
#define VELMORA_REQUIRE_GAMEDATA(var, set)                                                          \
    const std::string var = ::velmora::test::GameDataFolder(set);                                   \
    if (var.empty())                                                                                \
    GTEST_SKIP() << "data set " << (set) << " not found"
