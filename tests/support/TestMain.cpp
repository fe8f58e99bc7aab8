// The main of every test program: headless video and silent audio unless the
// caller chose drivers, then GoogleTest.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Nothing a test starts may reach the user's own data folder
    // (~/.local/share/velmora): the default lies in the build tree instead.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string dataHome = (exe.parent_path() / "test-data-home").string();
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
