// Input files: a run's input as plain text that a person can write by hand
// and that recording writes, one pass of the play loop per frame.
//
//     velmora-input 1
//     pass 14              # milliseconds per pass of hold, tap, wait, button
//     hold 1000 Up         # keys held for 1000 ms, rounded up to whole passes
//     tap LControl         # down for one pass, up on the next
//     wait 2000
//     mouse 30 -4          # relative motion, seen by the next pass
//     button 1 300         # mouse button 1 held for 300 ms
//     frame 17 Up mouse 3 0 buttons 1 x 35   # recorded passes, each of 17 ms
//     unfocus              # the window loses the focus from the next pass on
//     focus                # and has it again
//     frame 14 unfocused   # a recorded pass without the focus
//
// A pass without the focus pauses the game; the polls of the pause take the
// frames that follow, one each, until a key goes down with the focus back.
// Key names are those of the DirectInput scan codes (DIK_UP is "Up"), in any
// letter case. A recording's header names what it was made with (game
// folder, data extension, script and its SHA-256, warp, program version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

inline constexpr int InputFormatVersion = 1;
inline constexpr int DefaultPassMs = 14;
inline constexpr int MaxPassMs = 144;

// One pass: its length, the scan codes held (ascending), the mouse motion
// in device counts, the mouse buttons held (bit n: button n) and whether
// the window lacks the focus.
struct InputFrame {
    int ms = DefaultPassMs;
    std::vector<int> keys;
    int mouseX = 0;
    int mouseY = 0;
    int buttons = 0;
    bool unfocused = false;
    bool operator==(const InputFrame&) const = default;
};

// Equal frames in a row.
struct FrameRun {
    InputFrame frame;
    std::int64_t count = 1;
};

struct InputScript {
    int passMs = DefaultPassMs;
    // Header; empty or 0 when not given.
    std::string game;          // the game folder's name under Games/
    std::string dataExtension; // e.g. "WL1"
    std::string script;        // the script's file name
    std::string scriptSha256;  // lower-case hexadecimal
    int warpEpisode = 0;       // all three from 1
    int warpMap = 0;
    int skill = 0;
    std::string version;
    std::vector<FrameRun> runs;

    std::int64_t PassCount() const;
    // Appends a frame, merging it into the last run when equal.
    void Add(const InputFrame& frame, std::int64_t count = 1);
};

struct InputScriptResult {
    InputScript script;
    // "FILE:LINE: error: MESSAGE"; empty when the text is valid.
    std::string error;
};

// Reads input text; name is the file name used in error messages.
InputScriptResult ParseInputScript(const std::string& text, const std::string& name);
// Messages name the file as name, or as path when name is empty.
InputScriptResult ReadInputScriptFile(const std::string& path, const std::string& name = "");

// The text of a script: header lines, then one frame line per run.
std::string InputScriptText(const InputScript& script);

// The DirectInput name of a scan code ("Up", "LControl"), empty when none.
const std::string& InputKeyName(int code);
// The scan code of a name in any letter case; 0 when there is none.
int InputKeyCode(const std::string& name);
// Every named code, ascending (for the README table and tests).
std::vector<int> NamedInputKeys();

} // namespace velmora
