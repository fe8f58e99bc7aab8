// The ZPK script reader: turns a game-definition script into the
// GameDefinition (script/GameDefinition.h).
//
// A parse always starts from the defaults, reads the file line by line,
// hands each top-level block to its parser, and ends with the validation
// that adds default walls and doors. The first error ends the parse: it is
// shown in a "Script Error!" box (Services().messages) with the line number
// and text, and the parse returns false. Three warnings are shown the same
// way and let reading go on.
#pragma once

#include "script/GameDefinition.h"

#include <string>
#include <vector>

namespace velmora {

// The counts of the loaded data files that the number checks use. The
// program fills it from the data readers (LoadScriptDataLimits,
// script/ScriptDataLimits.h); tests fill it by hand.
struct ScriptDataLimits {
    bool egaDataSet = false;
    int mapCount = 0;            // maps in the map file
    int wallPageCount = 0;       // page file: chunks below the first sprite page
    int spritePageCount = 0;     // page file: sprite chunks
    int firstSpritePage = 0;     // page file: page number of the first sprite
    int digitisedSoundCount = 0; // page file (and extra sound file)
    int soundCount = 0;          // audio file: sound effects (NumSounds)
    int songCount = 0;           // audio file: songs (MusicCount)
    int lastChunkIndex = 0;      // graphics header: offsets - 1; real chunks are 0..lastChunkIndex-1
    int firstPictureChunk = 0;
    int pictureCount = 0;
    int maskedPictureCount = 0;  // EGA data sets only
    int firstFontChunk = 1;      // 1 on VGA data sets, 3 on EGA data sets
    int fontCount = 0;
    // A data file whose header contradicts the others (cut short or damaged)
    // and what is wrong with it; empty when none. A number the script has
    // out of range is then blamed on that file, not on the script's line.
    std::string dataDamage;
};

// What the reader reported, in order. Errors and warnings are also shown as
// boxes; the note is the box of the `exit` command.
struct ScriptMessage {
    enum class Kind { Error, Warning, Note };
    Kind kind = Kind::Error;
    int lineIndex = -1;      // 0-based; -1 when no line applies
    std::string lineText;    // the preprocessed line, empty without a line
    std::string text;        // the message, verbatim
};

// Reads the script at `path` into `game`. True when it was read to its end
// (or to `exit`) and the validation passed. A missing or empty file gives
// false with no box. `messages`, when given, receives every report.
bool ParseZPK(const std::string& path, const ScriptDataLimits& limits, GameDefinition& game,
              std::vector<ScriptMessage>* messages = nullptr);

// The same for a script already in memory (the file's bytes).
bool ParseZPKText(const std::string& bytes, const ScriptDataLimits& limits, GameDefinition& game,
                  std::vector<ScriptMessage>* messages = nullptr);

// Splits the file's bytes at CR LF pairs and preprocesses each line: tabs
// become spaces, the line is trimmed, a line starting with ";" becomes empty,
// and runs of spaces before the first double quote collapse to one.
std::vector<std::string> PreprocessScript(const std::string& bytes);

// Splits at single spaces into exactly n parts, the last keeping the rest of
// the line; n = -1 splits at every space.
std::vector<std::string> SplitArgs(const std::string& line, int n);

// The box text of an error report, as the user sees it.
std::string ScriptErrorText(const ScriptMessage& message);

} // namespace velmora
