// A program folder for whole runs of the program in the test process:
// Games/ holds the real data sets by their shared names (for example
// Games/wolf3d-shareware-1.4), the build's demo game (Games/Demo) or sets
// a test writes, Scripts/ the shipped scripts, the demo's and those of the
// written sets, and the program's boxes are recorded.
//
//     test::PlayFolder folder;
//     if (!folder.AddGame("wolf3d-shareware-1.4")) GTEST_SKIP();
//     EXPECT_EQ(folder.Run({"--play", folder / "run.txt"}), 0);
#pragma once

#include "core/Services.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace velmora::test {

// The name of the demo game the build makes.
inline constexpr const char* kDemoGame = "Demo";

class PlayFolder {
  public:
    PlayFolder();
    // Links the shared data set (or the demo game) into Games/; false when
    // it is missing.
    bool AddGame(const std::string& set);
    // The folder Games/NAME for a set a test writes, made empty.
    std::string MakeGameFolder(const std::string& name);
    // RunProgram with --root this folder before the arguments; the current
    // folder is put back afterwards (the program changes into its folder).
    int Run(const std::vector<std::string>& arguments);
    std::string operator/(const std::string& name) const { return dir_ / name; }
    std::string Root() const { return dir_.Path().string(); }
    const RecordingMessageBox& Box() const { return box_; }

  private:
    TempDir dir_;
    RecordingMessageBox box_;
    NullFolderOpener folders_;
};

} // namespace velmora::test
