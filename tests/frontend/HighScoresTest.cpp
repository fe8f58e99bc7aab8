// The high-score table: the text coding of its file, the order of entry and
// the file's life (missing, written, damaged).
#include "frontend/modHighScores.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(EncodeText, GroupsFillingAndLineBreaks) {
    struct Case {
        std::string text;
        int lineLength;
        std::string encoded;
    };
    // Three bytes become four symbols; one byte left over is filled up with "==", two with "=".
    // The break follows a full line even when nothing comes after it: 57 bytes are exactly 76
    // symbols and still end in a line break. The explicit length 3 keeps the zero byte, which
    // would otherwise end the string.
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 0, "YWJj"},
        {"abcd", 0, "YWJjZA=="},
        {"abcde", 0, "YWJjZGU="},
        {std::string("\xFF\x00\x7F", 3), 0, "/wB/"},
        // 76 symbols to a line: a break after every 19 groups of three.
        {std::string(60, 'a'), 76, Repeated("YWFh", 19) + "\r\n" + "YWFh"},
        {std::string(57, 'a'), 76, Repeated("YWFh", 19) + "\r\n"},
        {std::string(58, 'a'), 76, Repeated("YWFh", 19) + "\r\n" + "YQ=="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeText(c.text, c.lineLength), c.encoded) << c.text.size();
}

TEST(DecodeText, RoundTripsAndFailures) {
    struct Case {
        std::string input;
        std::string text;
        int error;
        std::string description;
    };
    // Blanks, tabs and line breaks are skipped before the symbols are grouped. Six symbols are no
    // multiple of four and give error 1; "YW*j" has the right length, so its bad character gives
    // error 2.
    const Case cases[] = {
        {"YWJj", "abc", 0, ""},
        {"YWJjZA==", "abcd", 0, ""},
        {"YWJj\r\nZGU=", "abcde", 0, ""},
        {" Y W\tJj ", "abc", 0, ""},
        {"YWJjZA", "", 1, "Bad string."},
        {"YW*j", "", 2, "Bad character In string."},
    };
    for (const Case& c : cases) {
        const DecodeResult r = DecodeText(c.input);
        EXPECT_EQ(r.error, c.error) << c.input;
        EXPECT_EQ(r.description, c.description) << c.input;
        if (c.error == 0)
            EXPECT_EQ(r.text, c.text) << c.input;
        else
            EXPECT_EQ(r.source, "Decode");
    }
    // The 256 byte values include zero and the line break characters, so the text cannot be
    // mistaken for its own layout. Lengths 1, 30 and 57 are no multiples of four.
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    for (const int length : {1, 30, 57, 76})
        EXPECT_EQ(DecodeText(EncodeText(every, length)).text, every) << length;
}

// Takes score before level, while the entry stores level before score. Slots beyond the list stay
// empty entries; nothing here checks the index, so the list must not be longer than the table.
HighScores TableOf(std::initializer_list<std::pair<int, int>> scoresAndLevels) {
    HighScores table;
    std::size_t i = 0;
    for (const auto& [score, level] : scoresAndLevels)
        table[i++] = {"p" + std::to_string(i), 0, level, score};
    return table;
}

TEST(HighScores, InsertionOrder) {
    struct Case {
        const char* name;
        int score;
        int level;
        int place;
    };
    // Scores 500 (level 3), 400 (level 2), 400 (level 5), then empty entries.
    const Case cases[] = {
        {"best", 900, 1, 0},
        {"equal score, higher level goes above", 400, 4, 1},
        {"equal score and level goes below", 400, 2, 3},
        {"equal score, lowest level goes below all", 400, 1, 3},
        {"between", 450, 1, 1},
        {"into the empty entries", 10, 1, 3},
        {"zero at a later level beats an empty entry", 0, 1, 3},
    };
    for (const Case& c : cases) {
        // A new entry goes above the first one with a lower score, or with the same score and a
        // lower level. 400 at level 4 stops at place 1, above level 2, and does not look at the
        // level 5 below it; 400 at level 2 passes both and lands at 3.
        HighScores table = TableOf({{500, 3}, {400, 2}, {400, 5}});
        const HighScores before = table;
        const HighScoreEntry entry{"new", 0, c.level, c.score};
        EXPECT_EQ(InsertHighScore(table, entry), c.place) << c.name;
        EXPECT_EQ(table[static_cast<std::size_t>(c.place)], entry) << c.name;
        // Entries below the new one have moved down by one place, and the last has dropped out.
        for (int i = c.place + 1; i < kHighScoreCount; ++i)
            EXPECT_EQ(table[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i - 1)])
                << c.name;
    }
    HighScores full = TableOf({{70, 1}, {60, 1}, {50, 1}, {40, 1}, {30, 1}, {20, 1}, {10, 1}});
    const HighScores before = full;
    // A score below the whole table returns -1 and must leave the table unchanged.
    EXPECT_EQ(InsertHighScore(full, {"low", 0, 1, 5}), -1);
    EXPECT_EQ(full, before);
    EXPECT_EQ(InsertHighScore(full, {"top", 0, 1, 80}), 0);
    EXPECT_EQ(full[6], before[5]); // the last entry dropped out
}

TEST(HighScores, DigitsUseTheFontsOwnCharacters) {
    // Digits map to 0x81 plus their value, so 0 is 0x81 and 1 is 0x82; letters and the slash pass
    // through.
    EXPECT_EQ(HighScoreDigits("1234"), "\x82\x83\x84\x85");
    EXPECT_EQ(HighScoreDigits("E1/L0"), "E\x82/L\x81");
}

TEST(HighScores, FileRoundTripAndMissingFile) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "Highscores.vlm").string();
    // The table is shared by the whole program, so loading a missing file must also clear what an
    // earlier test left in it.
    LoadHighScores(path);
    EXPECT_EQ(HighScoreTable(), HighScores{});
    HighScoreTable() = TableOf({{5000, 3}, {1200, 1}});
    HighScoreTable()[1].Name = "name with spaces";
    HighScoreTable()[1].Episode = 2;
    // A copy, because the table itself is cleared before the file is read back.
    const HighScores saved = HighScoreTable();
    ASSERT_TRUE(SaveHighScores(path));
    // Raw encoded text: no line breaks, no header.
    const std::string bytes = test::ReadFile(path);
    EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeText(bytes).text, HighScoreText(saved));
    HighScoreTable() = HighScores{};
    LoadHighScores(path);
    EXPECT_EQ(HighScoreTable(), saved);
}

TEST(HighScores, DamagedFileIsKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first two fail in decoding. The third decodes well but has three lines, where one entry
    // alone needs four.
    const Case cases[] = {
        {"not a multiple of four", "YWJjZA"},
        {"a character outside the alphabet", "YW*jYWJj"},
        {"too few lines", EncodeText("name\r\n0\r\n1", 0)},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = (dir.Path() / "Highscores.vlm").string();
        {
            // The temporary stream closes at the end of the statement, so the bytes are on disk
            // before the load.
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        // A filled table shows that a failed load empties it instead of keeping the old scores.
        HighScoreTable() = TableOf({{99, 9}});
        LoadHighScores(path);
        EXPECT_EQ(HighScoreTable(), HighScores{}) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        EXPECT_EQ(test::ReadFile(path + ".bad"), c.bytes) << c.name;
        // Saving afterwards writes a fresh file and leaves the damaged one.
        ASSERT_TRUE(SaveHighScores(path));
        EXPECT_EQ(test::ReadFile(path + ".bad"), c.bytes) << c.name;
    }
}

TEST(HighScores, NumbersReadLikeTheOriginalReader) {
    // Leading blanks, a sign, trailing text and fractions (rounded).
    std::string lines = "a\r\n 2\r\n3xyz\r\n-40\r\nb\r\n\r\n1.6\r\n12.4";
    // Fills the table up to its full number of entries, at four lines each: name, episode, level,
    // score.
    for (int i = 2; i < kHighScoreCount; ++i)
        lines += "\r\nc\r\n0\r\n0\r\n0";
    HighScores table;
    ASSERT_TRUE(ParseHighScoreText(lines, table));
    EXPECT_EQ(table[0], (HighScoreEntry{"a", 2, 3, -40}));
    // The empty line reads as 0, 1.6 rounds up to 2 and 12.4 down to 12.
    EXPECT_EQ(table[1], (HighScoreEntry{"b", 0, 2, 12}));
}

} // namespace
} // namespace velmora
