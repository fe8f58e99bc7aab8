/*
 * Keeps the score table and its changed flag in memory, stores them as encoded text and draws the
 * table. Saving turns the entries into CR LF lines, encodes them and writes the file in one step;
 * loading goes the opposite way and replaces the table only when both decoding and parsing
 * succeed. After a game, CheckHighScore inserts the entry before drawing, so the new row is
 * already on the screen when the name is typed into it.
 */
#include "frontend/modHighScores.h"

#include "audio/modMusic.h"
#include "core/FileWrite.h"
#include "core/modGlobal.h"
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modScreen.h"
#include "script/GameDefinition.h"
#include "world/World.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora {

namespace {

// The 64 symbols of EncodeText, symbol i for the 6-bit value i.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 64 symbols and the terminating zero; EncodeText indexes the string with values from 0 to 63.
static_assert(sizeof(kAlphabet) == 65);

// An insertion in CheckHighScore sets changed; loading or a successful save clears it.
struct HighScoreState {
    HighScores table;
    bool changed = false;
};

// Built on first use, so it does not depend on the order in which other static objects are
// initialised.
HighScoreState& State() {
    static HighScoreState state;
    return state;
}

HighScores& Table() { return State().table; }

// Gives -1 for a character outside the alphabet. That includes "=", which DecodeText handles
// before it calls this.
int SymbolValue(char c) {
    for (int i = 0; i < 64; ++i)
        if (kAlphabet[i] == c)
            return i;
    return -1;
}

// The numeric value of a line as the file's reader takes it: leading
// blanks, a sign, digits and a fraction, rounded to a whole number;
// nothing numeric gives 0.
std::int32_t NumberOfLine(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        negative = line[i++] == '-';
    double value = 0;
    // The whole part is capped after each digit, so "99999999999" reads as 2147483647.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        value = std::min(value * 10 + (line[i++] - '0'), 2147483647.0);
    if (i < line.size() && line[i] == '.') {
        double scale = 0.1;
        for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, scale /= 10)
            value += (line[i] - '0') * scale;
    }
    // In the default rounding mode halves go to the even number: "-12.5" gives -12 and "13.5"
    // gives 14.
    return static_cast<std::int32_t>(std::nearbyint(negative ? -value : value));
}

// The result has one line more than the text has breaks: an empty text gives one empty line, and a
// break at the end adds an empty last line.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find("\r\n", start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

void MoveAside(const std::string& path, const std::string& reason) {
    const std::string bad = path + ".bad";
    std::error_code error;
    // The error_code form reports failure without throwing; the file then stays where it is and
    // only the log message differs.
    std::filesystem::rename(path, bad, error);
    if (error)
        WriteDebugLog("High scores: " + path + " " + reason + "; it could not be kept aside as " +
                      bad + " (" + error.message() + "): an empty table is used");
    else
        WriteDebugLog("High scores: " + path + " " + reason + "; kept aside as " + bad +
                      ": an empty table is used");
}

} // namespace

HighScores& HighScoreTable() { return Table(); }

// Example: "Hi" is 72 and 105, which split into the 6-bit values 18, 6, 36 and 0, or "SGkA"; the
// missing third byte turns the last symbol into "=", giving "SGk=".
std::string EncodeText(const std::string& text, int lineLength) {
    std::string out;
    out.reserve(text.size() / 3 * 4 + 8);
    // Counted in input characters, three for every four symbols: a lineLength of 76 breaks after
    // 57 characters.
    const int breakEvery =
        lineLength > 0 ? std::max(1, static_cast<int>(std::nearbyint(3.0 * lineLength / 4))) : 0;
    std::size_t lastGroup = 0;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // Bytes past the end count as 0. The cast through unsigned char keeps bytes above 127 from
        // being sign-extended over the rest of v.
        auto code = [&](std::size_t k) {
            return k < text.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(text[k]))
                                   : 0u;
        };
        const std::uint32_t v = code(i) << 16 | code(i + 1) << 8 | code(i + 2);
        // Remembered because a CR LF may follow the group, so the fill cannot be placed by
        // counting back from the end.
        lastGroup = out.size();
        for (const int shift : {18, 12, 6, 0})
            out += kAlphabet[(v >> shift) & 63];
        // position + 2 equals i + 3, the number of characters consumed once this group is written.
        const int position = static_cast<int>(i) + 1;
        if (breakEvery > 0 && (position + 2) % breakEvery == 0)
            out += "\r\n";
    }
    if (text.size() % 3 == 1)
        out.replace(lastGroup + 2, 2, "==");
    else if (text.size() % 3 == 2)
        out.replace(lastGroup + 3, 1, "=");
    return out;
}

// Blanks and line breaks are dropped first, so text encoded with any lineLength reads back the
// same way.
DecodeResult DecodeText(const std::string& text) {
    DecodeResult result;
    std::string symbols;
    for (const char c : text)
        if (c != '\n' && c != '\r' && c != '\t' && c != ' ')
            symbols += c;
    // An empty text passes this test and decodes to an empty result without an error.
    if (symbols.size() % 4 != 0) {
        result.error = 1;
        result.source = "Decode";
        result.description = "Bad string.";
        return result;
    }
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        std::uint32_t v = 0;
        int fill = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            int value = 0;
            // A "=" adds six zero bits and takes one byte off the group: "SGk=" has one fill and
            // gives the two bytes of "Hi".
            if (symbols[k] == '=') {
                ++fill;
            } else if ((value = SymbolValue(symbols[k])) < 0) {
                // Drops the groups decoded so far, so a failed result carries no partial text.
                result = {};
                result.error = 2;
                result.source = "Decode";
                result.description = "Bad character In string.";
                return result;
            }
            v = v * 64 + static_cast<std::uint32_t>(value);
        }
        const char bytes[3] = {static_cast<char>(v >> 16), static_cast<char>((v >> 8) & 255),
                               static_cast<char>(v & 255)};
        // Four "=" in a group would make the length -1, which as a size would be huge; the lower
        // bound turns it into 0.
        result.text.append(bytes, static_cast<std::size_t>(std::max(0, 3 - fill)));
    }
    return result;
}

std::string HighScoreDigits(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= '0' && c <= '9')
            c = static_cast<char>(129 + (c - '0'));
    return out;
}

// An exact tie in score and level does not displace the older entry. Empty entries hold score 0
// and level 0, so even 0 points on level 1 find a place before one.
int HighScorePlace(const HighScores& table, const HighScoreEntry& entry) {
    for (int i = 0; i < kHighScoreCount; ++i) {
        const HighScoreEntry& e = table[static_cast<std::size_t>(i)];
        if (e.Score < entry.Score || (e.Score == entry.Score && e.Level < entry.Level))
            return i;
    }
    return -1;
}

int InsertHighScore(HighScores& table, const HighScoreEntry& entry) {
    const int place = HighScorePlace(table, entry);
    if (place < 0)
        return -1;
    // Runs from the bottom up so that each entry is copied before it is overwritten: for place 2,
    // entry 5 moves to 6, then 4 to 5, 3 to 4 and 2 to 3.
    for (int i = kHighScoreCount - 1; i > place; --i)
        table[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i - 1)];
    table[static_cast<std::size_t>(place)] = entry;
    return place;
}

std::string HighScoreText(const HighScores& table) {
    std::string text;
    for (const HighScoreEntry& e : table) {
        // Breaks stand only between entries. After the first entry the text is never empty, even
        // if its name is, because the breaks and numbers are in it.
        if (!text.empty())
            text += "\r\n";
        text += e.Name + "\r\n" + std::to_string(e.Episode) + "\r\n" + std::to_string(e.Level) +
                "\r\n" + std::to_string(e.Score);
    }
    return text;
}

bool ParseHighScoreText(const std::string& text, HighScores& table) {
    const std::vector<std::string> lines = SplitCrLf(text);
    // Seven entries of four lines need 28 lines. Further lines are ignored, and on failure the
    // table is left untouched.
    if (lines.size() < 4 * kHighScoreCount)
        return false;
    for (std::size_t j = 0; j < table.size(); ++j) {
        HighScoreEntry& e = table[j];
        e.Name = lines[4 * j];
        e.Episode = NumberOfLine(lines[4 * j + 1]);
        e.Level = NumberOfLine(lines[4 * j + 2]);
        e.Score = NumberOfLine(lines[4 * j + 3]);
    }
    return true;
}

bool HighScoresChanged() { return State().changed; }

void LoadHighScores(const std::string& path) {
    // Reset first, so each early return below leaves seven empty entries and nothing to save.
    Table() = HighScores{};
    State().changed = false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Closed before MoveAside may rename it, since Windows can refuse to rename an open file.
    file.close();
    if (bytes.empty())
        return;
    const DecodeResult decoded = DecodeText(bytes);
    if (decoded.error != 0) {
        MoveAside(path, "cannot be decoded (" + decoded.source + ": " + decoded.description + ")");
        return;
    }
    HighScores table;
    if (!ParseHighScoreText(decoded.text, table)) {
        MoveAside(path, "does not hold seven entries");
        return;
    }
    Table() = table;
}

bool SaveHighScores(const std::string& path) {
    const std::string encoded = EncodeText(HighScoreText(Table()), 0);
    const std::string failure = WriteWholeFileAtomically(
        path, {reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()});
    // After a failure changed stays as it was, so the scores still count as unsaved.
    if (!failure.empty())
        WriteDebugLog("High scores not saved: " + failure);
    else
        State().changed = false;
    return failure.empty();
}

// A game with a single episode uses other columns and shows the level without its episode. The
// menu font is active on return.
void DrawHighScores(const GameDefinition& game) {
    const int colour = game.ColorRoles[ct_selected];
    const bool singleEpisode = game.Episodes.size() == 1;
    SetFont(game.FontRoles[ft_highscore]);
    const int back = game.ColorRoles[ct_backhighscore];
    DrawBar(0, 0, 320, 200, back, back);
    DrawPicture(game.PictureRoles[pt_hsback], 0, 0);
    if (const int header = game.PictureRoles[pt_hsheader]; header >= 0) {
        // Cached before its width is read for centring: a picture 224 wide starts at x 48.
        CachePicture(header, false);
        if (const PictureEntry* picture = Picture(header))
            DrawPicture(header, (320 - picture->SourceWidth) / 2, 0);
    }
    // The labels stand over their columns: names are drawn from x 32 and the
    // levels end near x 160.
    DrawPicture(game.PictureRoles[pt_hsname], 32, 68);
    DrawPicture(game.PictureRoles[pt_hslevel], 160, 68);
    DrawPicture(game.PictureRoles[pt_hsscore], 224, 68);
    for (int j = 0; j < kHighScoreCount; ++j) {
        const HighScoreEntry& e = Table()[static_cast<std::size_t>(j)];
        const int y = 76 + 16 * j;
        DrawString(e.Name, colour, singleEpisode ? 16 : 32, y);
        // An empty entry shows nothing beyond its name.
        if (e.Level <= 0)
            continue;
        const std::string level = HighScoreDigits(std::to_string(e.Level));
        std::string shown = level;
        int x = 188 - TextWidth(level);
        if (!singleEpisode) {
            // The episode is stored from 0, so episode 0 shows as E1. Its digit stays an ordinary
            // one; only the level uses the font's own digits.
            shown = "E" + std::to_string(e.Episode + 1) + "/L" + level;
            x = 170 - TextWidth(level);
        }
        DrawString(shown, colour, x, y);
        // Won means the entry's level is the last map of its episode, such as level 10 of 10. The
        // episode is range-checked first because it can come from the file.
        const bool won = e.Episode >= 0 && e.Episode < static_cast<int>(game.Episodes.size()) &&
                         e.Level == static_cast<int>(
                                        game.Episodes[static_cast<std::size_t>(e.Episode)].Maps.size());
        if (won)
            DrawPicture(game.PictureRoles[pt_hswongame], x + TextWidth(shown) + 8, 75 + 16 * j);
        const std::string score = HighScoreDigits(std::to_string(e.Score));
        // Right-aligned, so scores of different lengths end at the same x.
        DrawString(score, colour, (singleEpisode ? 292 : 264) - TextWidth(score), y);
    }
    SetFont(game.FontRoles[ft_menu]);
}

void CheckHighScore(World& world, const GameDefinition& game, bool typeName) {
    SetFont(game.FontRoles[ft_highscore]);
    HighScoreEntry entry;
    entry.Episode = world.player.CurrentEpisode;
    // CurrentMap counts from 0, but level 0 marks an empty entry, hence the + 1.
    entry.Level = world.player.CurrentMap + 1;
    entry.Score = world.player.Score;
    const int place = InsertHighScore(Table(), entry);
    if (place >= 0)
        State().changed = true;
    PlaySong(game.MusicRoles[mt_highscores]);
    DrawHighScores(game);
    VL_FadeInDefault();
    // Nothing is left to type when the score misses the table, so the screen is only held for a
    // while.
    if (place < 0) {
        ClearKeys();
        WaitTics(500);
        return;
    }
    if (!typeName)
        return;
    // Needed again because DrawHighScores leaves the menu font set.
    SetFont(game.FontRoles[ft_highscore]);
    const int x = game.Episodes.size() == 1 ? 16 : 32;
    // Position and colour repeat those of DrawHighScores, so place 2 is typed at y 108, in its own
    // row. The text goes straight into the stored entry, which the changed flag already covers.
    LineInput(x, 76 + 16 * place, Table()[static_cast<std::size_t>(place)].Name, "", true, 57, 100,
              game.ColorRoles[ct_selected]);
}

} // namespace velmora
