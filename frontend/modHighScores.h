// The table of seven high scores, kept in Highscores.vlm as text encoded
// with EncodeText; its screen (DrawHighScores) and the entry of a new score
// after a game (CheckHighScore).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

struct GameDefinition;
struct World;

struct HighScoreEntry {
    std::string Name;
    std::int32_t Episode = 0; // 0-based
    std::int32_t Level = 0;   // 1-based map within the episode; 0: an empty entry
    std::int32_t Score = 0;
    bool operator==(const HighScoreEntry&) const = default;
};

inline constexpr int kHighScoreCount = 7;
using HighScores = std::array<HighScoreEntry, kHighScoreCount>;

HighScores& HighScoreTable();

// Three 8-bit characters to four symbols of 6 bits; with lineLength > 0 a
// CR LF breaks the lines. "=" fills the last group.
std::string EncodeText(const std::string& text, int lineLength);

struct DecodeResult {
    std::string text;
    int error = 0; // 1 "Bad string.", 2 "Bad character In string."
    std::string source;
    std::string description;
};
DecodeResult DecodeText(const std::string& text);

// The digits of text as the high-score font's own digit characters (129 + d).
std::string HighScoreDigits(const std::string& text);

// Where a new entry goes: the first entry with a lower score, or the same
// score and a lower level; -1 when it is not entered.
int HighScorePlace(const HighScores& table, const HighScoreEntry& entry);
// Enters the entry (the last one drops out); its place or -1.
int InsertHighScore(HighScores& table, const HighScoreEntry& entry);

// The file's text (before encoding) and back. ParseHighScoreText is false
// when the text does not hold seven entries.
std::string HighScoreText(const HighScores& table);
bool ParseHighScoreText(const std::string& text, HighScores& table);

// Reads the table; a missing or empty file gives seven empty entries. A
// file that cannot be decoded is moved aside to path + ".bad" (the reason
// goes to the debug log) and the table starts empty.
void LoadHighScores(const std::string& path);
// Writes the table atomically; false (with the reason logged) on failure.
bool SaveHighScores(const std::string& path);
// True once a score was entered since the table was read or written.
bool HighScoresChanged();

// The table screen into the back buffer (no present).
void DrawHighScores(const GameDefinition& game);
// After a game: the player's score is entered when it makes the table and
// the player types a name (unless typeName is off: a scripted run, whose
// keys belong to the play loop, leaves the name empty).
void CheckHighScore(World& world, const GameDefinition& game, bool typeName = true);

} // namespace velmora
