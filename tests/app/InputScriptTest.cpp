/*
 * Checks the text form of input scripts in both directions: ParseInputScript turns lines into runs
 * of equal frames, and InputScriptText writes such runs as lines again. Passes() unrolls the runs
 * into one frame per pass, so the tests compare the input itself and not how it was grouped.
 * Refused lines are compared by their whole message, with file name and line number. The last test
 * ties the key names to the scan codes that the keyboard module reports.
 */
#include "app/InputScript.h"

#include "platform/modKeyBoard.h"
#include "tests/support/TestSupport.h"

namespace velmora {

// Readable failures.
void PrintTo(const InputFrame& f, std::ostream* out) {
    *out << "{" << f.ms << " ms, keys";
    // Keys are printed as scan codes, the same numbers the expected frames use.
    for (const int code : f.keys)
        *out << " " << code;
    *out << ", mouse " << f.mouseX << " " << f.mouseY << ", buttons " << f.buttons
         << (f.unfocused ? ", unfocused" : "") << "}";
}

namespace {

// The passes of a script one by one.
std::vector<InputFrame> Passes(const InputScript& script) {
    // The list grows with the repeat counts, which the parser accepts up to 1000000000, so this
    // suits small scripts only.
    std::vector<InputFrame> frames;
    for (const FrameRun& run : script.runs)
        for (std::int64_t i = 0; i < run.count; ++i)
            frames.push_back(run.frame);
    return frames;
}

// To equal a parsed frame, the keys must be in rising scan code order, whatever order the line
// had: 'up X' is {45, 200}. buttons is a bit mask with one bit per button number, so button 1 is
// 2, and buttons 0 and 2 are 1 + 4 = 5.
InputFrame Frame(int ms, std::vector<int> keys, int mouseX = 0, int mouseY = 0, int buttons = 0) {
    return InputFrame{ms, std::move(keys), mouseX, mouseY, buttons};
}

TEST(InputScriptTest, EveryLineFormBecomesPasses) {
    // Mixes both line endings on purpose, and writes key names in either case. In a frame line the
    // case of x does matter: a small x before a number is the repeat count, a capital X is the
    // key.
    const InputScriptResult r = ParseInputScript("velmora-input 1\r\n"
                                                 "# a comment\n"
                                                 "\n"
                                                 "pass 10   # per pass\n"
                                                 "hold 25 up X\n" // 3 passes, rounded up
                                                 "tap lcontrol\n" // down, then up
                                                 "mouse 30 -4\n"  // goes to the next pass
                                                 "wait 20\n"
                                                 "button 1 10\n"
                                                 "frame 17 Up mouse 3 0 buttons 0 2 x 2\n"
                                                 "frame 5 X 1\n" // the keys X and 1
                                                 "frame 6 x 2\n" // nothing held, twice
                                                 "mouse 1 1\n",  // a last pass for it
                                                 "run.txt");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.script.passMs, 10);
    // In order: hold gives three passes, as 25 ms at 10 ms each rounds up; tap gives one with the
    // key and one without; wait gives two, the first taking the mouse counts that were waiting;
    // button gives one. The frame lines keep their own lengths of 17, 5 and 6 ms, and the trailing
    // mouse line gets a pass of the set length, 10 ms.
    const std::vector<InputFrame> expected = {Frame(10, {45, 200}),
                                              Frame(10, {45, 200}),
                                              Frame(10, {45, 200}),
                                              Frame(10, {29}),
                                              Frame(10, {}),
                                              Frame(10, {}, 30, -4),
                                              Frame(10, {}),
                                              Frame(10, {}, 0, 0, 2),
                                              Frame(17, {200}, 3, 0, 5),
                                              Frame(17, {200}, 3, 0, 5),
                                              Frame(5, {2, 45}),
                                              Frame(6, {}),
                                              Frame(6, {}),
                                              Frame(10, {}, 1, 1)};
    EXPECT_EQ(Passes(r.script), expected);
    // 3 + 2 + 2 + 1 from the timed lines, 2 + 1 + 2 from the frame lines and 1 for the last mouse
    // line.
    EXPECT_EQ(r.script.PassCount(), 14);
}

TEST(InputScriptTest, BadLinesAreRefusedWithTheirPlace) {
    struct Case {
        const char* text;
        // The complete message, so a change of wording in the parser has to be made here too.
        const char* error;
    };
    const Case cases[] = {
        {"", "f.txt:1: error: missing header: the first line must be 'velmora-input 1'"},
        {"# only\nhold 10 Up\n",
         "f.txt:2: error: missing header: the first line must be 'velmora-input 1'"},
        {"velmora-input 2\n", "f.txt:1: error: unsupported version 2 (this program reads 1)"},
        {"velmora-input 1\nhold 100 Jump\n", "f.txt:2: error: unknown key 'Jump'"},
        {"velmora-input 1\n\njump 100\n", "f.txt:3: error: unknown word 'jump'"},
        {"velmora-input 1\npass 145\n",
         "f.txt:2: error: the pass length 145 is out of range (1..144)"},
        {"velmora-input 1\npass 0\n", "f.txt:2: error: the pass length 0 is out of range (1..144)"},
        {"velmora-input 1\nwait soon\n", "f.txt:2: error: the time must be a number, not 'soon'"},
        {"velmora-input 1\nbutton 3 100\n", "f.txt:2: error: the button 3 is out of range (0..2)"},
        {"velmora-input 1\nmouse 40000 0\n",
         "f.txt:2: error: DX 40000 is out of range (-32767..32767)"},
        {"velmora-input 1\nmouse 30000 0\nmouse 3000 0\n",
         "f.txt:3: error: the mouse lines before one pass add up to more than 32767 counts"},
        {"velmora-input 1\nhold 100\n", "f.txt:2: error: 'hold' wants: hold MS KEY..."},
        {"velmora-input 1\nwait 10\npass 20\n",
         "f.txt:3: error: 'pass' must come before the input"},
        {"velmora-input 1\nframe 14 mouse 1\n",
         "f.txt:2: error: 'mouse' in a frame wants: mouse DX DY"},
        {"velmora-input 1\nframe 14 buttons 0 Up\n",
         "f.txt:2: error: the button must be a number, not 'Up'"},
        {"velmora-input 1\nframe 14 x 0\n",
         "f.txt:2: error: the repeat count 0 is out of range (1..1000000000)"},
        {"velmora-input 1\nscript WL1.zpk abc\n",
         "f.txt:2: error: 'abc' is not a SHA-256 (64 hexadecimal digits)"},
        {"velmora-input 1\nwarp 1 1 5\n", "f.txt:2: error: the skill 5 is out of range (1..4)"},
        {"velmora-input 1\nunfocus now\n", "f.txt:2: error: 'unfocus' wants: unfocus"},
        {"velmora-input 1\nframe 14 unfocused Up\n",
         "f.txt:2: error: unexpected 'Up' in a frame (keys come first, then mouse, then "
         "buttons, then unfocused)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInputScript(c.text, "f.txt").error, c.error) << c.text;
}

// The window's focus goes with unfocus and comes back with focus; the
// passes between are marked, in hand-written lines and recorded frames, and
// the mark is written back.
TEST(InputScriptTest, FocusLinesMarkThePassesBetweenThem) {
    // There is no pass line, so the default of 14 ms applies: wait 14 is one pass and wait 28 is
    // two.
    const InputScriptResult r = ParseInputScript("velmora-input 1\n"
                                                 "wait 14\n"
                                                 "unfocus\n"
                                                 "wait 28\n"
                                                 "frame 9 Up unfocused\n"
                                                 "focus\n"
                                                 "tap Return\n"
                                                 "frame 14 buttons 1 unfocused x 2\n",
                                                 "run.txt");
    ASSERT_EQ(r.error, "");
    // Frame() has no parameter for the focus mark, so these frames get it afterwards.
    InputFrame away = Frame(14, {});
    away.unfocused = true;
    InputFrame recordedAway = Frame(9, {200});
    recordedAway.unfocused = true;
    InputFrame buttonAway = Frame(14, {}, 0, 0, 2);
    buttonAway.unfocused = true;
    // The last two passes come after the focus line and are marked by the word in their own frame
    // line alone; the tap before them shows that focus ended the earlier mark.
    const std::vector<InputFrame> expected = {Frame(14, {}),  away,          away,
                                              recordedAway,   Frame(14, {28}), Frame(14, {}),
                                              buttonAway,     buttonAway};
    EXPECT_EQ(Passes(r.script), expected);
    const std::string text = InputScriptText(r.script);
    // The first two lines differ only in the mark, which is enough to keep them from being merged
    // into one run. Passes away from the window are written with the word in each frame line.
    EXPECT_NE(text.find("frame 14\nframe 14 unfocused x 2\nframe 9 Up unfocused\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("frame 14 buttons 1 unfocused x 2\n"), std::string::npos) << text;
    EXPECT_EQ(Passes(ParseInputScript(text, "back.txt").script), expected);
}

TEST(InputScriptTest, WrittenTextReadsBackTheSameRun) {
    InputScript script;
    script.game = "Wolf 3D";
    script.dataExtension = "WL1";
    script.script = "WL1.zpk";
    // Has to be 64 hexadecimal digits, or the parser would refuse the written text.
    script.scriptSha256 = std::string(64, 'a');
    script.warpEpisode = 1;
    script.warpMap = 2;
    script.skill = 3;
    script.version = "0.1.0";
    script.Add(Frame(14, {45, 200}), 35);
    script.Add(Frame(14, {45, 200}), 1); // merges
    // A frame line may last 0 ms, although a pass line starts at 1. The button mask 3 has bits 0
    // and 1 set and is written as 'buttons 0 1'.
    script.Add(Frame(0, {}, -3, 7, 3));
    script.Add(Frame(143, {2}));
    const std::string text = InputScriptText(script);
    // Keys are written by name in scan code order, X (45) before Up (200), and 35 + 1 equal passes
    // become a single line.
    EXPECT_NE(text.find("frame 14 X Up x 36\n"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 0 mouse -3 7 buttons 0 1\n"), std::string::npos) << text;
    const InputScriptResult back = ParseInputScript(text, "back.txt");
    // Stops here on a parse error, since the fields below would then say nothing about the writer.
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.script.game, "Wolf 3D");
    EXPECT_EQ(back.script.dataExtension, "WL1");
    EXPECT_EQ(back.script.script, "WL1.zpk");
    EXPECT_EQ(back.script.scriptSha256, script.scriptSha256);
    EXPECT_EQ(back.script.warpEpisode, 1);
    EXPECT_EQ(back.script.warpMap, 2);
    EXPECT_EQ(back.script.skill, 3);
    EXPECT_EQ(back.script.version, "0.1.0");
    EXPECT_EQ(Passes(back.script), Passes(script));
}

TEST(InputScriptTest, KeyNamesAreTheDirectInputOnesForEveryTranslatedKey) {
    struct Case {
        const char* name;
        int code;
    };
    // The extended keys have the code of their base key plus 128: Return is 28 and NUMPADENTER 28
    // + 128 = 156. The digit row starts with 1 at code 2 and ends with 0 at 11. The last two names
    // are in unusual case because the lookup ignores case.
    const Case cases[] = {
        {"Up", 200},    {"Down", 208},       {"Left", 203},    {"Right", 205}, {"Space", 57},
        {"Return", 28}, {"Escape", 1},       {"LControl", 29}, {"RShift", 54}, {"LMenu", 56},
        {"Tab", 15},    {"A", 30},           {"Z", 44},        {"1", 2},       {"0", 11},
        {"F1", 59},     {"F10", 68},         {"F11", 87},      {"F12", 88},    {"Pause", 197},
        {"rmenu", 184}, {"NUMPADENTER", 156}};
    for (const Case& c : cases)
        EXPECT_EQ(InputKeyCode(c.name), c.code) << c.name;
    // 0 means that no key has this name, so it can never be a real code.
    EXPECT_EQ(InputKeyCode("Jump"), 0);
    // Every key the keyboard reports can be written and read back.
    for (int sdl = 0; sdl < 512; ++sdl) {
        // The loop covers SDL's whole scancode range of 512; a result of 0 marks a key without
        // translation, which needs no name.
        const int code = ScanCodeFromSdl(sdl);
        if (code == 0)
            continue;
        EXPECT_FALSE(InputKeyName(code).empty()) << code;
        // Going from code to name and back also catches two codes that share one name.
        EXPECT_EQ(InputKeyCode(InputKeyName(code)), code) << code;
    }
}

} // namespace
} // namespace velmora
