/*
 * Checks how the program folder is chosen, prepared and judged. ChooseProgramFolder takes its
 * inputs from a FolderEnvironment, so the order of precedence is tested without changing the
 * process environment. Its mustExist answer then tells PrepareProgramFolder whether it may create
 * the folder, and ProgramFolderProblem puts into words why a folder cannot be used. The tests of
 * the last two work on temporary folders on disk.
 */
#include "app/ProgramFolder.h"

#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

TEST(ProgramFolderTest, NamedFolderThenPortableThenTheUsersDataFolder) {
    struct Case {
        const char* option;
        const char* root;     // VELMORA_ROOT
        const char* dataHome; // XDG_DATA_HOME
        const char* home;
        bool portable;
        const char* expected;
        bool mustExist; // named by the user or the installation: never created
    };
    // The first rows drop one source after another, so each shows which comes next in rank. With
    // nothing set at all, the executable's folder is used and must exist. The results are
    // normalised: '/srv/a/' loses its slash and '/srv/./a/../c' becomes '/srv/c'.
    const Case cases[] = {
        {"/srv/a", "/srv/b", "/d", "/h", true, "/srv/a", true},
        {"", "/srv/b", "/d", "/h", true, "/srv/b", true},
        {"", "", "/d", "/h", true, "/opt/velmora", true},
        {"", nullptr, "/d", "/h", false, "/d/velmora", false},
        {"", "", "", "/h", false, "/h/.local/share/velmora", false},
        // A relative XDG_DATA_HOME is to be ignored.
        {"", nullptr, "data", "/h/", false, "/h/.local/share/velmora", false},
        {"", nullptr, nullptr, nullptr, false, "/opt/velmora", true},
        {"/srv/a/", nullptr, nullptr, "/h", false, "/srv/a", true},
        {"/srv/./a/../c", nullptr, nullptr, "/h", false, "/srv/c", true},
    };
    for (const Case& c : cases) {
        FolderEnvironment environment;
        environment.root = c.root;
        environment.dataHome = c.dataHome;
        environment.home = c.home;
        environment.executableFolder = "/opt/velmora";
        environment.portable = c.portable;
        const ProgramFolderChoice choice = ChooseProgramFolder(c.option, environment);
        // root may be null, and a null char pointer must not be streamed.
        EXPECT_EQ(choice.folder, c.expected) << c.option << " / " << (c.root ? c.root : "(unset)");
        EXPECT_EQ(choice.mustExist, c.mustExist) << c.expected;
    }
    // A relative --root is taken from the working folder.
    FolderEnvironment environment;
    // Set only to show that the executable's folder is not the base for a relative path.
    environment.executableFolder = "/x";
    EXPECT_EQ(ChooseProgramFolder("games", environment).folder,
              (std::filesystem::current_path() / "games").string());
}

TEST(ProgramFolderTest, PortableMarkerAndFirstStartCreation) {
    test::TempDir dir;
    EXPECT_FALSE(IsPortableInstallation(dir.Path().string()));
    test::WriteFile(dir / "portable", "");
    EXPECT_TRUE(IsPortableInstallation(dir.Path().string()));

    // The default folder is made with its Games and Scripts on first start;
    // a folder the user named is left for ProgramFolderProblem to explain.
    PrepareProgramFolder(ProgramFolderChoice{dir / "share/velmora", false});
    // The folder share did not exist either, so missing parents are made as well.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "share/velmora/Games"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "share/velmora/Scripts"));
    PrepareProgramFolder(ProgramFolderChoice{dir / "named", true});
    EXPECT_FALSE(std::filesystem::exists(dir / "named"));
}

TEST(ProgramFolderTest, ExecutableFolderIsThisTestsFolder) {
    // Depends on the test binary being named test_app.
    EXPECT_TRUE(std::filesystem::exists(ExecutableFolder() + "/test_app"));
}

TEST(ProgramFolderTest, UnusableFoldersAreExplainedNamingRoot) {
    test::TempDir dir;
    EXPECT_EQ(ProgramFolderProblem(dir.Path().string()), "");
    const std::string missing = ProgramFolderProblem(dir / "nowhere");
    EXPECT_NE(missing.find("does not exist"), std::string::npos);
    EXPECT_NE(missing.find("--root"), std::string::npos);
    // A plain file where a folder is expected must be explained too.
    test::WriteFile(dir / "file", "x");
    EXPECT_NE(ProgramFolderProblem(dir / "file").find("--root"), std::string::npos);
}

TEST(ProgramFolderTest, ReadOnlyFolderIsExplainedNamingRoot) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root can write into read-only folders";
    test::TempDir dir;
    // Mode 0500 allows listing and entering but not writing.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    // The text is fetched while the folder is read-only; the mode is put back before the checks so
    // that the temporary folder can be removed.
    const std::string problem = ProgramFolderProblem(dir.Path().string());
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_NE(problem.find("read-only"), std::string::npos);
    EXPECT_NE(problem.find("--root DIR"), std::string::npos);
}

} // namespace
} // namespace velmora
