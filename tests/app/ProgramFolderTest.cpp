#include "app/ProgramFolder.h"

#include "tests/support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

TEST(ProgramFolderTest, RootOptionThenEnvironmentThenExecutable) {
    struct Case {
        const char* option;
        const char* environment;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/a", "/srv/b", "/srv/a"}, {"", "/srv/b", "/srv/b"},
        {"", "", "/opt/velmora"},       {"", nullptr, "/opt/velmora"},
        {"/srv/a/", nullptr, "/srv/a"}, {"/srv/./a/../c", nullptr, "/srv/c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProgramFolder(c.option, c.environment, "/opt/velmora"), c.expected)
            << c.option << " / " << (c.environment ? c.environment : "(unset)");
    // A relative --root is taken from the working folder.
    EXPECT_EQ(ChooseProgramFolder("games", nullptr, "/x"),
              (std::filesystem::current_path() / "games").string());
}

TEST(ProgramFolderTest, ExecutableFolderIsThisTestsFolder) {
    EXPECT_TRUE(std::filesystem::exists(ExecutableFolder() + "/test_app"));
}

TEST(ProgramFolderTest, UnusableFoldersAreExplainedNamingRoot) {
    test::TempDir dir;
    EXPECT_EQ(ProgramFolderProblem(dir.Path().string()), "");
    const std::string missing = ProgramFolderProblem(dir / "nowhere");
    EXPECT_NE(missing.find("does not exist"), std::string::npos);
    EXPECT_NE(missing.find("--root"), std::string::npos);
    test::WriteFile(dir / "file", "x");
    EXPECT_NE(ProgramFolderProblem(dir / "file").find("--root"), std::string::npos);
}

TEST(ProgramFolderTest, ReadOnlyFolderIsExplainedNamingRoot) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root can write into read-only folders";
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    const std::string problem = ProgramFolderProblem(dir.Path().string());
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_NE(problem.find("read-only"), std::string::npos);
    EXPECT_NE(problem.find("--root DIR"), std::string::npos);
}

} // namespace
} // namespace velmora
