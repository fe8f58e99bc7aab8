/*
 * Turns input text into a run-length list of frames and back again. ParseInputScript cuts the text
 * into lines and words and hands each line that has words to Parser, which wants the version line
 * first, then the settings, then the input, and fills the InputScript it was given. The helpers
 * report a bad line by throwing LineError; ParseInputScript catches it, adds file name and line
 * number, and stops at that first error. Motion from mouse lines waits in the parser for a later
 * pass, so Finish has to follow the last line. InputScriptText writes settings and runs in the
 * grammar the parser reads, and both directions use the same key table.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmora {

namespace {

// A code must lie in 1..255: InputKeyName uses it as an index into 256 names, and InputKeyCode
// returns 0 for an unknown name.
struct KeyNameEntry {
    int code;
    const char* name;
};

// The DirectInput key names (DIK_ without the prefix) of every scan code the
// keyboard translates.
constexpr KeyNameEntry KeyNameTable[] = {
    {1, "Escape"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "Minus"},
    {13, "Equals"},
    {14, "Back"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "LBracket"},
    {27, "RBracket"},
    {28, "Return"},
    {29, "LControl"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, "Semicolon"},
    {40, "Apostrophe"},
    {41, "Grave"},
    {42, "LShift"},
    {43, "Backslash"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, "Comma"},
    {52, "Period"},
    {53, "Slash"},
    {54, "RShift"},
    {55, "Multiply"},
    {56, "LMenu"},
    {57, "Space"},
    {58, "Capital"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "NumLock"},
    {70, "Scroll"},
    {71, "Numpad7"},
    {72, "Numpad8"},
    {73, "Numpad9"},
    {74, "Subtract"},
    {75, "Numpad4"},
    {76, "Numpad5"},
    {77, "Numpad6"},
    {78, "Add"},
    {79, "Numpad1"},
    {80, "Numpad2"},
    {81, "Numpad3"},
    {82, "Numpad0"},
    {83, "Decimal"},
    {86, "OEM_102"},
    {87, "F11"},
    {88, "F12"},
    {100, "F13"},
    {101, "F14"},
    {102, "F15"},
    {141, "NumpadEquals"},
    {156, "NumpadEnter"},
    {157, "RControl"},
    {181, "Divide"},
    {183, "SysRq"},
    {184, "RMenu"},
    {197, "Pause"},
    {199, "Home"},
    {200, "Up"},
    {201, "Prior"},
    {203, "Left"},
    {205, "Right"},
    {207, "End"},
    {208, "Down"},
    {209, "Next"},
    {210, "Insert"},
    {211, "Delete"},
    {219, "LWin"},
    {220, "RWin"},
    {221, "Apps"},
};

// One day, 86400000 ms, which fits an int. It limits a single hold, wait or button line, not the
// whole script.
constexpr int MaxDurationMs = 24 * 3600 * 1000;
constexpr int MaxMouseCounts = 32767;
// Limits the count on one frame line; equal lines after it still add up in the run's 64-bit count.
constexpr std::int64_t MaxRepeat = 1000000000;

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    // Without a '#', find returns npos and substr keeps the whole line. A '#' opens a comment even
    // inside a word, and a line that is only a comment gives no words.
    std::istringstream in(line.substr(0, line.find('#')));
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Thrown inside the parser with the message of one line.
struct LineError {
    // Holds the bare message; the place in the file is added where it is caught.
    std::string message;
};

// Reads a whole decimal number within low..high, both included; what names the value in the
// message. The word must not be empty, which holds for words split at blanks.
std::int64_t Number(const std::string& word, std::int64_t low, std::int64_t high,
                    const char* what) {
    std::size_t i = word[0] == '-' ? 1 : 0;
    // Refuses a lone "-", a leading "+" and trailing letters. The limit of 12 characters keeps
    // std::stoll from overflowing, so a huge number ends as a LineError and not as a standard
    // exception that nobody here catches.
    if (i == word.size() || word.size() > 12 ||
        !std::all_of(word.begin() + static_cast<std::ptrdiff_t>(i), word.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        throw LineError{std::string(what) + " must be a number, not '" + word + "'"};
    const std::int64_t value = std::stoll(word);
    if (value < low || value > high)
        throw LineError{std::string(what) + " " + word + " is out of range (" +
                        std::to_string(low) + ".." + std::to_string(high) + ")"};
    return value;
}

int Key(const std::string& word) {
    const int code = InputKeyCode(word);
    if (code == 0)
        throw LineError{"unknown key '" + word + "'"};
    return code;
}

// Takes words from..to-1; an empty range gives no keys.
std::vector<int> Keys(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::vector<int> keys;
    for (std::size_t i = from; i < to; ++i)
        keys.push_back(Key(words[i]));
    // Frames compare their key lists element by element, so order and repeats must not matter: "Up
    // LControl" and "LControl Up Up" both become 29, 200 and can merge into one run.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Names may hold blanks: the words from..to-1 again, one blank apart.
std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// The count includes the leading word itself, so "mouse 30 -4" counts as 3.
void WantCount(const std::vector<std::string>& words, std::size_t count, const char* form) {
    if (words.size() != count)
        throw LineError{std::string("'") + words[0] + "' wants: " + form};
}

// Holds what one line must pass on to later ones: how far the file has got, the focus, and motion
// not yet given to a pass. One Parser therefore serves one script, and lines must come in file
// order.
class Parser {
  public:
    explicit Parser(InputScript& script) : script_(script) {}

    // Handles one line, which must have at least one word. An error leaves by LineError, with the
    // frames of earlier lines already in the script.
    void Line(const std::vector<std::string>& words) {
        const std::string& word = words[0];
        if (!headerSeen_) {
            if (word != "velmora-input")
                throw LineError{"missing header: the first line must be 'velmora-input " +
                                std::to_string(InputFormatVersion) + "'"};
            WantCount(words, 2, "velmora-input VERSION");
            if (words[1] != std::to_string(InputFormatVersion))
                throw LineError{"unsupported version " + words[1] + " (this program reads " +
                                std::to_string(InputFormatVersion) + ")"};
            headerSeen_ = true;
            return;
        }
        // Settings return here without setting inputSeen_, so they may follow one another in any
        // order.
        if (HeaderLine(words))
            return;
        if (word == "hold") {
            if (words.size() < 3)
                throw LineError{"'hold' wants: hold MS KEY..."};
            Passes(Number(words[1], 1, MaxDurationMs, "the time"),
                   Frame(Keys(words, 2, words.size())));
        } else if (word == "tap") {
            if (words.size() < 2)
                throw LineError{"'tap' wants: tap KEY..."};
            // The empty pass after the press is what separates two taps: "tap A" twice gives down,
            // up, down, up, where two equal passes would merge into one long press.
            Add(Frame(Keys(words, 1, words.size())), 1);
            Add(Frame({}), 1);
        } else if (word == "wait") {
            WantCount(words, 2, "wait MS");
            Passes(Number(words[1], 1, MaxDurationMs, "the time"), Frame({}));
        } else if (word == "mouse") {
            WantCount(words, 3, "mouse DX DY");
            // Several mouse lines add up before a pass takes them: "mouse 30 -4" and "mouse 5 4"
            // leave 35 and 0.
            pendingX_ += static_cast<int>(Number(words[1], -MaxMouseCounts, MaxMouseCounts, "DX"));
            pendingY_ += static_cast<int>(Number(words[2], -MaxMouseCounts, MaxMouseCounts, "DY"));
            pendingMouse_ = true;
            // Checked after every line, so the sums stay small enough never to overflow an int.
            if (std::abs(pendingX_) > MaxMouseCounts || std::abs(pendingY_) > MaxMouseCounts)
                throw LineError{"the mouse lines before one pass add up to more than " +
                                std::to_string(MaxMouseCounts) + " counts"};
        } else if (word == "button") {
            WantCount(words, 3, "button N MS");
            InputFrame frame = Frame({});
            // Button numbers become bits: button 0 is 1, button 1 is 2, button 2 is 4.
            frame.buttons = 1 << Number(words[1], 0, 2, "the button");
            Passes(Number(words[2], 1, MaxDurationMs, "the time"), frame);
        } else if (word == "frame") {
            RecordedFrame(words);
        } else if (word == "unfocus" || word == "focus") {
            WantCount(words, 1, word == "focus" ? "focus" : "unfocus");
            // Adds no pass of its own; Frame copies the flag into the passes built after it.
            unfocused_ = word == "unfocus";
        } else {
            throw LineError{"unknown word '" + word + "'"};
        }
        // From the first input line on, HeaderLine refuses settings. This keeps passMs from
        // changing after durations have been converted with it.
        inputSeen_ = true;
    }

    // Motion after the last input line would otherwise be lost; it gets one pass with no keys.
    // Call it once, after all lines.
    void Finish() {
        if (pendingMouse_)
            Add(Frame({}), 1);
    }

    bool HeaderSeen() const { return headerSeen_; }

  private:
    // Returns false, with nothing changed, for a word that is not a setting, so that Line goes on
    // to try it as input. A setting given twice keeps the later value.
    bool HeaderLine(const std::vector<std::string>& words) {
        static const std::array<const char*, 6> names = {"pass",   "game", "data",
                                                         "script", "warp", "version"};
        const std::string& word = words[0];
        if (std::find(names.begin(), names.end(), word) == names.end())
            return false;
        if (inputSeen_)
            throw LineError{"'" + word + "' must come before the input"};
        if (word == "pass") {
            WantCount(words, 2, "pass MS");
            // The lower bound of 1 matters because Passes divides by this value.
            script_.passMs = static_cast<int>(Number(words[1], 1, MaxPassMs, "the pass length"));
        } else if (word == "game") {
            if (words.size() < 2)
                throw LineError{"'game' wants: game FOLDER"};
            script_.game = Join(words, 1, words.size());
        } else if (word == "data") {
            WantCount(words, 2, "data EXTENSION");
            script_.dataExtension = words[1];
        } else if (word == "script") {
            if (words.size() < 3)
                throw LineError{"'script' wants: script FILE SHA256"};
            // The last word is the hash and all words between are the file name, so a name with
            // blanks needs no quotes. Lower case gives the hash one spelling, whichever the file
            // used.
            const std::string sha = Lower(words.back());
            if (sha.size() != 64 || sha.find_first_not_of("0123456789abcdef") != std::string::npos)
                throw LineError{"'" + words.back() + "' is not a SHA-256 (64 hexadecimal digits)"};
            script_.script = Join(words, 1, words.size() - 1);
            script_.scriptSha256 = sha;
        } else if (word == "warp") {
            WantCount(words, 4, "warp EPISODE MAP SKILL");
            // Starting at 1 leaves 0 free to mean that no warp was given, which InputScriptText
            // relies on.
            script_.warpEpisode = static_cast<int>(Number(words[1], 1, 999, "the episode"));
            script_.warpMap = static_cast<int>(Number(words[2], 1, 999, "the map"));
            script_.skill = static_cast<int>(Number(words[3], 1, 4, "the skill"));
        } else {
            // Only "version" is left for this branch. A word added to names needs its own branch
            // above, or its text would be stored as the version.
            if (words.size() < 2)
                throw LineError{"'version' wants: version TEXT"};
            script_.version = Join(words, 1, words.size());
        }
        return true;
    }

    // frame MS [KEY...] [mouse DX DY] [buttons N...] [unfocused] [x COUNT]
    void RecordedFrame(std::vector<std::string> words) {
        // The words come by value because the repeat is cut off their end. The index i only moves
        // forward through the parts, so each part may be absent but none may come out of order.
        if (words.size() < 2)
            throw LineError{"'frame' wants: frame MS [KEY...] [mouse DX DY] [buttons N...] "
                            "[unfocused] [x COUNT]"};
        std::int64_t count = 1;
        // The repeat is a lower-case x; the key X is written upper-case.
        if (words.size() >= 4 && words[words.size() - 2] == "x") {
            count = Number(words.back(), 1, MaxRepeat, "the repeat count");
            // The parts below then see a line without its repeat: "frame 17 Up x 35" becomes
            // "frame 17 Up" with count 35.
            words.resize(words.size() - 2);
        }
        // Built from the defaults and not by Frame, because a recorded pass states its own length
        // and focus.
        InputFrame frame;
        // A length of 0 is accepted here, unlike for pass, since nothing divides by it.
        frame.ms = static_cast<int>(Number(words[1], 0, MaxPassMs, "the pass length"));
        std::size_t i = 2;
        for (; i < words.size() && words[i] != "mouse" && words[i] != "buttons" &&
               words[i] != "unfocused";
             ++i)
            frame.keys.push_back(Key(words[i]));
        std::sort(frame.keys.begin(), frame.keys.end());
        frame.keys.erase(std::unique(frame.keys.begin(), frame.keys.end()), frame.keys.end());
        if (i < words.size() && words[i] == "mouse") {
            // Both numbers must be there: "frame 17 mouse 3" has 4 words and i is 2, so 2 + 2
            // reaches the end and the line is refused.
            if (i + 2 >= words.size())
                throw LineError{"'mouse' in a frame wants: mouse DX DY"};
            frame.mouseX =
                static_cast<int>(Number(words[i + 1], -MaxMouseCounts, MaxMouseCounts, "DX"));
            frame.mouseY =
                static_cast<int>(Number(words[i + 2], -MaxMouseCounts, MaxMouseCounts, "DY"));
            i += 3;
        }
        if (i < words.size() && words[i] == "buttons") {
            if (++i == words.size())
                throw LineError{"'buttons' wants one or more button numbers (0..2)"};
            // "buttons 0 2" gives 1 | 4 = 5; naming a button twice changes nothing.
            for (; i < words.size() && words[i] != "unfocused"; ++i)
                frame.buttons |= 1 << Number(words[i], 0, 2, "the button");
        }
        if (i < words.size() && words[i] == "unfocused") {
            frame.unfocused = true;
            ++i;
        }
        // Whatever the parts above did not consume is an unknown word or a part out of order, such
        // as a key after the mouse numbers.
        if (i < words.size())
            throw LineError{"unexpected '" + words[i] +
                            "' in a frame (keys come first, then "
                            "mouse, then buttons, then unfocused)"};
        script_.Add(frame, count);
    }

    // A pass of the script's length with the given keys and the focus as the last focus or unfocus
    // line left it.
    InputFrame Frame(std::vector<int> keys) const {
        InputFrame frame;
        frame.ms = script_.passMs;
        frame.keys = std::move(keys);
        frame.unfocused = unfocused_;
        return frame;
    }

    // A duration in whole passes, rounded up.
    void Passes(std::int64_t ms, const InputFrame& frame) {
        // With 14 ms passes, 1000 ms gives 1013 / 14 = 72 passes, or 1008 ms. Callers pass at
        // least 1 ms, so the result is never 0.
        Add(frame, (ms + script_.passMs - 1) / script_.passMs);
    }

    // The motion of a mouse line goes to the next pass.
    void Add(InputFrame frame, std::int64_t count) {
        if (pendingMouse_) {
            // Motion is relative, so only the first pass may carry it; repeating it would multiply
            // the movement. After "mouse 30 -4", a hold of 72 passes becomes one pass with the
            // motion and a run of 71 without.
            frame.mouseX = pendingX_;
            frame.mouseY = pendingY_;
            script_.Add(frame, 1);
            frame.mouseX = frame.mouseY = 0;
            pendingMouse_ = false;
            pendingX_ = pendingY_ = 0;
            if (--count == 0)
                return;
        }
        script_.Add(frame, count);
    }

    // The caller owns the script, which must outlive the parser.
    InputScript& script_;
    bool headerSeen_ = false;
    bool inputSeen_ = false;
    // Kept apart from the sums because lines that cancel out to 0 and 0 still claim a pass.
    bool pendingMouse_ = false;
    bool unfocused_ = false;
    int pendingX_ = 0;
    int pendingY_ = 0;
};

// Writes the parts in the order RecordedFrame expects, and leaves out those at their default,
// which reading fills in again. A change to the grammar has to be made in both places.
std::string FrameLine(const FrameRun& run) {
    const InputFrame& f = run.frame;
    std::string line = "frame " + std::to_string(f.ms);
    for (const int code : f.keys) {
        const std::string& name = InputKeyName(code);
        // No key is called "?", so reading such a line back reports an unknown key and the lost
        // name does not go unnoticed.
        line += " " + (name.empty() ? std::string("?") : name);
    }
    if (f.mouseX != 0 || f.mouseY != 0)
        line += " mouse " + std::to_string(f.mouseX) + " " + std::to_string(f.mouseY);
    if (f.buttons != 0) {
        line += " buttons";
        for (int b = 0; b < 3; ++b)
            if ((f.buttons & (1 << b)) != 0)
                line += " " + std::to_string(b);
    }
    if (f.unfocused)
        line += " unfocused";
    if (run.count > 1)
        line += " x " + std::to_string(run.count);
    return line;
}

} // namespace

// Counts passes, not runs: runs of 1 and 71 give 72.
std::int64_t InputScript::PassCount() const {
    std::int64_t passes = 0;
    for (const FrameRun& run : runs)
        passes += run.count;
    return passes;
}

void InputScript::Add(const InputFrame& frame, std::int64_t count) {
    if (count <= 0)
        return;
    // Only the last run is compared, and every field must match, so the order of passes is kept:
    // A, B, A stays three runs.
    if (!runs.empty() && runs.back().frame == frame)
        runs.back().count += count;
    else
        runs.push_back({frame, count});
}

// Check error before using the script: after a bad line it still holds what the lines before it
// gave.
InputScriptResult ParseInputScript(const std::string& text, const std::string& name) {
    InputScriptResult result;
    Parser parser(result.script);
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = Words(line);
        // Blank and comment lines are skipped after being counted, so line numbers in messages
        // match the file.
        if (words.empty())
            continue;
        try {
            parser.Line(words);
        } catch (const LineError& error) {
            result.error = name + ":" + std::to_string(lineNumber) + ": error: " + error.message;
            return result;
        }
    }
    if (!parser.HeaderSeen()) {
        result.error = name + ":" + std::to_string(std::max(lineNumber, 1)) +
                       ": error: missing header: the first line must be 'velmora-input " +
                       std::to_string(InputFormatVersion) + "'";
        return result;
    }
    parser.Finish();
    return result;
}

InputScriptResult ReadInputScriptFile(const std::string& path, const std::string& name) {
    const std::string shown = name.empty() ? path : name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        InputScriptResult result;
        result.error = shown + ": error: cannot read the file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseInputScript(text.str(), shown);
}

// Settings come before the frames because the parser refuses them afterwards. Hold, tap and the
// other shorthand lines come out as frame lines, with equal passes merged.
std::string InputScriptText(const InputScript& script) {
    std::string text = "velmora-input " + std::to_string(InputFormatVersion) + "\n";
    if (!script.game.empty())
        text += "game " + script.game + "\n";
    if (!script.dataExtension.empty())
        text += "data " + script.dataExtension + "\n";
    if (!script.script.empty())
        text += "script " + script.script + " " + script.scriptSha256 + "\n";
    if (script.warpEpisode > 0)
        text += "warp " + std::to_string(script.warpEpisode) + " " +
                std::to_string(script.warpMap) + " " + std::to_string(script.skill) + "\n";
    if (!script.version.empty())
        text += "version " + script.version + "\n";
    // Each frame line carries its own length, so this one matters only to shorthand lines added by
    // hand later.
    if (script.passMs != DefaultPassMs)
        text += "pass " + std::to_string(script.passMs) + "\n";
    for (const FrameRun& run : script.runs)
        text += FrameLine(run) + "\n";
    return text;
}

const std::string& InputKeyName(int code) {
    // Filled once, on the first call, and never changed, so the returned reference stays valid
    // while the program runs. A code in range but without a name gives an empty string, just as
    // one out of range does.
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> table{};
        for (const KeyNameEntry& entry : KeyNameTable)
            table[static_cast<std::size_t>(entry.code)] = entry.name;
        return table;
    }();
    static const std::string none;
    return code >= 0 && code < 256 ? names[static_cast<std::size_t>(code)] : none;
}

// Both sides are lowered for the comparison, so "lcontrol" and "LCONTROL" both give 29.
int InputKeyCode(const std::string& name) {
    const std::string wanted = Lower(name);
    for (const KeyNameEntry& entry : KeyNameTable)
        if (Lower(entry.name) == wanted)
            return entry.code;
    return 0;
}

// The codes come out ascending only because the table's rows are, so a new row has to go in at its
// place.
std::vector<int> NamedInputKeys() {
    std::vector<int> codes;
    for (const KeyNameEntry& entry : KeyNameTable)
        codes.push_back(entry.code);
    return codes;
}

} // namespace velmora
