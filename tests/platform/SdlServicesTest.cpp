/*
 * Checks the desktop services that reach outside the program: opening a folder through xdg-open
 * and showing message boxes. The environment decides what they do, so each test sets PATH, DISPLAY
 * or SDL_VIDEODRIVER for its own scope. A fake xdg-open in a temporary folder records what it was
 * given, and the debug log and captured standard error show the rest.
 */
#include "platform/SdlServices.h"

#include "core/modGlobal.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace velmora {
namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
  public:
    // A null value unsets the variable. Only the name's pointer is kept, so the name must outlive
    // the object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        // The old value is copied before the change because setenv may invalidate the pointer
        // getenv returned. The flag tells a variable that was unset from one that was empty.
        if (hadOld_)
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

// Tries for about two seconds (200 x 10 ms). It asks for data, not mere existence, because the
// shell's redirection creates the file empty before printf fills it.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (FileHasData(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class FolderOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDebugLogPath(dir / "Debug.log");
        std::filesystem::create_directory(dir / "bin");
    }
    // Runs before dir is destroyed, so the log path has left the temporary folder by the time that
    // folder goes.
    void TearDown() override { SetDebugLogPath(""); }
    void InstallFakeXdgOpen() {
        // Records its argument exactly as received.
        const std::string script = dir / "bin/xdg-open";
        // PATH will hold only the bin folder, so the interpreter is given by its full path. printf
        // '%s' adds no line end, which lets the test compare the whole file.
        test::WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (dir / "seen") + "'\n");
        ::chmod(script.c_str(), 0755);
    }

    test::TempDir dir;
};

TEST_F(FolderOpenerTest, StartsXdgOpenWithThePathAsOneArgumentAndNoShell) {
    InstallFakeXdgOpen();
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const ScopedEnv display("DISPLAY", ":99");
    // Spaces, a quote, a semicolon, $() and backticks would each be split or acted on by a shell;
    // they must arrive unchanged.
    const std::string tricky = dir / "Games it's; $(touch pwned) `x`/";
    {
        XdgFolderOpener opener;
        opener.OpenFolder(tricky);
        ASSERT_TRUE(WaitForFile(dir / "seen"));
    }
    EXPECT_EQ(test::ReadFile(dir / "seen"), tricky);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST_F(FolderOpenerTest, MissingXdgOpenIsLoggedNotFatal) {
    // The bin folder exists but is empty, so the search for xdg-open fails.
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const ScopedEnv display("DISPLAY", ":99");
    XdgFolderOpener opener;
    opener.OpenFolder(dir.Path().string());
    EXPECT_NE(test::ReadFile(dir / "Debug.log").find("OpenFolder: could not start xdg-open"),
              std::string::npos);
}

TEST_F(FolderOpenerTest, HeadlessRunsOpenNothing) {
    InstallFakeXdgOpen();
    const ScopedEnv path("PATH", (dir / "bin").c_str());
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_TRUE(IsHeadless());
    XdgFolderOpener opener;
    opener.OpenFolder(dir.Path().string());
    // The opener does not wait for the program it starts, so a wrongly started one gets time to
    // leave its mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(dir / "seen"));
    EXPECT_NE(test::ReadFile(dir / "Debug.log").find("OpenFolder: no display"), std::string::npos);
}

TEST(SdlMessageBoxTest, HeadlessBoxGoesToStandardErrorWithLfLineEnds) {
    // Texts are written with CR LF (as the log keeps them); a terminal wants
    // LF alone, from the SDL box and from the plain standard-error one.
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"Something broke\r\n\r\nUnloading...", "ERROR: Something broke\n\nUnloading...\n"},
        {"one\ntwo\r\n", "ERROR: one\ntwo\n\n"},
        {"no break", "ERROR: no break\n"},
    };
    SdlMessageBox sdlBox;
    StderrMessageBox plainBox;
    // The casts give both list elements one type, which a braced list in a range-for needs.
    for (MessageBoxService* box : {static_cast<MessageBoxService*>(&sdlBox),
                                   static_cast<MessageBoxService*>(&plainBox)}) {
        for (const Case& c : cases) {
            ::testing::internal::CaptureStderr();
            // The caption and a colon go in front and one line end is added, even when the text
            // already ends in one: "two\r\n" prints as "two\n\n".
            box->ShowMessage("ERROR", c.text, MessageIcon::Error);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.text;
        }
    }
}

} // namespace
} // namespace velmora
