// The reader's lexical rules, primitives, var/enum/exit and error reports.
#include "ScriptTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One text covers the whole clean-up: tabs and runs of spaces become one space, spaces at the end
// go, and text from the first quote on keeps its inner spacing.
TEST(Preprocess, TabsCommentsAndSpacesBeforeTheFirstQuote) {
    const std::vector<std::string> lines =
        PreprocessScript("  \t; a note\r\nsetsound\t\t3   12\r\nvar   x   \"a  b\"  \r\n\r\nx ; y");
    // The comment line and the blank line stay as empty entries. Dropping them would shift the
    // later indexes, and error reports count lines by them.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "setsound 3 12");
    // The three spaces before the quote shrink to one, the two inside it stay, and those after the
    // closing quote are cut.
    EXPECT_EQ(lines[2], "var x \"a  b\"");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "x ; y"); // a ";" after a command is ordinary text
}

// A lone LF or CR stays inside its line. A script saved with LF endings is therefore a single
// line, which the error table below covers too.
TEST(Preprocess, OnlyCrLfEndsALine) {
    const std::vector<std::string> lines = PreprocessScript("a\nb\rc\r\nd");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a\nb\rc");
    EXPECT_EQ(lines[1], "d");
}

TEST(SplitArgs, GivesExactlyNPartsWithTheRestInTheLast) {
    struct Case {
        std::string line;
        // A positive n fixes the number of parts; -1 splits at every space, however many parts
        // that gives.
        int n;
        std::vector<std::string> parts;
    };
    // Missing parts are filled with empty strings, as in "setsound 3" with n = 3. Quotes are not
    // removed, and the spaces inside them survive only because the quoted text falls into the last
    // part: with n = 2 even "3 4" stays together.
    const Case cases[] = {
        {"setsound 3 12", 3, {"setsound", "3", "12"}},
        {"setsound 3", 3, {"setsound", "3", ""}},
        {"mapdefeatedtext 1 \"a b  c\"", 3, {"mapdefeatedtext", "1", "\"a b  c\""}},
        {"startmap 3 4", 2, {"startmap", "3 4"}},
        {"animate 5 300 10 11", -1, {"animate", "5", "300", "10", "11"}},
        {"end", -1, {"end"}},
        {"x", 1, {"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitArgs(c.line, c.n), c.parts) << c.line;
}

// Covers names in mixed case and the number forms: &H40 is 4 * 16 = 64, &h1F is 16 + 15 = 31 and
// 1e2 is 100. A half goes to the even neighbour, so 12.5 gives 12 but 13.5 gives 14.
TEST(Reader, NamesIgnoreCaseAndNumbersRoundHalfToEven) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo() + Script({"gameinfo", "setamount amtMaxAmmo &H40", "setamount AMTSTARTAMMO 12.5",
                                         "setamount amtstartlives 13.5", "setamount amtMaxLives 1e2", "setamount amtMaxBolts &h1F",
                                         "setamount amtMaxNukes &H0000000040",
                                         "gametype GT_BLAKESTONE", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.Amounts[amtMaxAmmo], 64);
    EXPECT_EQ(r.game.Amounts[amtStartAmmo], 12);
    EXPECT_EQ(r.game.Amounts[amtStartLives], 14);
    EXPECT_EQ(r.game.Amounts[amtMaxLives], 100);
    EXPECT_EQ(r.game.Amounts[amtMaxBolts], 31);
    EXPECT_EQ(r.game.Amounts[amtMaxNukes], 64); // leading zeros do not count against 32 bits
    EXPECT_EQ(r.game.GameType, gt_blakestone);
    // A successful parse shows no message box.
    EXPECT_EQ(r.box.count, 0);
}

TEST(Reader, BuiltInNamesMatchTheModel) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo());
    ASSERT_TRUE(r.ok);
    // Looks a name up as stored, in lower case. A missing name is recorded as a failure and the
    // lookup goes on with -999, so the remaining names are still checked.
    auto value = [&](const std::string& name) {
        for (const ScriptVariable& v : r.game.Variables)
            if (v.Name == name) return std::stoi(v.Value);
        ADD_FAILURE() << name;
        return -999;
    };
    EXPECT_EQ(value("true"), -1);
    EXPECT_EQ(value("north"), 2);
    EXPECT_EQ(value("oc_gem"), oc_gem);
    EXPECT_EQ(value("spdrocket"), 8192);
    EXPECT_EQ(value("s_boom"), s_boom);
    EXPECT_EQ(value("a_bjdone"), A_BJDone);
    EXPECT_EQ(value("ps_boom"), ps_boom);
    EXPECT_EQ(value("wf_pushwall"), 3);
    EXPECT_EQ(value("wf_bumpdoor"), 6);
    EXPECT_EQ(value("pt_firstgem"), pt_firstgem);
    EXPECT_EQ(value("st_hitwall"), st_hitwall);
    EXPECT_EQ(value("dr_seonly"), dr_seonly);
    EXPECT_EQ(value("mt_victoryscreens"), mt_victoryscreens);
    EXPECT_EQ(value("ct_backhighscore"), ct_backhighscore);
    EXPECT_EQ(value("ft_highscore"), ft_highscore);
    EXPECT_EQ(value("at_magicthrow"), at_magicthrow);
    EXPECT_EQ(value("amtgiblimit"), amtGibLimit);
    // The sizes agree only if parsing the prelude adds no variable beyond the built-in ones.
    EXPECT_EQ(r.game.Variables.size(), BuiltInNames().size());
}

// A var can take its value from an earlier var, so copy holds the text of title. An enum counts up
// from its last value: red is 0, green is set to 5 and blue becomes 6. The second enum starts at
// 10, which makes z 12. Names may be parted by commas or by spaces.
TEST(Reader, VarAndEnumDefineNames) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo() + Script({
                                     "var title \"Two  spaces\"",
                                     "var copy title",
                                     "var six 6",
                                     "enum",
                                     "red, green = 5, blue",
                                     "end",
                                     "enum 10",
                                     "x y z",
                                     "end",
                                     "gameinfo",
                                     "setdifficulty gd_hard 4 copy",
                                     "setamount amtStartLives six",
                                     "setamount amtMaxLives blue",
                                     "setamount amtStartBolts z",
                                     "end",
                                 }));
    ASSERT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.game.Difficulties[gd_hard].Name, "Two  spaces");
    EXPECT_EQ(r.game.Difficulties[gd_hard].Picture, 4);
    EXPECT_EQ(r.game.Amounts[amtStartLives], 6);
    EXPECT_EQ(r.game.Amounts[amtMaxLives], 6);
    EXPECT_EQ(r.game.Amounts[amtStartBolts], 12);
    // The script's names follow the built-in ones in the order they were defined: three vars, then
    // six enum names, nine in all. So red is at offset 3 and x at offset 6.
    const std::size_t builtIn = BuiltInNames().size();
    ASSERT_EQ(r.game.Variables.size(), builtIn + 9);
    EXPECT_EQ(r.game.Variables[builtIn + 3].Name, "red");
    EXPECT_EQ(r.game.Variables[builtIn + 3].Value, "0");
    EXPECT_EQ(r.game.Variables[builtIn + 4].Value, "5");
    EXPECT_EQ(r.game.Variables[builtIn + 5].Value, "6");
    EXPECT_EQ(r.game.Variables[builtIn + 6].Value, "10");
}

// In "green = 5" the space ends the name before the equals sign is read. In "b=7" the name b is
// still open at that point, so the value goes to a, and b then counts on to 8.
TEST(Reader, EnumEqualsWithoutSpaceAssignsToTheNameBefore) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo() + Script({"enum", "a b=7", "end"}));
    ASSERT_TRUE(r.ok) << r.Error();
    const std::size_t builtIn = BuiltInNames().size();
    EXPECT_EQ(r.game.Variables[builtIn].Value, "7");     // a
    EXPECT_EQ(r.game.Variables[builtIn + 1].Value, "8"); // b, completed at the end of the line
}

// One failing script per row: the first error's text and its line number
// (1-based; 0 for an error reported without a line).
struct ErrorCase {
    // This text also becomes the test's name, so two rows must not differ in punctuation alone.
    const char* what;
    std::vector<std::string> lines;
    std::string message;
    // Counted within the row's own lines, without the prelude that the test puts in front.
    int line;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// Test names may hold only letters, digits and underscores, so "below range" becomes
// "below_range". The cast is needed because isalnum is undefined for negative char values.
std::string CaseName(const ::testing::TestParamInfo<ErrorCase>& param) {
    std::string name;
    for (const char c : std::string(param.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each row runs behind a valid prelude, so that the missing pictures of a bare script can't hide
// the error under test.
TEST_P(ReaderErrors, ReportsTheFirstErrorAndStops) {
    const ErrorCase& c = GetParam();
    ParseOutcome r;
    Parse(r, MinimalGameInfo() + Script(c.lines));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Error(), c.message);
    EXPECT_EQ(r.ErrorLine() + 1, c.line == 0 ? 0 : c.line + 5); // the prelude has five lines
    EXPECT_EQ(r.box.lastTitle, "Script Error!");
}

INSTANTIATE_TEST_SUITE_P(
    Lexical, ReaderErrors,
    ::testing::Values(
        ErrorCase{"comment after a command", {"gameinfo", "setsound 3 12 ; note", "end"}, "Expecting a number", 2},
        ErrorCase{"unknown top-level word", {"end"}, "Unknown command", 1},
        ErrorCase{"LF-only script is one line", {"gameinfo\nsetsound 3 12\nend"}, "Unknown command", 1},
        ErrorCase{"unknown block command", {"walls", "addwal 5 8", "end"}, "Unknown command", 2},
        ErrorCase{"open quote", {"var t \"abc"}, "Open quoted text: \"abc", 1},
        ErrorCase{"lone quote", {"var t \""}, "Open quoted text: \"", 1},
        ErrorCase{"colour through a name", {"var c @28", "gameinfo", "setcolor ct_border c", "end"}, "Expecting a color", 3},
        ErrorCase{"colour with three digits", {"gameinfo", "setcolor 0 @123", "end"}, "Expecting a color", 2},
        ErrorCase{"missing colour", {"gameinfo", "setcolor 0", "end"}, "Expecting a color", 2},
        ErrorCase{"not numeric", {"gameinfo", "setamount 0 12x", "end"}, "Expecting a number", 2},
        ErrorCase{"bad hex", {"gameinfo", "setamount 0 &HZZ", "end"}, "Expecting a number", 2},
        ErrorCase{"below range", {"gameinfo", "setamount -1 5", "end"}, "Number too small.", 2},
        ErrorCase{"beyond 32 bits", {"gameinfo", "gametype 99999999999", "end"}, "Number too large.", 2},
        ErrorCase{"var name with a digit", {"var 1st 5"}, "Variable must start with a letter!", 1},
        ErrorCase{"built-in redefined", {"var East 5"}, "Variable has already been defined!", 1},
        ErrorCase{"var redefined in other case", {"var a 1", "var A 2"}, "Variable has already been defined!", 2},
        ErrorCase{"var without a value", {"var x"}, "No value was given for the variable.", 1},
        ErrorCase{"enum space before comma", {"enum", "a , b", "end"}, "Missing an enum value.", 2},
        ErrorCase{"enum leading comma", {"enum", ",a", "end"}, "Missing an enum value.", 2},
        ErrorCase{"enum bad value", {"enum", "a = 5x", "end"}, "Invalid character", 2},
        ErrorCase{"enum no value", {"enum", "a =", "end"}, "You must assign a numeric value for enums.", 2},
        ErrorCase{"enum no value before comma", {"enum", "a = , b", "end"}, "You must assign a numeric value for enums.", 2},
        ErrorCase{"enum equals with no name", {"enum", "= 5", "end"}, "Missing an enum value.", 2},
        ErrorCase{"enum start too big", {"enum 100000", "end"}, "Number too large.", 1},
        ErrorCase{"enum name taken", {"enum", "north", "end"}, "Variable has already been defined!", 2}),
    CaseName);

// There is no prelude here, so the number is the script's own line. The box shows the line after
// the clean-up, with its tab and extra spaces gone. A count of 1 means that the missing pictures
// are not reported as well.
TEST(Reader, ErrorBoxShowsLineNumberAndText) {
    ParseOutcome r;
    Parse(r, Script({"", "gameinfo", "  setamount\t0   999", "end"}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.box.count, 1);
    EXPECT_EQ(r.box.lastText, "Error at line #3\r\nText: setamount 0 999\r\n\r\nError: Number too large.");
}

TEST(Reader, ExitStopsReadingButStillValidates) {
    ParseOutcome r;
    Parse(r, MinimalGameInfo() + Script({"exit", "this line is never read"}));
    EXPECT_TRUE(r.ok) << r.Error();
    EXPECT_EQ(r.box.lastTitle, "Aborting Script");
    EXPECT_EQ(r.box.lastText, "Exit command reached at line 6.\r\n\r\nAborting script.");

    // A script that exits at once has defined no pictures, and the closing checks still run and
    // refuse it.
    ParseOutcome bare;
    Parse(bare, Script({"exit"}));
    EXPECT_FALSE(bare.ok);
    EXPECT_EQ(bare.Error(), "Not all required picture types are defined: pt_colon");
}

// A file that is missing and one that is empty behave alike: the parse returns false, no box
// appears, and the definition is still left in a usable default form.
TEST(Reader, MissingOrEmptyFileFailsSilently) {
    TempDir dir;
    WriteFile(dir / "empty.zpk", "");
    for (const std::string& path : {dir / "missing.zpk", dir / "empty.zpk"}) {
        ParseOutcome r;
        PlatformServices services = Services();
        services.messages = &r.box;
        // The guard must be a named variable: a temporary would end at the semicolon and the parse
        // would not see the recording box.
        const ScopedServices scope(services);
        EXPECT_FALSE(ParseZPK(path, VgaLimits(), r.game, &r.messages));
        EXPECT_EQ(r.box.count, 0);
        // Checked first because back() on an empty vector is undefined. Even a failed load leaves
        // one entry, whose MapCode of -1 names no object.
        ASSERT_FALSE(r.game.ObjectDefs.empty());
        EXPECT_EQ(r.game.ObjectDefs.back().MapCode, -1);
    }
}

// Leaves out the messages argument, so the parse must also work without a list to fill. The value
// 10 comes from the prelude.
TEST(Reader, ReadsAScriptFile) {
    TempDir dir;
    WriteFile(dir / "game.zpk", MinimalGameInfo());
    GameDefinition game;
    EXPECT_TRUE(ParseZPK(dir / "game.zpk", VgaLimits(), game));
    EXPECT_EQ(game.PictureRoles[pt_statusbar], 10);
}

// Parses twice into the same GameDefinition, because leftovers from the first parse would only
// show in a reused object.
TEST(Reader, EveryParseStartsFromTheDefaults) {
    GameDefinition game;
    RecordingMessageBox box;
    PlatformServices services = Services();
    services.messages = &box;
    const ScopedServices scope(services);
    ASSERT_TRUE(ParseZPKText(MinimalGameInfo() + Script({"var x 1", "gameinfo", "setamount 0 7", "end", "walls",
                                                         "addwall 5 8", "end"}),
                             VgaLimits(), game));
    // A walls block replaces the default walls instead of adding to them: one wall is left of the
    // 63 that the second parse brings back.
    EXPECT_EQ(game.WallDefs.size(), 1u);
    // A second Load of the same script must not see the first one's names.
    ASSERT_TRUE(ParseZPKText(MinimalGameInfo() + Script({"var x 2"}), VgaLimits(), game));
    EXPECT_EQ(game.Amounts[amtStartHealth], 100);
    EXPECT_EQ(game.WallDefs.size(), 63u);
    EXPECT_EQ(game.Classes.size(), 3u);
    EXPECT_EQ(game.ObjectDefs.size(), 1u);
}

// Runs a minimal script against both kinds of limits and compares what the scripts leave unset.
// Nothing in the two scripts chooses colours or fonts, so the differences come from the limits
// alone.
TEST(Reader, DefaultsDependOnTheKindOfDataSet) {
    ParseOutcome vga;
    Parse(vga, MinimalGameInfo());
    ASSERT_TRUE(vga.ok);
    EXPECT_EQ(vga.game.ColorRoles[ct_menucaption], 35);
    EXPECT_EQ(vga.game.ColorRoles[ct_intermission], 127);
    EXPECT_EQ(vga.game.ColorRoles[ct_backhighscore], 0);
    EXPECT_EQ(vga.game.FontRoles, (std::array<int, 3>{2, 1, 1}));
    EXPECT_EQ(vga.game.Difficulties[gd_baby].Name, "Can I play, Daddy?");
    EXPECT_EQ(vga.game.Difficulties[gd_hard].Name, "I am Death incarnate!");
    EXPECT_EQ(vga.game.Amounts[amtExtraPoints], 40000);
    // A picture role that no command sets keeps -1, so code that uses a role as a chunk number has
    // to allow for it.
    EXPECT_EQ(vga.game.PictureRoles[pt_title], -1);
    EXPECT_EQ(vga.game.Classes.size(), 3u);

    ParseOutcome ega;
    // The EGA run needs its own script, as its picture numbers have to fit the EGA limits.
    Parse(ega, Script({"gameinfo", "nointermission", "setpicture pt_statusbar 10", "setpicture pt_tile8 65", "end"}),
          EgaLimits());
    ASSERT_TRUE(ega.ok) << ega.Error();
    EXPECT_EQ(ega.game.ColorRoles[ct_menucaption], 12);
    EXPECT_EQ(ega.game.ColorRoles[ct_intermission], 15);
    // The same pattern as for VGA, two chunks higher: the first role takes the later font and the
    // other two the earlier one.
    EXPECT_EQ(ega.game.FontRoles, (std::array<int, 3>{4, 3, 3}));
    EXPECT_TRUE(ega.game.DoorDefs.empty()); // no default doors without a page file
}

} // namespace
} // namespace velmora::test
