/*
 * Feeds argument lists to ParseCommandLine and checks both parts of its result, the options and
 * the error text, which is empty when the list is accepted. The cases move from accepted spellings
 * and defaults, through the rebasing of relative file names, to the wording of usage errors and
 * the rules for which options may go together. The usage text is checked on its own, by its
 * opening and the option names it has to mention. The lists leave out the program's name, and the
 * tests share no state.
 */
#include "app/CommandLine.h"

#include "tests/support/TestSupport.h"

#include <filesystem>

namespace velmora {
namespace {

TEST(CommandLineTest, ReadsEveryOptionInBothForms) {
    const CommandLineResult r =
        ParseCommandLine({"--game", "Wolf 3D", "--script=WL1.zpk", "--resolution", "1024x768",
                          "--windowed", "--debug-log", "--root=/srv/velmora"});
    // Stops the test on an error, since the option values below mean nothing after a failed parse.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.game, "Wolf 3D");
    EXPECT_EQ(r.options.script, "WL1.zpk");
    EXPECT_EQ(r.options.resolution, "1024x768");
    EXPECT_TRUE(r.options.windowed);
    EXPECT_TRUE(r.options.debugLog);
    EXPECT_EQ(r.options.root, "/srv/velmora");
    EXPECT_TRUE(r.options.LoadsWithoutWindow());
    EXPECT_FALSE(r.options.help);

    // An empty list is valid and gives the defaults. This result is used again below to show that
    // real time is off unless asked for.
    const CommandLineResult none = ParseCommandLine({});
    EXPECT_EQ(none.error, "");
    EXPECT_FALSE(none.options.LoadsWithoutWindow());
    EXPECT_FALSE(none.options.windowed);

    // Help and version are recorded like other options: reading goes on after --help, so --version
    // behind it is still set, and the screenshot path before it is kept.
    const CommandLineResult shot =
        ParseCommandLine({"--screenshot", "/tmp/a.png", "--help", "--version"});
    EXPECT_EQ(shot.error, "");
    EXPECT_EQ(shot.options.screenshot, "/tmp/a.png");
    EXPECT_TRUE(shot.options.help);
    EXPECT_TRUE(shot.options.version);

    // --warp takes two separate arguments, so 1 becomes the episode and 3 the map before reading
    // goes on at --skill. Skill 4 is the highest accepted value.
    const CommandLineResult warp =
        ParseCommandLine({"--game", "W", "--script", "WL1.zpk", "--warp", "1", "3", "--skill=4",
                          "--screenshot", "/s.png"});
    EXPECT_EQ(warp.error, "");
    EXPECT_EQ(warp.options.warpEpisode, 1);
    EXPECT_EQ(warp.options.warpMap, 3);
    EXPECT_EQ(warp.options.skill, 4);
    EXPECT_EQ(warp.options.screenshot, "/s.png");

    const CommandLineResult play =
        ParseCommandLine({"--play", "/runs/a.txt", "--record=/runs/b.txt", "--state-json",
                          "/runs/c.json", "--real-time"});
    EXPECT_EQ(play.error, "");
    EXPECT_EQ(play.options.play, "/runs/a.txt");
    EXPECT_EQ(play.options.record, "/runs/b.txt");
    EXPECT_EQ(play.options.stateJson, "/runs/c.json");
    EXPECT_TRUE(play.options.realTime);
    EXPECT_FALSE(none.options.realTime);
    EXPECT_TRUE(play.options.LoadsWithoutWindow()); // a played file names its game
}

// The program later works inside its program folder; a file the user names
// must still be where the user's shell is.
TEST(CommandLineTest, RelativeFilesAreTakenFromTheCurrentFolder) {
    // The paths are compared as text, so they must come back absolute and tidied. From /a/b,
    // "./b.txt" has to give /a/b/b.txt without the dot, and "../c.json" has to give /a/c.json.
    const std::string here = std::filesystem::current_path().string();
    const CommandLineResult r =
        ParseCommandLine({"--screenshot", "shots/a.png", "--record", "./b.txt", "--state-json",
                          "../c.json", "--play", "d.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.screenshot, here + "/shots/a.png");
    EXPECT_EQ(r.options.record, here + "/b.txt");
    EXPECT_EQ(r.options.stateJson,
              std::filesystem::current_path().parent_path().string() + "/c.json");
    EXPECT_EQ(r.options.play, here + "/d.txt");
}

TEST(CommandLineTest, MistakesAreUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Errors are compared whole, so a change of wording has to be made here too. A missing value
    // names its placeholder, as in "needs NAME", while an empty one after the equals sign says
    // "needs a value".
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-g"}, "unknown option -g"},
        {{"Wolf"}, "unexpected argument 'Wolf'"},
        {{"--game"}, "--game needs NAME"},
        {{"--game="}, "--game needs a value"},
        {{"--script", "a.zpk", "--root"}, "--root needs DIR"},
        {{"--resolution", "1024"}, "--resolution wants WIDTHxHEIGHT, e.g. 1024x768, not '1024'"},
        {{"--resolution", "x768"}, "--resolution wants WIDTHxHEIGHT, e.g. 1024x768, not 'x768'"},
        {{"--resolution", "1024x76a"},
         "--resolution wants WIDTHxHEIGHT, e.g. 1024x768, not '1024x76a'"},
        {{"--windowed=1"}, "--windowed takes no value"},
        {{"--warp", "1"}, "--warp needs MAP"},
        {{"--warp", "0", "1"}, "--warp wants an episode and a map number from 1, e.g. --warp 1 2"},
        {{"--warp", "1", "x"}, "--warp wants an episode and a map number from 1, e.g. --warp 1 2"},
        {{"--warp", "1", "2", "--skill", "5"}, "--skill wants a number from 1 to 4, not '5'"},
        {{"--skill", "2"}, "--skill goes with --warp"},
        {{"--real-time"}, "--real-time goes with --play"},
        {{"--game", "W", "--real-time"}, "--real-time goes with --play"},
        {{"--check-script", "a.zpk", "--game", "W", "--real-time"}, "--real-time goes with --play"},
        {{"--play=a.txt", "--real-time=1"}, "--real-time takes no value"},
        // An option where a value belongs means the value was forgotten.
        {{"--game", "--windowed"}, "--game needs NAME, not the option --windowed"},
        {{"--root", "--game", "W"}, "--root needs DIR, not the option --game"},
        {{"--warp", "1", "--skill", "2"}, "--warp needs MAP, not the option --skill"},
    };
    // The first argument labels a failure, so each row needs at least one.
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error) << c.arguments[0];
}

TEST(CommandLineTest, HelpNamesEveryOption) {
    const std::string usage = UsageText();
    // A reverse search from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: velmora", 0), 0u);
    for (const char* option :
         {"--game NAME", "--script FILE", "--resolution WxH", "--windowed", "--debug-log",
          "--root DIR", "--screenshot FILE", "--play FILE", "--real-time", "--record FILE", "--state-json FILE",
          "--warp EPISODE MAP", "--skill N", "--help",
          "--version", "VELMORA_ROOT"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, CheckScriptNeedsADataFolderAndOpensNoWindow) {
    const CommandLineResult r =
        ParseCommandLine({"--check-script", "scripts/WL1.zpk", "--game", "/data/wolf"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.checkScript, "scripts/WL1.zpk");
    EXPECT_EQ(r.options.game, "/data/wolf");
    EXPECT_FALSE(r.options.LoadsWithoutWindow()); // a check loads no game

    EXPECT_EQ(ParseCommandLine({"--check-script", "a.zpk"}).error,
              "--check-script needs the data folder: --game DIR");
    // These rows name a data folder so that the missing-folder error cannot hide the conflict. One
    // message lists the whole excluded set, whichever of its options was given.
    EXPECT_EQ(
        ParseCommandLine({"--check-script", "a.zpk", "--game", "d", "--script", "b.zpk"}).error,
        "--check-script cannot go with --script, --screenshot, --play, --record or --state-json");
    EXPECT_EQ(ParseCommandLine({"--check-script", "a.zpk", "--game", "d", "--play", "p"}).error,
              "--check-script cannot go with --script, --screenshot, --play, --record or "
              "--state-json");
}

} // namespace
} // namespace velmora
