/*
 * Drives the game selection form over a temporary program folder. A test first lays out games,
 * scripts and stored settings, because Open reads them. It then makes selections and checks the
 * lists, the resulting LoadRequest, or the settings that Load and Close write back. The launch
 * tests hand Load a table of recording steps in place of the program's own, and read from shared
 * static records which steps ran and with what request.
 */
#include "tests/app/GameSelectFixture.h"

namespace velmora {
namespace {

using GameSelectTest = test::GameSelectFixture;

TEST_F(GameSelectTest, NoGameFoldersOpensTheFolderAndQuits) {
    AddScript("WL1.zpk");
    // Built by hand rather than through the fixture's Open, because Open has to throw here and the
    // form is still needed afterwards for Close.
    frmGameSelect select(root.Path().string());
    try {
        select.Open(modes);
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        EXPECT_STREQ(quit.what(), "Place game folders into the Games subfolder to play.");
    }
    // The test made only the Scripts folder, so Open must have created this one before asking for
    // it to be shown.
    EXPECT_TRUE(std::filesystem::is_directory(root / "Games"));
    EXPECT_EQ(folders.lastPath, root / "Games/");
    // Close has to cope with a form whose Open failed, and must not write a settings file from it.
    select.Close();
    EXPECT_FALSE(std::filesystem::exists(root / "Velmora.ini")); // settings never opened
}

TEST_F(GameSelectTest, NoScriptsOpensTheFolderAndQuits) {
    // A valid game is needed to get past the check for games and reach the one for scripts.
    AddGame("Wolf");
    test::WriteFile(root / "Games/loose-file.txt", "not a game");
    std::filesystem::create_directories(root / "Scripts/sub.zpk"); // a folder is no script
    test::WriteFile(root / "Scripts/readme.txt", "");
    frmGameSelect select(root.Path().string());
    // The inner handler checks the text and throws again, because EXPECT_THROW has to see the
    // exception itself to pass.
    EXPECT_THROW(
        {
            try {
                select.Open(modes);
            } catch (const QuitRequest& quit) {
                EXPECT_STREQ(quit.what(), "No scripts found in the Scripts folder!");
                throw;
            }
        },
        QuitRequest);
    EXPECT_EQ(folders.lastPath, root / "Scripts/");
    EXPECT_FALSE(std::filesystem::exists(root / "Velmora.ini"));
}

TEST_F(GameSelectTest, DefaultsWithoutStoredSettings) {
    AddGame("Zeta");
    AddGame("alpha");
    AddGame("Beta");
    test::WriteFile(root / "Games/file", "");
    AddScript("b.zpk");
    AddScript("A.ZPK");
    AddScript("beta.Zpk");
    AddScript("notes.txt");
    const frmGameSelect& f = Open();
    // Sorting ignores case: plain byte order would put Beta and Zeta before alpha. The loose file
    // in Games is left out, and the script extension matches in any case.
    EXPECT_EQ(f.Games(), (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
    EXPECT_EQ(f.Scripts(), (std::vector<std::string>{"A.ZPK", "b.zpk", "beta.Zpk"}));
    EXPECT_EQ(f.SelectedResolution(), 2); // the last size
    EXPECT_EQ(f.SelectedGame(), 0);
    EXPECT_EQ(f.SelectedScript(), 0); // no script named after alpha
    EXPECT_TRUE(f.FullScreen());
    EXPECT_FALSE(f.DebugLog());
    EXPECT_TRUE(f.LoadEnabled());
}

TEST_F(GameSelectTest, ShippedGamesAndScriptsAreListedAndTheUsersWinOnAClash) {
    test::TempDir shipped;
    for (const char* game : {"Spear", "Wolf"})
        std::filesystem::create_directories(shipped / (std::string("Games/") + game));
    std::filesystem::create_directories(shipped / "Scripts");
    test::WriteFile(shipped / "Scripts/WL1.zpk", "; shipped\r\n");
    test::WriteFile(shipped / "Scripts/SDM.zpk", "; shipped\r\n");
    AddGame("Wolf");
    AddGame("Aardwolf");
    AddScript("WL1.zpk");
    // The second argument is the shipped folder, searched along with the user's own program
    // folder.
    frmGameSelect f(root.Path().string(), shipped.Path().string());
    f.Open(modes);
    // The fixture's Open does this for its own form; a form built by hand needs it done here.
    SetTempFolder(root / "tmp");
    // Wolf and WL1.zpk exist in both folders but are listed once, and the merged lists are sorted
    // as one.
    EXPECT_EQ(f.Games(), (std::vector<std::string>{"Aardwolf", "Spear", "Wolf"}));
    EXPECT_EQ(f.Scripts(), (std::vector<std::string>{"SDM.zpk", "WL1.zpk"}));
    struct Case {
        const char* game;
        const char* script;
        std::string gameFolder;
        std::string scriptPath;
    };
    const Case cases[] = {
        {"Wolf", "WL1.zpk", root / "Games/Wolf", root / "Scripts/WL1.zpk"},
        {"Spear", "SDM.zpk", shipped / "Games/Spear", shipped / "Scripts/SDM.zpk"},
    };
    for (const Case& c : cases) {
        f.SelectGame(f.FindGame(c.game));
        f.SelectScript(f.FindScript(c.script));
        const LoadRequest request = f.Request();
        EXPECT_EQ(request.gameFolder, c.gameFolder);
        EXPECT_EQ(request.scriptPath, c.scriptPath);
        EXPECT_EQ(request.saveFolder, c.gameFolder); // both can be written
    }
    f.Close();
}

TEST_F(GameSelectTest, AWindowTakesAnySizeThatFitsTheDesktop) {
    AddGame("Wolf");
    AddScript("WL1.zpk");
    // The desktop size has to be set before Open, which is handed these modes.
    modes.desktopWidth = 1280;
    modes.desktopHeight = 1024;
    frmGameSelect& f = Open();
    f.SelectResolution(f.FindResolution("1024x768"));
    f.SetFullScreen(false);
    EXPECT_EQ(f.Resolutions(),
              (std::vector<std::string>{"640x400", "640x480", "800x600", "1024x768", "1280x720",
                                        "1280x800", "1280x1024"}));
    // The selection follows the size's name, not its index: 1024x768 is entry 3 in the window list
    // and entry 2 in the full-screen one.
    EXPECT_EQ(f.Resolutions()[static_cast<std::size_t>(f.SelectedResolution())], "1024x768");
    f.SetFullScreen(true);
    EXPECT_EQ(f.Resolutions(), modes.names);
    EXPECT_EQ(f.Resolutions()[static_cast<std::size_t>(f.SelectedResolution())], "1024x768");

    struct Case {
        bool windowed;
        bool anySize; // the driver lists no modes
        const char* size;
        bool accepted;
    };
    // Full screen accepts the listed modes, and a window any size within the 1280x1024 desktop, so
    // 1600x900 is too wide. With anySize set, 3840x2160 passes either way, but limits remain:
    // 100x50 and 99999x200 are still refused.
    const Case cases[] = {
        {false, false, "800x600", true},    {false, false, "1000x700", false},
        {true, false, "1000x700", true},    {true, false, "1280x1024", true},
        {true, false, "1600x900", false},   {false, true, "3840x2160", true},
        {true, true, "3840x2160", true},    {false, true, "100x50", false},
        {false, true, "99999x200", false},
    };
    for (const Case& c : cases) {
        // The modes are shared by all rows, so the flag is set anew before each Open.
        modes.anySize = c.anySize;
        frmGameSelect& g = Open();
        g.SetFullScreen(!c.windowed);
        const std::string problem = g.ChooseResolution(c.size);
        EXPECT_EQ(problem.empty(), c.accepted) << c.size << ": " << problem;
        if (!c.accepted) {
            // Only the start of the message is compared, because the sizes offered after it differ
            // from row to row.
            EXPECT_EQ(problem.rfind(std::string("The display does not offer ") + c.size +
                                        ". It offers: ",
                                    0),
                      0u)
                << problem;
            continue;
        }
        // A size no display mode has reaches the graphics start through a
        // mode number that carries it.
        const auto listed = std::find(modes.names.begin(), modes.names.end(), c.size);
        // A listed size keeps the driver's own number, 9 for 800x600. One such as 1000x700 has
        // none, so its number must turn back into the same width and height through
        // LookupGraphicMode.
        if (listed == modes.names.end()) {
            DisplayModeInfo mode;
            ASSERT_TRUE(LookupGraphicMode(g.Request().modeNumber, mode)) << c.size;
            EXPECT_EQ(std::to_string(mode.width) + "x" + std::to_string(mode.height), c.size);
        } else {
            EXPECT_EQ(g.Request().modeNumber, modes.numbers[static_cast<std::size_t>(
                                                  listed - modes.names.begin())]);
        }
        // Closing writes the settings that the next checks read.
        g.Close();
        // And it is kept for the next start.
        EXPECT_NE(Settings().find(std::string("Resolution=") + c.size + "\r\n"),
                  std::string::npos);
        // Opening again replaces the fixture's form, so g must not be used from here on. The
        // subscripted list is evaluated before its index, so form already points to the new form
        // when the selection is read.
        EXPECT_EQ(Open().Resolutions()[static_cast<std::size_t>(form->SelectedResolution())],
                  c.size);
        form->Close();
        // Removed after Close, which writes it, so that the next row starts without a stored size.
        std::filesystem::remove(root / "Velmora.ini");
    }
}

TEST(SaveFolderTest, AGameFolderThatCannotBeWrittenSavesInTheProgramFolder) {
    // The arguments are the game folder, whether it can be written, the program folder and the
    // game's name. The name becomes a folder under Saves, with its space kept.
    EXPECT_EQ(frmGameSelect::ChooseSaveFolder("/g/Wolf", true, "/p", "Wolf"), "/g/Wolf");
    EXPECT_EQ(frmGameSelect::ChooseSaveFolder("/usr/share/velmora/Games/Wolf 3D", false, "/p",
                                              "Wolf 3D"),
              "/p/Saves/Wolf 3D");
}

TEST_F(GameSelectTest, GameRuleByFolderNameThenByDataFileExtension) {
    AddGame("Abc");
    AddGame("My Wolf", {"MAPHEAD.WL1", "vswap.wl1", "README.TXT"});
    AddGame("Spear", {"GAMEMAPS.SOD"});
    // Both WL1 and WL6 scripts exist, so this folder shows which rule comes first.
    AddGame("WL6", {"MAPHEAD.WL1"}); // the folder's name wins
    AddGame("Empty");
    AddScript("abc.ZPK");
    AddScript("SOD.zpk");
    AddScript("wl1.zpk");
    AddScript("WL6.zpk");
    AddScript("xyz.zpk");
    frmGameSelect& f = Open();
    // Selecting a game may change the script as a side effect; the helper returns the script
    // selected afterwards.
    const auto select = [&f](const std::string& game) {
        f.SelectGame(f.FindGame(game));
        return f.Scripts()[static_cast<std::size_t>(f.SelectedScript())];
    };
    EXPECT_EQ(select("Abc"), "abc.ZPK");
    EXPECT_EQ(select("My Wolf"), "wl1.zpk");
    EXPECT_EQ(select("Spear"), "SOD.zpk");
    EXPECT_EQ(select("WL6"), "WL6.zpk");
    // Picked by hand so that staying put can be told from falling back to the first script,
    // abc.ZPK.
    f.SelectScript(f.FindScript("xyz.zpk"));
    EXPECT_EQ(select("Empty"), "xyz.zpk"); // no match: the selection stays
    // The extension comes back without its dot, and is empty for a folder with no data files.
    EXPECT_EQ(frmGameSelect::DataFileExtension(root / "Games/My Wolf"), "WL1");
    EXPECT_EQ(frmGameSelect::DataFileExtension(root / "Games/Empty"), "");
}

TEST_F(GameSelectTest, RealShareWareFolderSelectsItsExtensionScript) {
    VELMORA_REQUIRE_GAMEDATA(data, "wolf3d-shareware-1.4");
    std::filesystem::create_directories(root / "Games");
    // The game is reached through a link, so a linked folder must be listed as well. Its name
    // matches no script, which leaves the choice to the data files. SDM.zpk sorts first, so a
    // plain default would fail the check.
    std::filesystem::create_directory_symlink(data, root / "Games/Wolfenstein 3-D");
    AddScript("SDM.zpk");
    AddScript("WL1.zpk");
    const frmGameSelect& f = Open();
    EXPECT_EQ(f.Scripts()[static_cast<std::size_t>(f.SelectedScript())], "WL1.zpk");
}

TEST_F(GameSelectTest, StoredSettingsAreApplied) {
    AddGame("One");
    AddGame("Two");
    AddScript("a.zpk");
    AddScript("b.zpk");
    AddScript("two.zpk");
    struct Case {
        const char* settings;
        int resolution;
        const char* game;
        const char* script;
        bool fullScreen;
        bool debugLog;
    };
    // In the first row the game rule alone would pick two.zpk for Two, but the stored b.zpk is
    // applied over it. DebugLog=2 counts as on, so any test against exactly 1 would fail. In the
    // last row 800X600 with a capital X matches no size, which leaves the default at index 2.
    const Case cases[] = {
        {"[Settings]\r\nResolution=800x600\r\nFullScreen=0\r\nGame=Two\r\nScript=b.zpk\r\n"
         "DebugLog=1\r\n",
         1, "Two", "b.zpk", false, true},
        // A size no longer offered, a game no longer there: the defaults, and
        // the stored script still wins when it exists.
        {"[Settings]\r\nResolution=1280x1024\r\nGame=Gone\r\nScript=b.zpk\r\nDebugLog=2\r\n", 2,
         "One", "b.zpk", true, true},
        {"[Settings]\r\nGame=Gone\r\nScript=gone.zpk\r\n", 2, "One", "a.zpk", true, false},
        // Selecting the stored game reapplies the game rule.
        {"[Settings]\r\nGame=Two\r\nScript=gone.zpk\r\nResolution=800X600\r\n", 2, "Two", "two.zpk",
         true, false},
    };
    for (const Case& c : cases) {
        // Written before Open, which reads the file; each row replaces the whole of it.
        StoreSettings(c.settings);
        const frmGameSelect& f = Open();
        EXPECT_EQ(f.SelectedResolution(), c.resolution) << c.settings;
        EXPECT_EQ(f.Games()[static_cast<std::size_t>(f.SelectedGame())], c.game) << c.settings;
        EXPECT_EQ(f.Scripts()[static_cast<std::size_t>(f.SelectedScript())], c.script)
            << c.settings;
        EXPECT_EQ(f.FullScreen(), c.fullScreen) << c.settings;
        EXPECT_EQ(f.DebugLog(), c.debugLog) << c.settings;
    }
}

TEST_F(GameSelectTest, ClosingSavesTheFiveSettingsOnce) {
    AddGame("Wolf");
    AddScript("WL1.zpk");
    // A section the form does not own has to survive the save.
    StoreSettings("[Keys]\r\nUse=space\r\n");
    frmGameSelect& f = Open();
    f.SelectResolution(0);
    f.SetDebugLog(true);
    f.SetFullScreen(false);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    // The new section follows after a blank line, with its keys in alphabetical order and CRLF
    // line ends.
    EXPECT_EQ(Settings(), "[Keys]\r\nUse=space\r\n\r\n[Settings]\r\nDebugLog=1\r\nFullScreen=0\r\n"
                          "Game=Wolf\r\nResolution=640x480\r\nScript=WL1.zpk\r\n");
    // Replaces the saved text with a marker that a second write would destroy.
    test::WriteFile(root / "Velmora.ini", "changed");
    f.Close(); // the settings are released: nothing more is written
    EXPECT_EQ(Settings(), "changed");
}

// Gives the launch tests one game, one script and a table of steps that only record their calls.
// The steps are lambdas without captures, so they cannot reach the fixture object and record into
// static members instead. Those outlive a single test, which is why SetUp clears the call list.
class LoadTest : public test::GameSelectFixture {
  protected:
    void SetUp() override {
        AddGame("Wolf");
        AddScript("WL1.zpk");
        calls.clear();
    }
    // Notes the step's name and keeps a copy of its request, then hands back the given result, so
    // each table entry decides how its step ends.
    static StepResult Record(const LoadRequest& request, const char* name, StepResult result) {
        calls.push_back(name);
        lastRequest = request;
        return result;
    }
    // With scriptFails set, the third step returns Stop, and Load must not go on to Graphics. The
    // unary plus turns both lambdas into plain function pointers, since the two have different
    // types and the conditional needs a common one. The trailing true on Play marks a step that
    // Load leaves out and RunAfterClose runs.
    static std::vector<LaunchStep> Steps(bool scriptFails) {
        return {
            {"Unpack", "unpacking",
             [](const LoadRequest& r) { return Record(r, "Unpack", StepResult::Done); }},
            {"Data", "data",
             [](const LoadRequest& r) { return Record(r, "Data", StepResult::Done); }},
            {"Script", "script",
             scriptFails
                 ? +[](const LoadRequest& r) { return Record(r, "Script", StepResult::Stop); }
                 : +[](const LoadRequest& r) { return Record(r, "Script", StepResult::Done); }},
            {"Graphics", "graphics",
             [](const LoadRequest& r) { return Record(r, "Graphics", StepResult::Done); }},
            {"Play", "play",
             [](const LoadRequest& r) { return Record(r, "Play", StepResult::Done); }, true},
        };
    }
    static inline std::vector<std::string> calls;
    static inline LoadRequest lastRequest;
};

TEST_F(LoadTest, RunsTheStepsInOrderAfterSavingAndPreparingTheTempFolder) {
    frmGameSelect& f = Open();
    // The old log and the leftover are placed after Open, so that it is Load that has to clear
    // them.
    test::WriteFile(root / "Debug.log", "old run\r\n");
    std::filesystem::create_directories(root / "tmp");
    test::WriteFile(root / "tmp/leftover", "x");
    f.SetDebugLog(true);
    f.SetFullScreen(false);
    f.SelectResolution(1);
    ASSERT_EQ(f.Load(Steps(false)), LoadOutcome::Ready);
    // Play is missing here because it waits until the form has closed.
    EXPECT_EQ(calls, (std::vector<std::string>{"Unpack", "Data", "Script", "Graphics"}));
    EXPECT_EQ(lastRequest.gameFolder, root / "Games/Wolf");
    EXPECT_EQ(lastRequest.scriptPath, root / "Scripts/WL1.zpk");
    // Entry 1 is 800x600, which carries number 9 in the fixture's modes.
    EXPECT_EQ(lastRequest.modeNumber, 9);
    EXPECT_TRUE(lastRequest.windowed);
    // The form is still open at this point, so Load itself wrote the settings.
    EXPECT_NE(Settings().find("DebugLog=1"), std::string::npos); // saved first
    EXPECT_FALSE(std::filesystem::exists(root / "tmp/leftover"));
    const std::string log = test::ReadFile(root / "Debug.log");
    EXPECT_EQ(log.find("old run"), std::string::npos); // a fresh log
    EXPECT_NE(log.find("\tLoad: Graphics\r\n"), std::string::npos);

    f.Close();
    // The request can still be read after Close, and the static call needs nothing else from the
    // form.
    frmGameSelect::RunAfterClose(f.Request(), Steps(false));
    EXPECT_EQ(calls.back(), "Play");
}

TEST_F(LoadTest, UntickedLogLeavesTheOldOneAndLogsNothing) {
    frmGameSelect& f = Open();
    test::WriteFile(root / "Debug.log", "old run\r\n");
    ASSERT_EQ(f.Load(Steps(false)), LoadOutcome::Ready);
    // Debug logging is off by default, so Load must neither clear nor extend an existing log, and
    // the log path stays empty.
    EXPECT_EQ(test::ReadFile(root / "Debug.log"), "old run\r\n");
    EXPECT_EQ(DebugLogPath(), "");
}

TEST_F(LoadTest, ScriptErrorKeepsTheWindowOpenAndLoadCanRunAgain) {
    frmGameSelect& f = Open();
    // Stop from the script step ends the run before Graphics but leaves the form open for another
    // try.
    EXPECT_EQ(f.Load(Steps(true)), LoadOutcome::StayOpen);
    EXPECT_EQ(calls, (std::vector<std::string>{"Unpack", "Data", "Script"}));
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Load(Steps(true)), LoadOutcome::StayOpen);
    // Two runs of three steps each make six calls.
    EXPECT_EQ(calls.size(), 6u); // every step again, unpacking included
}

TEST_F(LoadTest, StepsNotBuiltAreNamedAndNothingRuns) {
    frmGameSelect& f = Open();
    std::vector<LaunchStep> steps = Steps(false);
    // Data and Graphics lose their functions while Unpack keeps its own. Nothing is recorded all
    // the same, so the whole table is checked before the first step runs.
    steps[1].run = nullptr;
    steps[3].run = nullptr;
    EXPECT_EQ(f.Load(steps), LoadOutcome::StayOpen);
    EXPECT_TRUE(calls.empty());
    // The message uses the step's second text, "data", and names the first gap only, in a single
    // box although two steps are missing.
    EXPECT_EQ(box.lastText, "Velmora cannot load games yet: data is not built.");
    EXPECT_EQ(box.count, 1);
    // The program's own table has every step.
    EXPECT_EQ(NotBuiltMessage(LaunchSteps()), "");
}

} // namespace
} // namespace velmora
