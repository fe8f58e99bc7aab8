/*
 * Runs the program from its command line to its exit status, inside the test process, and checks
 * the status, the last message box and the files left behind. Run() sends the arguments through
 * ParseCommandLine and RunProgram. The fixture's game folders hold no full data set, so loading
 * one ends with status 1, and the message shows how far the start got. ProgramTest names a
 * temporary folder with --root, while DefaultProgramFolderTest leaves that out and redirects
 * XDG_DATA_HOME instead.
 */
#include "app/Program.h"
#include "tests/app/GameSelectFixture.h"

#include <unistd.h>

namespace velmora {
namespace {

class ProgramTest : public test::GameSelectFixture {
protected:
    void SetUp() override {
        // The extension of the MAPHEAD file decides the script: Wolf gets WL1.zpk and Spear gets
        // SDM.zpk.
        AddGame("Wolf", {"MAPHEAD.WL1"});
        AddGame("Spear", {"MAPHEAD.SDM"});
        AddScript("WL1.zpk");
        AddScript("SDM.zpk");
    }
    int Run(std::vector<std::string> arguments) {
        // Put in front of the test's own arguments, so that each run stays inside the temporary
        // folder.
        arguments.insert(arguments.begin(), {"--root", root.Path().string()});
        const CommandLineResult parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.error, "");
        return RunProgram(parsed.options);
    }
};

TEST_F(ProgramTest, LoadWithoutTheWindowSavesTheChoiceAndStopsOnMissingData) {
    EXPECT_EQ(Run({"--game", "Wolf", "--windowed", "--debug-log", "--resolution", "640x480"}), 1);
    EXPECT_EQ(box.lastTitle, "ERROR");
    EXPECT_EQ(box.lastText.rfind("Could not find data files at: ", 0), 0u) << box.lastText;
    // The whole file is compared, so the order of the keys and the line endings count. Script was
    // not on the command line; it follows from the chosen game.
    EXPECT_EQ(Settings(), "[Settings]\r\nDebugLog=1\r\nFullScreen=0\r\nGame=Wolf\r\n"
                          "Resolution=640x480\r\nScript=WL1.zpk\r\n");
    EXPECT_TRUE(FileHasData(root / "Debug.log"));
}

TEST_F(ProgramTest, UnknownChoicesStopWithAnErrorAfterTheShutDown) {
    struct Case {
        std::vector<std::string> arguments;
        // Only the start of the message, because what follows depends on the temporary folder or
        // on the list of modes.
        const char* message;
    };
    const Case cases[] = {
        {{"--game", "Doom"}, "There is no game folder named Doom in "},
        {{"--script", "DOOM.zpk"}, "There is no script named DOOM.zpk in "},
        {{"--game", "Wolf", "--resolution", "123x45"},
         "The display does not offer 123x45. It offers: 640x400, "},
    };
    for (const Case& c : cases) {
        // Without this the settings check at the end could be met by the file of the round before,
        // and its choices would carry over.
        std::filesystem::remove(root / "Velmora.ini");
        EXPECT_EQ(Run(c.arguments), 1);
        EXPECT_EQ(box.lastTitle, "ERROR");
        EXPECT_EQ(box.lastText.rfind(c.message, 0), 0u) << box.lastText;
        // The shut-down's own output is appended to the error after a blank line, which proves
        // that it ran before the box was shown.
        EXPECT_NE(box.lastText.find("\r\n\r\nUnloading..."), std::string::npos);
        // The start-up window closed first, saving its selection.
        EXPECT_NE(Settings().find("[Settings]"), std::string::npos);
    }
}

TEST_F(ProgramTest, AWarpPastTheEpisodeNamesWhatTheGameHas) {
    VELMORA_REQUIRE_GAMEDATA(data, "wolf3d-shareware-1.4");
    std::filesystem::create_directory_symlink(data, root / "Games/Real");
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/scripts/WL1.zpk",
                               root / "Scripts/WL1.zpk",
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* episode;
        const char* map;
        const char* message;
    };
    // Episode 1 has 10 maps, so map 11 is the first one past its end. Both warps get through the
    // command line parser, as Run() checks; only the game's data can rule them out.
    const Case cases[] = {
        {"1", "11", "There is no map 11 in episode 1 (it has 10)."},
        {"7", "1", "There is no episode 7 in this game."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({"--game", "Real", "--warp", c.episode, c.map, "--windowed", "--resolution",
                       "640x400"}),
                  1);
        EXPECT_EQ(box.lastText.rfind(c.message, 0), 0u) << box.lastText;
    }
}

TEST_F(ProgramTest, AnySizeWorksWhereTheDriverListsNoModes) {
    // The tests' offscreen driver lists none: a 4K run headless is allowed.
    EXPECT_EQ(Run({"--game", "Wolf", "--resolution", "3840x2160"}), 1);
    // Getting as far as the missing data means that the size was accepted.
    EXPECT_EQ(box.lastText.rfind("Could not find data files at: ", 0), 0u) << box.lastText;
    EXPECT_NE(Settings().find("Resolution=3840x2160\r\n"), std::string::npos);
}

TEST_F(ProgramTest, StartUpWindowWithoutADisplayIsRefused) {
    // The tests run with the offscreen driver: nobody could see the window.
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(box.lastText.rfind("There is no display for the start-up window.", 0), 0u);
    // The refusal comes before there is any selection to save.
    EXPECT_FALSE(std::filesystem::exists(root / "Velmora.ini"));
}

TEST_F(ProgramTest, ScreenshotRunsTheWindowHeadless) {
    // The same start without a game as in the test above, but --screenshot lifts the need for a
    // display and the run ends with 0.
    EXPECT_EQ(Run({"--screenshot", root / "shot.png"}), 0);
    EXPECT_TRUE(FileHasData(root / "shot.png"));
    // The demo game the build puts beside the executable sorts first.
    EXPECT_NE(Settings().find("Game=Demo\r\n"), std::string::npos);
    EXPECT_EQ(box.count, 0);
}

TEST_F(ProgramTest, ARelativeScreenshotPathIsTakenFromTheWorkingFolder) {
    // The program changes into the program folder; the path was typed
    // where the user stood.
    test::TempDir here;
    ASSERT_EQ(::chdir(here.Path().c_str()), 0);
    // The path has to be made absolute before the program changes folder, or the picture would end
    // up in root.
    EXPECT_EQ(Run({"--screenshot", "shot.png"}), 0);
    EXPECT_TRUE(FileHasData(here / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(root / "shot.png"));
}

TEST_F(ProgramTest, AScreenshotThatCannotBeWrittenIsAnError) {
    // A full disk: the picture's first bytes fit, the rest do not.
    int status = 0;
    {
        // The limit lasts for this block only, so it is gone before the checks; status is declared
        // outside to outlive it.
        const test::FileSizeLimit full(40);
        status = Run({"--screenshot", root / "shot.png"});
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(box.lastTitle, "ERROR");
    // The last part is the system's own text for a file over the size limit, passed on to the
    // user.
    EXPECT_EQ(box.lastText.rfind("Could not write the screenshot " + (root / "shot.png") +
                                     ": cannot write " + (root / "shot.png") + ": File too large",
                                 0),
              0u)
        << box.lastText;
    // The partly written picture must not be left behind.
    EXPECT_FALSE(std::filesystem::exists(root / "shot.png"));
}

TEST_F(ProgramTest, MissingProgramFolderNamesRoot) {
    // Parsed here and not through Run(), which would add a --root of its own.
    const CommandLineResult parsed = ParseCommandLine({"--root", root / "nowhere", "--game", "W"});
    EXPECT_EQ(RunProgram(parsed.options), 1);
    EXPECT_NE(box.lastText.find("--root"), std::string::npos);
}

TEST_F(ProgramTest, EnvironmentNamesTheProgramFolder) {
    ::setenv("VELMORA_ROOT", root.Path().c_str(), 1);
    const CommandLineResult parsed = ParseCommandLine({"--game", "Spear"});
    // The status is kept so that the variable can be unset before the checks and does not reach
    // later tests.
    const int status = RunProgram(parsed.options);
    ::unsetenv("VELMORA_ROOT");
    EXPECT_EQ(status, 1);
    EXPECT_NE(Settings().find("Script=SDM.zpk\r\n"), std::string::npos);
}

// Without --root the program folder is the user's data folder: made on first
// start, listed together with the games and scripts beside the executable
// (the build's Scripts/ holds the shipped WL1.zpk).
class DefaultProgramFolderTest : public test::GameSelectFixture {
  protected:
    void SetUp() override {
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // returned.
        const char* saved = std::getenv("XDG_DATA_HOME");
        savedDataHome = saved != nullptr ? saved : "";
        ::setenv("XDG_DATA_HOME", root.Path().c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
        // This override replaces the fixture's TearDown, so that one has to be called by hand.
        test::GameSelectFixture::TearDown();
    }
    std::string savedDataHome;
    int Run(const std::vector<std::string>& arguments) {
        const CommandLineResult parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.error, "");
        return RunProgram(parsed.options);
    }
};

// The build ships its demo game beside the executable, so a first start has
// a game and does not ask for one (GameSelectTest covers the empty lists).
TEST_F(DefaultProgramFolderTest, FirstStartMakesTheFolderAndListsTheShippedGames) {
    EXPECT_EQ(Run({"--game", "Wolf"}), 1);
    // The message names both places that were searched, the user's Games folder first and then the
    // one beside the executable.
    EXPECT_EQ(box.lastText.rfind("There is no game folder named Wolf in " +
                                     (root / "velmora/Games") + " or ",
                                 0),
              0u)
        << box.lastText;
    EXPECT_TRUE(std::filesystem::is_directory(root / "velmora/Games"));
    EXPECT_EQ(folders.lastPath, "");
}

TEST_F(DefaultProgramFolderTest, ShippedScriptsAreListedWithTheUsersGames) {
    // Made before the program runs, so the default folder already exists and the user's game is
    // found in it.
    std::filesystem::create_directories(root / "velmora/Games/Wolf");
    test::WriteFile(root / "velmora/Games/Wolf/MAPHEAD.WL1", "data");
    EXPECT_EQ(Run({"--game", "Wolf", "--windowed"}), 1);
    EXPECT_EQ(box.lastText.rfind("Could not find data files at: " + (root / "velmora/Games/Wolf"),
                                 0),
              0u)
        << box.lastText;
    const std::string settings = test::ReadFile(root / "velmora/Velmora.ini");
    // The test adds no script to the user's folder, so the WL1.zpk chosen for the MAPHEAD.WL1 game
    // is the shipped one.
    EXPECT_NE(settings.find("Script=WL1.zpk\r\n"), std::string::npos) << settings;
}

} // namespace
} // namespace velmora
