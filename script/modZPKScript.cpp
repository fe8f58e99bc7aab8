/*
 * Turns the bytes of a game script into a GameDefinition. ParseZPKText resets the game to its
 * defaults, cuts the bytes into cleaned lines and hands them to a ZPKReader, whose DispatchBlocks
 * picks a parser by the first word of a top-level line. The parsers get at their arguments through
 * SplitArgs and the Read and Resolve helpers, which swap a variable's name for its value.
 * Variables live in the game itself, so a name stands for its value only after the line that
 * defined it. A false result travels straight up and ends the parse.
 */
#include "script/modZPKScript.h"

#include "core/modGlobal.h"
#include "core/Services.h"
#include "script/ZPKReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace velmora {

// Only A to Z change, whatever the locale, so other bytes such as accented letters keep their
// value.
std::string LowerText(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

namespace {

// Plain comparisons also work for negative char values, which std::isdigit must not be given.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Decimal with optional sign, fraction and exponent.
bool IsDecimalText(const std::string& text) {
    // The whole shape is checked here because strtod would also take leading blanks, "inf", "nan"
    // and 0x numbers, and would stop quietly at trailing letters.
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    // Digits on either side of the point are enough, so "5." and ".5" pass while "." and "+" do
    // not.
    bool digits = false;
    while (p < text.size() && IsDigit(text[p])) ++p, digits = true;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && IsDigit(text[p])) ++p, digits = true;
    }
    if (!digits) return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        bool exponentDigits = false;
        while (p < text.size() && IsDigit(text[p])) ++p, exponentDigits = true;
        if (!exponentDigits) return false;
    }
    return p == text.size();
}

// Keeps the failures apart so that ReadNumber can word each one. ParseNumberText writes its value
// only together with Ok.
enum class NumberParse { Ok, NotNumeric, TooSmall, TooLarge };

// Numeric text to a 32-bit integer, fractions rounded half to even.
NumberParse ParseNumberText(const std::string& text, int& value) {
    // A bare "&H" is too short for this branch and falls through to the decimal check, which
    // refuses it.
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        // Leading zeros do not count towards the eight digits that fit.
        std::uint32_t bits = 0;
        int significant = 0;
        for (std::size_t p = 2; p < text.size(); ++p) {
            const char c = text[p];
            if (!IsHexDigit(c)) return NumberParse::NotNumeric;
            // Bit 0x20 turns 'A' to 'F' into lower case, so one subtraction serves both cases: 'B'
            // becomes 'b' and gives 11.
            const int digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            // "&H0000000FF" has nine digits but counts only the two Fs and gives 255, while
            // "&H100000000" counts nine and is too large.
            if (significant > 0 || digit != 0) ++significant;
            // The unsigned value may wrap here: a number that loses high bits has more than eight
            // significant digits and is refused below.
            bits = bits * 16 + static_cast<std::uint32_t>(digit);
        }
        if (significant > 8) return NumberParse::TooLarge;
        // All 32 bits are taken as a signed number, so &HFFFFFFFF yields -1.
        value = static_cast<std::int32_t>(bits);
        return NumberParse::Ok;
    }
    if (!IsDecimalText(text)) return NumberParse::NotNumeric;
    const double parsed = std::strtod(text.c_str(), nullptr);
    const double rounded = std::nearbyint(parsed); // the default mode rounds halves to even
    // The range is tested after rounding: 2147483647.4 still fits, 2147483647.5 becomes 2147483648
    // and is too large. The negated comparison also catches a NaN. Both limits must be tested
    // before the cast, which is undefined for a value that does not fit.
    if (!(rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min())))
        return std::isnan(rounded) ? NumberParse::NotNumeric : NumberParse::TooSmall;
    if (rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return NumberParse::TooLarge;
    value = static_cast<int>(rounded);
    return NumberParse::Ok;
}

// Tabs are replaced inside quoted text as well. A ";" starts a comment only as the first character
// after trimming; further along it stays part of the line.
std::string PreprocessLine(std::string line) {
    for (char& c : line)
        if (c == '\t') c = ' ';
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (line[0] == ';') return {};
    // Runs of spaces must shrink to one because SplitArgs takes every space as a separator and
    // would return empty parts between them. From the first quote on they belong to the text and
    // stay.
    const std::size_t quote = line.find('"');
    const std::size_t prefixEnd = quote == std::string::npos ? line.size() : quote;
    std::string result;
    result.reserve(line.size());
    for (std::size_t p = 0; p < prefixEnd; ++p) {
        if (line[p] == ' ' && !result.empty() && result.back() == ' ') continue;
        result += line[p];
    }
    result.append(line, prefixEnd, std::string::npos);
    return result;
}

} // namespace

// Blank and comment lines stay in the list as empty strings, so an index plus one is the line
// number the user sees. A lone LF does not split, and text ending in CR LF gives one more empty
// line.
std::vector<std::string> PreprocessScript(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(PreprocessLine(bytes.substr(start)));
            break;
        }
        lines.push_back(PreprocessLine(bytes.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// With n = 3, "var a 1 2" gives "var", "a" and "1 2", and "var a" is padded with an empty third
// part, so callers can index all n parts without asking for the size. Quotes are not looked at:
// text with spaces stays whole only as the last part.
std::vector<std::string> SplitArgs(const std::string& line, int n) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (n < 0 || static_cast<int>(parts.size()) < n - 1) {
        const std::size_t space = line.find(' ', start);
        if (space == std::string::npos) break;
        parts.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    parts.push_back(start <= line.size() ? line.substr(start) : std::string());
    if (n > 0) parts.resize(static_cast<std::size_t>(n));
    return parts;
}

std::string ScriptErrorText(const ScriptMessage& message) {
    std::string text;
    if (message.lineIndex >= 0)
        text = "Error at line #" + std::to_string(message.lineIndex + 1) + "\r\nText: " + message.lineText + "\r\n\r\n";
    return text + "Error: " + message.text;
}

// ---------------------------------------------------------------------------

ZPKReader::ZPKReader(GameDefinition& game, const ScriptDataLimits& limits, std::vector<ScriptMessage>* messages)
    : game_(game), limits_(limits), messages_(messages) {
    const ScriptDataLimits& d = limits_;
    pictureRange_ = {d.firstPictureChunk, d.firstPictureChunk + d.pictureCount - 1};
    const int pictureChunkEnd = d.firstPictureChunk + d.pictureCount + d.maskedPictureCount;
    // Real chunks end one below lastChunkIndex; the extra chunks run from the first one after all
    // pictures up to here.
    lastChunk_ = d.lastChunkIndex - 1;
    extraChunkRange_ = {pictureChunkEnd, lastChunk_};
    if (d.egaDataSet) {
        // EGA data sets number walls and sprites by picture chunk. Otherwise both count from 0 in
        // the page file, and ReadSprite adds the offset of the first sprite.
        wallTextureRange_ = {d.firstPictureChunk, d.firstPictureChunk + d.pictureCount};
        spriteRange_ = {d.firstPictureChunk, pictureChunkEnd};
    } else {
        wallTextureRange_ = {0, d.wallPageCount - 1};
        spriteRange_ = {0, d.spritePageCount - 1};
    }
    // A count of zero gives the range 0 to -1, which no number satisfies. A count of one gives 0
    // to 0, which ReadNumber takes as no limit at all.
    soundRange_ = {0, d.soundCount - 1};
    songRange_ = {0, d.songCount - 1};
    digitisedSoundRange_ = {0, d.digitisedSoundCount - 1};
}

// An index outside the script, such as the -1 of a report without a line, gives an empty text, as
// does a call before DispatchBlocks has set lines_. The empty string is static because a reference
// to it is handed out.
const std::string& ZPKReader::Line(int index) const {
    static const std::string none;
    if (!lines_ || index < 0 || index >= static_cast<int>(lines_->size())) return none;
    return (*lines_)[index];
}

// A report goes to the log, to a box if there is a message service, and to the caller's list if
// one was given. The record keeps the 0-based index; the log and the box count from 1.
void ZPKReader::Report(ScriptMessage::Kind kind, const std::string& message, int line) {
    ScriptMessage report;
    report.kind = kind;
    report.lineIndex = line;
    report.lineText = Line(line);
    report.text = message;
    WriteDebugLog("ParseZPK: " + message + (line >= 0 ? " (line " + std::to_string(line + 1) + ")" : ""));
    if (Services().messages) Services().messages->ShowMessage("Script Error!", ScriptErrorText(report), MessageIcon::Error);
    if (messages_) messages_->push_back(report);
}

// The message is compared word for word, so the range messages in the Read functions and
// ParseEnumBlock must keep exactly this wording, full stop included, for a damaged data file to be
// blamed.
void ZPKReader::ReportScriptError(const std::string& message, int line) {
    // Counts from a damaged data header make good numbers look out of range.
    if (!limits_.dataDamage.empty() && (message == "Number too large." || message == "Number too small.")) {
        Report(ScriptMessage::Kind::Error, limits_.dataDamage, -1);
        return;
    }
    Report(ScriptMessage::Kind::Error, message, line);
}

void ZPKReader::ReportWarning(const std::string& message, int line) {
    Report(ScriptMessage::Kind::Warning, message, line);
}

// Quoted text yields what lies between the outer quotes and is not looked up, so "" succeeds with
// an empty text. Another word yields the value of the variable with that name, or itself when
// there is none; an unknown name is therefore no error here. An empty argument fails without a
// report, which is left to the caller.
bool ZPKReader::ResolveToken(const std::string& argument, int line, std::string& value) {
    if (argument.empty()) return false;
    if (argument[0] == '"') {
        // A lone quote opens a text that never closes.
        if (argument.size() < 2 || argument.back() != '"') {
            ReportScriptError("Open quoted text: " + argument, line);
            return false;
        }
        value = argument.substr(1, argument.size() - 2);
        return true;
    }
    const int index = FindVariable(argument);
    value = index >= 0 ? game_.Variables[index].Value : argument;
    return true;
}

// Equal min and max switch the range check off. The number may also come from a variable or from
// quoted text.
bool ZPKReader::ReadNumber(const std::string& argument, int line, int min, int max, int& value) {
    std::string text;
    if (argument.empty() || !ResolveToken(argument, line, text)) {
        // An open quote has been reported already.
        if (argument.empty() || argument[0] != '"') ReportScriptError("Expecting a number", line);
        return false;
    }
    int number = 0;
    switch (ParseNumberText(text, number)) {
    case NumberParse::Ok: break;
    case NumberParse::NotNumeric: ReportScriptError("Expecting a number", line); return false;
    case NumberParse::TooSmall: ReportScriptError("Number too small.", line); return false;
    case NumberParse::TooLarge: ReportScriptError("Number too large.", line); return false;
    }
    // Stored before the range check, so value has changed even when that check fails.
    value = number;
    if (min == max) return true;
    if (number < min) {
        ReportScriptError("Number too small.", line);
        return false;
    }
    if (number > max) {
        ReportScriptError("Number too large.", line);
        return false;
    }
    return true;
}

// ReadNumber skips its check when min equals max, which is just the range of a list with one
// entry. With 0 to 0, a 7 passes there and is refused here.
bool ZPKReader::ReadIndex(const std::string& argument, int line, int min, int max, int& value) {
    if (!ReadNumber(argument, line, min, max, value)) return false;
    if (value < min) {
        ReportScriptError("Number too small.", line);
        return false;
    }
    if (value > max) {
        ReportScriptError("Number too large.", line);
        return false;
    }
    return true;
}

// The form is @ and exactly two hex digits: @1F gives 31, and the result stays within 0 to 255.
bool ZPKReader::ReadColor(const std::string& argument, int line, int& value) {
    std::string resolved;
    if (argument.empty()) {
        // Reported in words so that a modder learns what is missing.
        ReportScriptError("Expecting a color", line);
        return false;
    }
    if (!ResolveToken(argument, line, resolved)) return false;
    if (argument.size() != 3 || argument[0] != '@' || !IsHexDigit(argument[1]) || !IsHexDigit(argument[2])) {
        ReportScriptError("Expecting a color", line);
        return false;
    }
    // Both digits were checked above, so stoi cannot throw.
    value = static_cast<int>(std::stoi(argument.substr(1), nullptr, 16));
    return true;
}

bool ZPKReader::ReadSprite(const std::string& argument, int line, int& value) {
    if (!ReadNumber(argument, line, spriteRange_, value)) return false;
    // The script counts sprites from 0 but the result is a page number: with firstSpritePage at
    // 106, sprite 3 becomes 109.
    if (!limits_.egaDataSet) value += limits_.firstSpritePage;
    return true;
}

// A missing argument is a valid empty text here, unlike in ReadNumber.
bool ZPKReader::ReadText(const std::string& argument, int line, std::string& value) {
    value.clear();
    if (argument.empty()) return true;
    return ResolveToken(argument, line, value);
}

// Only an open quote makes this fail. A missing argument succeeds with found at -1, and for a
// given name the caller must look at found to see what FindClass returned.
bool ZPKReader::ResolveClass(const std::string& argument, int line, int& found) {
    found = -1;
    std::string name;
    if (argument.empty()) return true;
    if (!ResolveToken(argument, line, name)) return false;
    found = FindClass(game_, name);
    return true;
}

// Only the wanted name is lowered, so entries must be stored in lower case, as DefineVariable
// does; one with capitals would not be found.
int ZPKReader::FindVariable(const std::string& name) const {
    const std::string wanted = LowerText(name);
    for (int i = 0; i < static_cast<int>(game_.Variables.size()); ++i)
        if (game_.Variables[i].Name == wanted) return i;
    return -1;
}

// A name already present cannot be defined again, in whatever case it is written. Refusing a
// leading digit keeps a name such as 5 from replacing the number when ResolveToken looks it up.
bool ZPKReader::DefineVariable(const std::string& name, const std::string& value, int line) {
    if (name.empty() || IsDigit(name[0])) {
        ReportScriptError("Variable must start with a letter!", line);
        return false;
    }
    if (name.find(' ') != std::string::npos) {
        ReportScriptError("Variables cannot contain spaces!", line);
        return false;
    }
    if (FindVariable(name) >= 0) {
        ReportScriptError("Variable has already been defined!", line);
        return false;
    }
    game_.Variables.push_back({LowerText(name), value});
    return true;
}

// The value is the whole rest of the line, so quoted text may contain spaces. It is resolved at
// once: "var b a" copies what a holds at this line.
bool ZPKReader::ParseVarStatement(int& i) {
    const std::vector<std::string> parts = SplitArgs(Line(i), 3);
    if (parts[2].empty()) {
        ReportScriptError("No value was given for the variable.", i);
        return false;
    }
    std::string value;
    if (!ResolveToken(parts[2], i, value)) return false;
    return DefineVariable(parts[1], value, i);
}

bool ZPKReader::ParseEnumBlock(int& i) {
    int counter = 0;
    const std::vector<std::string> first = SplitArgs(Line(i), 2);
    // A number after the word enum sets where counting starts; without it the first name gets 0.
    if (!first[1].empty() && !ReadNumber(first[1], i, 0, 99999, counter)) return false;
    // Index of the name completed last in this block; "=" assigns to it.
    int lastDefined = -1;
    int endLine = -1;
    // The counter and lastDefined carry over from line to line, while buffer starts empty on each,
    // so a name cannot span two lines.
    return ReadBlockLines(i, endLine, [&](int line, const std::string&) {
        const std::string& text = Line(line);
        std::string buffer;
        auto complete = [&]() {
            if (buffer.empty()) return true;
            if (!DefineVariable(buffer, std::to_string(counter), line)) return false;
            // Kept as an index, since a later push_back can move the vector's elements.
            lastDefined = static_cast<int>(game_.Variables.size()) - 1;
            ++counter;
            buffer.clear();
            return true;
        };
        for (std::size_t p = 0; p < text.size(); ++p) {
            const char c = text[p];
            if (c == ' ') {
                if (!complete()) return false;
            } else if (c == ',') {
                // "a,,b" stops at the second comma, which has no name before it.
                if (buffer.empty()) {
                    ReportScriptError("Missing an enum value.", line);
                    return false;
                }
                if (!complete()) return false;
            } else if (c == '=') {
                // In "a = 5, b" the space has already completed a with 0. The 5 then replaces that
                // value, counter becomes 6, the loop's own ++p steps over the comma, and b gets 6.
                ++p;
                while (p < text.size() && text[p] == ' ') ++p;
                std::string digits;
                while (p < text.size() && text[p] != ' ' && text[p] != ',') {
                    if (!IsDigit(text[p])) {
                        ReportScriptError("Invalid character", line);
                        return false;
                    }
                    digits += text[p++];
                }
                if (digits.empty()) {
                    ReportScriptError("You must assign a numeric value for enums.", line);
                    return false;
                }
                // Without a name of its own block, "=" would rewrite an
                // unrelated (even built-in) name.
                if (lastDefined < 0) {
                    ReportScriptError("Missing an enum value.", line);
                    return false;
                }
                // Nine digits reach at most 999999999, so neither stoi nor number + 1 can
                // overflow.
                if (digits.size() > 9) {
                    ReportScriptError("Number too large.", line);
                    return false;
                }
                const int number = std::stoi(digits);
                game_.Variables[lastDefined].Value = std::to_string(number);
                counter = number + 1;
                // Scanning goes on after the character that ended the number.
            } else {
                buffer += c;
            }
        }
        // The end of a line completes a name just as a comma does.
        return complete();
    });
}

// The reader only points to lines, so they must outlive its work. Parsers get i by reference so
// that a block can move it on, and the loop's ++i then goes to the line after.
bool ZPKReader::DispatchBlocks(const std::vector<std::string>& lines) {
    lines_ = &lines;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        // Without a space, find returns npos and substr takes the whole line, so a bare "enum" is
        // matched too.
        const std::string word = LowerText(line.substr(0, line.find(' ')));
        bool ok = true;
        if (word == "var") ok = ParseVarStatement(i);
        else if (word == "enum") ok = ParseEnumBlock(i);
        else if (word == "gameinfo") ok = ParseGameInfo(i);
        else if (word == "episode") ok = ParseEpisode(i);
        else if (word == "gamepal") ok = ParseGamePal(i);
        else if (word == "digimap") ok = ParseDigiMap(i);
        else if (word == "actor") ok = ParseActor(i);
        else if (word == "objects") ok = ParseObjects(i);
        else if (word == "walls") ok = ParseWalls(i);
        else if (word == "weapon") ok = ParseWeapon(i);
        else if (word == "projectile") ok = ParseProjectile(i);
        else if (word == "bjrun") ok = ParseBJRun(i);
        else if (word == "exit") {
            const std::string text = "Exit command reached at line " + std::to_string(i + 1) + ".\r\n\r\nAborting script.";
            if (Services().messages) Services().messages->ShowMessage("Aborting Script", text, MessageIcon::Information);
            if (messages_) {
                ScriptMessage note;
                note.kind = ScriptMessage::Kind::Note;
                note.lineIndex = i;
                note.lineText = line;
                note.text = "Exit command reached at line " + std::to_string(i + 1) + ".";
                messages_->push_back(note);
            }
            // Exit counts as a normal end: what was read so far is validated and the remaining
            // lines are not looked at.
            return ValidateGameDefinition();
        } else {
            ReportScriptError("Unknown command", i);
            return false;
        }
        if (!ok) return false;
    }
    return ValidateGameDefinition();
}

// ---------------------------------------------------------------------------

bool ParseZPKText(const std::string& bytes, const ScriptDataLimits& limits, GameDefinition& game,
                  std::vector<ScriptMessage>* messages) {
    // Done before the test for empty input, so the game holds its defaults even when there is
    // nothing to read.
    ResetGameDefinition(game, GameDefaultsContext{limits.egaDataSet, limits.egaDataSet ? 3 : 1});
    bool result = false;
    if (!bytes.empty()) {
        const std::vector<std::string> lines = PreprocessScript(bytes);
        ZPKReader reader(game, limits, messages);
        result = reader.DispatchBlocks(lines);
    }
    // Added after success and failure alike, so ObjectDefs ends with an entry whose MapCode is -1
    // in both cases.
    ObjectDef terminator;
    terminator.MapCode = -1;
    game.ObjectDefs.push_back(terminator);
    return result;
}

bool ParseZPK(const std::string& path, const ScriptDataLimits& limits, GameDefinition& game,
              std::vector<ScriptMessage>* messages) {
    WriteDebugLog("Parsing ZPK: " + path);
    std::string bytes;
    // Binary mode keeps the CR LF pairs that PreprocessScript splits at; a text-mode read on
    // Windows would turn them into LF and leave one long line.
    std::ifstream file(path, std::ios::binary);
    if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that cannot be opened becomes an empty script, which still resets the game.
    if (!file && !file.eof()) bytes.clear();
    return ParseZPKText(bytes, limits, game, messages);
}

} // namespace velmora
