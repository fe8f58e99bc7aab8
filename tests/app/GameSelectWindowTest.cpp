/*
 * Drives the game selection window with a scripted mouse and keyboard, then checks what the form
 * selected, how the run ended and what reached the settings file. A test opens the form from the
 * fixture, hangs its input on the run's beforeFrame callback by frame number, and passes both to
 * RunGameSelectWindow, which comes back when the window is done. The callback changes one shared
 * ScriptedMouse, and the input hook copies that state into ImGui. A step therefore stays in force
 * until a later frame changes it, and the spacing of the frame numbers matters.
 */
#include "app/GameSelectWindow.h"

#include "platform/ImGuiHost.h"
#include "tests/app/GameSelectFixture.h"

#include <imgui.h>

namespace velmora {
namespace {

// Moves ImGui's mouse, presses its left button and holds keys, headless: a
// click is a press on one frame and a release on the next.
class ScriptedMouse {
  public:
    // The hook keeps a pointer to this object, so the object must live as long as the host may
    // call it.
    void Install(ImGuiHost& host) {
        host.SetInputHook([this](ImGuiIO& io) {
            io.MousePos = ImVec2(x_, y_);
            io.MouseDown[0] = down_;
            // Both arrow keys are written at each call, so choosing one also lets go of the other,
            // and -1 matches neither and releases both.
            for (const int key : {ImGuiKey_DownArrow, ImGuiKey_UpArrow})
                io.KeysDown[io.KeyMap[key]] = key == key_;
        });
    }
    void HoldKey(int key) { key_ = key; }
    void MoveTo(const ControlRect& rect) {
        x_ = rect.CentreX();
        y_ = rect.CentreY();
    }
    void Press() { down_ = true; }
    void Release() { down_ = false; }

  private:
    // Negative coordinates lie outside the window, so no control is hovered before the first
    // MoveTo.
    float x_ = -1;
    float y_ = -1;
    bool down_ = false;
    int key_ = -1;
};

class GameSelectWindowTest : public test::GameSelectFixture {
  protected:
    // The tests rely on two pairings: Abc goes with abc.zpk, the same name but for case, and Wolf
    // goes with WL1.zpk, the extension of its MAPHEAD.WL1.
    void SetUp() override {
        AddGame("Abc");
        AddGame("Wolf", {"MAPHEAD.WL1"});
        AddScript("abc.zpk");
        AddScript("WL1.zpk");
    }
    // Clicks the named control: aim, press, release over three frames.
    void ClickAt(int frame, int start, const std::string& control, ImGuiHost& host,
                 GameSelectView& view) {
        // Needs a callback from frame 0 on, even when the click starts later. A second ClickAt in
        // the same callback only sets the same hook again.
        if (frame == 0)
            mouse.Install(host);
        if (frame == start) {
            // The control is looked up when its turn comes, by which time earlier frames have laid
            // it out; start is 1 or more in the callers. A failed ASSERT returns from this helper
            // only, and the run goes on.
            const ControlRect* rect = view.Control(control);
            ASSERT_NE(rect, nullptr) << control;
            mouse.MoveTo(*rect);
        }
        if (frame == start + 1)
            mouse.Press();
        if (frame == start + 2)
            mouse.Release();
    }
    ScriptedMouse mouse;
};

TEST_F(GameSelectWindowTest, ClickingAGameSelectsItsScriptAndClosingSaves) {
    frmGameSelect& f = Open();
    // Makes sure that the click on Wolf is a real change of selection.
    ASSERT_EQ(f.Games()[static_cast<std::size_t>(f.SelectedGame())], "Abc");
    GameSelectRun run;
    int scriptAfterClick = -1;
    run.beforeFrame = [&](int frame, ImGuiHost& host, GameSelectView& view) {
        // The clicks take frames 1 to 3 and 5 to 7, so they do not compete for the one mouse, and
        // frame 9 reads the result after both releases.
        ClickAt(frame, 1, "Game:Wolf", host, view);
        ClickAt(frame, 5, "FullScreen", host, view);
        if (frame == 9) {
            scriptAfterClick = f.SelectedScript();
            host.RequestClose();
        }
    };
    EXPECT_EQ(RunGameSelectWindow(f, run), GameSelectEnd::Closed);
    EXPECT_EQ(f.Scripts()[static_cast<std::size_t>(scriptAfterClick)], "WL1.zpk");
    EXPECT_FALSE(f.IsOpen());
    const std::string settings = Settings();
    EXPECT_NE(settings.find("Game=Wolf\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Script=WL1.zpk\r\n"), std::string::npos);
    EXPECT_NE(settings.find("FullScreen=0\r\n"), std::string::npos);
}

TEST_F(GameSelectWindowTest, ArrowKeysSelectAGameAndItsScript) {
    // A third game with no script of its own: selecting it leaves the script chosen before,
    // WL1.zpk, in place.
    AddGame("Zed");
    frmGameSelect& f = Open();
    GameSelectRun run;
    std::vector<std::pair<std::string, std::string>> seen; // game, script
    const auto note = [&] {
        seen.emplace_back(f.Games()[static_cast<std::size_t>(f.SelectedGame())],
                          f.Scripts()[static_cast<std::size_t>(f.SelectedScript())]);
    };
    run.beforeFrame = [&](int frame, ImGuiHost& host, GameSelectView& view) {
        ClickAt(frame, 1, "Game:Abc", host, view); // the list has the focus
        // The key goes down in frames 5, 9 and 13 and up one frame later, too short for key repeat
        // to move the selection twice.
        if (frame == 5 || frame == 9 || frame == 13)
            mouse.HoldKey(frame == 13 ? ImGuiKey_UpArrow : ImGuiKey_DownArrow);
        if (frame == 6 || frame == 10 || frame == 14)
            mouse.HoldKey(-1);
        // Frame 4 notes what the click selected; 8, 12 and 16 each note the result of the key
        // released two frames earlier.
        if (frame == 4 || frame == 8 || frame == 12 || frame == 16)
            note();
        if (frame == 16)
            host.RequestClose();
    };
    RunGameSelectWindow(f, run);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Abc", "abc.zpk"}, {"Wolf", "WL1.zpk"}, {"Zed", "WL1.zpk"}, {"Wolf", "WL1.zpk"}};
    EXPECT_EQ(seen, expected);
    EXPECT_NE(Settings().find("Game=Wolf\r\n"), std::string::npos);
}

TEST_F(GameSelectWindowTest, ClickingLoadOnAFolderWithoutDataEndsTheProgram) {
    frmGameSelect& f = Open();
    GameSelectRun run;
    run.beforeFrame = [&](int frame, ImGuiHost& host, GameSelectView& view) {
        ClickAt(frame, 1, "Load", host, view);
        if (frame == 6)
            host.RequestClose();
    };
    // Every step of the load is built: the fixture's folder has no data set,
    // which ends the program once the choice is saved.
    try {
        RunGameSelectWindow(f, run);
        // Reached only if Load did not throw and the close in frame 6 ended the run normally.
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        // rfind with position 0 can match only at the start, so this is a prefix test that leaves
        // the folder at the end open.
        EXPECT_EQ(std::string(quit.what()).rfind("Could not find data files at: ", 0), 0u)
            << quit.what();
    }
    EXPECT_NE(Settings().find("Game=Abc\r\n"), std::string::npos);
}

TEST_F(GameSelectWindowTest, ScreenshotWritesAPngThenClosesSaving) {
    frmGameSelect& f = Open();
    GameSelectRun run;
    // No beforeFrame is set: with a screenshot path the run ends without a close request.
    run.screenshotPath = root / "shot.png";
    EXPECT_EQ(RunGameSelectWindow(f, run), GameSelectEnd::Closed);
    const std::string png = test::ReadFile(root / "shot.png");
    // The PNG signature is 8 bytes long and has the letters PNG at bytes 1 to 3.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_NE(Settings().find("[Settings]"), std::string::npos);
}

TEST_F(GameSelectWindowTest, UnwritableScreenshotIsAnError) {
    frmGameSelect& f = Open();
    GameSelectRun run;
    run.screenshotPath = root / "no/such/folder/shot.png";
    EXPECT_THROW(RunGameSelectWindow(f, run), QuitRequest);
}

TEST_F(GameSelectWindowTest, LoadOnRealDataHandsOverToTheGameWindow) {
    VELMORA_REQUIRE_GAMEDATA(data, "wolf3d-shareware-1.4");
    std::filesystem::create_directory_symlink(data, root / "Games/Wolfenstein 3-D");
    // SetUp has already added a WL1.zpk, and copy_file would fail on the existing file without
    // overwrite_existing.
    std::filesystem::copy_file(std::string(VELMORA_SOURCE_DIR) + "/scripts/WL1.zpk",
                               root / "Scripts/WL1.zpk",
                               std::filesystem::copy_options::overwrite_existing);
    // Stored before Open(), which reads the game to select from it. Script is left out, so the
    // next check shows that it follows from the game's data.
    StoreSettings("[Settings]\r\nGame=Wolfenstein 3-D\r\nResolution=640x480\r\nFullScreen=0\r\n");
    frmGameSelect& f = Open();
    ASSERT_EQ(f.Scripts()[static_cast<std::size_t>(f.SelectedScript())], "WL1.zpk");
    GameSelectRun run;
    run.beforeFrame = [&](int frame, ImGuiHost& host, GameSelectView& view) {
        ClickAt(frame, 1, "Load", host, view);
        if (frame == 20)
            host.RequestClose(); // only reached when Load did not hand over
    };
    const GameSelectEnd end = RunGameSelectWindow(f, run);
    // Done before the checks and whatever the result was, so that no game window is left to the
    // next test.
    CloseGameWindow();
    EXPECT_EQ(end, GameSelectEnd::LoadReady);
    EXPECT_EQ(box.count, 0) << box.lastText;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_NE(Settings().find("Script=WL1.zpk\r\n"), std::string::npos);
}

} // namespace
} // namespace velmora
