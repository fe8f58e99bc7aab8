// The modders' checker: one line per report, exit status 0 or 1.
#include "ScriptTestSupport.h"

#include "script/ScriptCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::test {
namespace {

TEST(ScriptCheck, PassingScriptPrintsWarningsAndReturnsZero) {
    TempDir dir;
    const std::string path = dir / "ok.zpk";
    WriteFile(path, MinimalGameInfo() + Script({"objects", "addtype lamp oc_normal", "addobject 30 5 lamp",
                                                "setface 30 40", "end"}));
    std::ostringstream out;
    RecordingMessageBox box;
    PlatformServices services = Services();
    services.messages = &box;
    // Declared after box and services, so it is destroyed first, while both still exist.
    const ScopedServices scope(services);
    EXPECT_EQ(CheckScript(path, VgaLimits(), out), 0);
    EXPECT_EQ(out.str(), path + ":9: warning: Cannot set the pickup face for an object with no pick up sound.\n");
    EXPECT_EQ(box.count, 0); // no box on the modder's screen
}

TEST(ScriptCheck, ErrorsWithAndWithoutALine) {
    TempDir dir;
    struct Case {
        std::string script;
        std::string output;
    };
    // The second case has no line number because a missing definition belongs to no single line.
    // In the third, "junk" after "exit" must yield no report.
    const Case cases[] = {
        {Script({"gameinfo", "setamount 0 999", "end"}), ":2: error: Number too large.\n"},
        {Script({"gameinfo", "end"}), ": error: Not all required picture types are defined: pt_colon\n"},
        {MinimalGameInfo() + Script({"exit", "junk"}), ":6: note: Exit command reached at line 6.\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "test.zpk";
        WriteFile(path, c.script);
        std::ostringstream out;
        const int status = CheckScript(path, VgaLimits(), out);
        EXPECT_EQ(out.str(), path + c.output);
        // The expected status comes from the expected text: the "note" case gives 0, the two
        // "error" cases 1.
        EXPECT_EQ(status, c.output.find("error") == std::string::npos ? 0 : 1) << c.output;
    }
}

TEST(ScriptCheck, MissingOrEmptyFileIsAnError) {
    TempDir dir;
    WriteFile(dir / "empty.zpk", "");
    for (const std::string& path : {dir / "missing.zpk", dir / "empty.zpk"}) {
        std::ostringstream out;
        EXPECT_EQ(CheckScript(path, VgaLimits(), out), 1);
        // rfind with position 0 matches only at the start, so the message's wording after the
        // prefix is left open.
        EXPECT_EQ(out.str().rfind(path + ": error: ", 0), 0u) << out.str();
    }
}

} // namespace
} // namespace velmora::test
