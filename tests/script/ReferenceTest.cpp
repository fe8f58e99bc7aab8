// docs/zpk.md against the script module: its table of built-in names is the
// code's list, every text the module can show is in it, every message in its
// table is the code's and comes out of its example, and every command word
// the blocks know is named.
#include "ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The file is read from the source tree at each call, so an edited document is tested without a
// rebuild.
std::string Reference() {
    return ReadFile((fs::path(VELMORA_SOURCE_DIR) / "docs" / "zpk.md").string());
}

// The document's prose with its line breaks and indentation as single spaces.
std::string Prose(const std::string& doc) {
    // A message wrapped in the document, such as "Number" and "too large." on two lines, becomes
    // one searchable text. Only spaces and line feeds are folded, and a run of them at the start
    // still leaves one space.
    std::string text;
    for (const char c : doc) {
        const bool space = c == ' ' || c == '\n';
        if (!(space && !text.empty() && text.back() == ' '))
            text += space ? ' ' : c;
    }
    return text;
}

// The text between "<!-- NAME" and "<!-- /NAME -->".
std::string Section(const std::string& doc, const std::string& name) {
    // The opening marker is matched without its end, so that comment may carry further words; the
    // closing one must match exactly. The result begins with the opening marker, which the row
    // patterns below do not match.
    const std::size_t start = doc.find("<!-- " + name);
    const std::size_t end = doc.find("<!-- /" + name + " -->");
    // Missing or reversed markers give an empty text. Callers have to test for that, or a check
    // over no rows would pass.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    return doc.substr(start, end - start);
}

std::vector<std::string> Lines(const std::string& text) {
    // A line feed at the very end adds no empty last line.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every string literal of a C++ source, unescaped; comments, character
// literals and preprocessor lines are skipped so that a quote inside them
// starts nothing.
std::vector<std::string> StringLiterals(const std::string& source) {
    // One index walks the source. Each branch leaves it on the last character it has used up,
    // since the loop's own increment then steps past it.
    std::vector<std::string> literals;
    for (std::size_t p = 0; p < source.size(); ++p) {
        // A # counts only as the first character of a line. Skipping the whole line keeps the file
        // names of quoted includes out of the result.
        if (source.compare(p, 2, "//") == 0 ||
            (source[p] == '#' && (p == 0 || source[p - 1] == '\n'))) {
            // Stopping on the line feed itself matters: the next round then sees it as the
            // character before a # and recognises a directive there.
            p = source.find('\n', p);
            if (p == std::string::npos)
                break;
        } else if (source.compare(p, 2, "/*") == 0) {
            p = source.find("*/", p);
            if (p == std::string::npos)
                break;
            // The search stops at the star; this moves on to the slash.
            ++p;
        } else if (source[p] == '\'') {
            // Jumps to the closing quote: two characters on for 'x', three for an escape such as
            // '\n'. A literal that holds a double quote would otherwise open a string.
            p += source[p + 1] == '\\' ? 3 : 2;
        } else if (source[p] == '"') {
            std::string text;
            for (++p; p < source.size() && source[p] != '"'; ++p) {
                if (source[p] != '\\') {
                    text += source[p];
                    continue;
                }
                // Takes the character after the backslash, so an escaped quote does not end the
                // literal. Other than r, n and t, an escaped character stands for itself.
                const char escaped = source[++p];
                text += escaped == 'r'   ? '\r'
                        : escaped == 'n' ? '\n'
                        : escaped == 't' ? '\t'
                                         : escaped;
            }
            // Adjacent literals that the compiler would join stay separate entries here.
            literals.push_back(text);
        }
    }
    return literals;
}

// Reads the folder itself and not its subfolders. The order of the files is unspecified, so the
// callers put what they find into sets or only count it.
std::vector<std::string> ScriptSources() {
    std::vector<std::string> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "script"))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
            sources.push_back(ReadFile(entry.path().string()));
    return sources;
}

// The texts a user can see: literals of two words or more (a message, a box
// title, a default name), cut at their line breaks and trimmed. Command
// words, log prefixes and separators have fewer words.
std::set<std::string> ReadableTexts() {
    // Asks for two runs of at least two letters with something else between them: "Number too
    // large." fits, while "setpicture" and ": error: " do not.
    static const std::regex twoWords("[A-Za-z]{2,}[^A-Za-z].*[A-Za-z]{2,}");
    std::set<std::string> texts;
    for (const std::string& source : ScriptSources())
        for (const std::string& literal : StringLiterals(source)) {
            std::size_t start = 0;
            // The bound is inclusive so that an empty literal, or one ending in a line break,
            // gives an empty last piece and ends the loop normally.
            while (start <= literal.size()) {
                std::size_t end = literal.find_first_of("\r\n", start);
                if (end == std::string::npos)
                    end = literal.size();
                std::string piece = literal.substr(start, end - start);
                // A piece made up only of these characters is erased whole, because the search
                // gives npos. On the next line npos + 1 wraps to 0, which empties an all-space
                // piece in the same way. The full stop at the end stays.
                piece.erase(0, piece.find_first_not_of(" .:,"));
                piece.erase(piece.find_last_not_of(' ') + 1);
                if (std::regex_search(piece, twoWords))
                    texts.insert(piece);
                // Steps over one break character. For "\r\n" this makes an empty piece between the
                // two, which the pattern drops.
                start = end + 1;
            }
        }
    return texts;
}

// Both sides are vectors, not maps, so a row in the wrong place fails just like a wrong value.
TEST(ZpkReference, BuiltInNamesAreTheCodesInOrderWithTheirValues) {
    const std::string names = Section(Reference(), "names");
    ASSERT_FALSE(names.empty()) << "docs/zpk.md has no names section";
    // The table's heading and divider lines do not fit this pattern and are passed over.
    static const std::regex row("^\\| `([A-Za-z0-9_]+)` \\| (-?[0-9]+) \\|");
    std::vector<std::pair<std::string, int>> documented;
    for (const std::string& line : Lines(names)) {
        std::smatch m;
        if (std::regex_search(line, m, row))
            documented.emplace_back(m[1], std::stoi(m[2]));
    }
    std::vector<std::pair<std::string, int>> code;
    // Holds the full table as it would stand in the document, printed on failure so that the rows
    // can be copied. The third cell is left blank.
    std::string expectedRows;
    for (const BuiltInName& name : BuiltInNames()) {
        code.emplace_back(name.name, name.value);
        expectedRows +=
            "| `" + std::string(name.name) + "` | " + std::to_string(name.value) + " | |\n";
    }
    EXPECT_EQ(documented, code) << "the names and values in the code's order:\n" << expectedRows;
}

// Goes from the code to the document: each text found in the sources must occur somewhere in the
// prose, not necessarily in a table.
TEST(ZpkReference, EveryTextTheModuleShowsIsDocumented) {
    const std::string doc = Prose(Reference());
    const std::set<std::string> texts = ReadableTexts();
    // The scan finds the messages at all (a broken scan would pass anything).
    EXPECT_TRUE(texts.count("Number too large."));
    EXPECT_TRUE(texts.count("Aborting script."));
    EXPECT_TRUE(texts.count("Open quoted text:"));
    for (const std::string& text : texts)
        EXPECT_NE(doc.find(text), std::string::npos) << "not in docs/zpk.md: " << text;
}

struct MessageRow {
    std::string message;
    // One of the words that KindName gives, compared as text.
    std::string kind;
    std::vector<std::string> example; // script lines; empty when there is none
    bool ega = false;
};

std::vector<MessageRow> MessageRows() {
    // The greedy middle part takes in any further columns, so the last group is the final cell.
    // Lines of another shape are skipped.
    static const std::regex row("^\\| \"([^\"]+)\" \\| ([a-z]+) \\| .* \\| ([^|]*) \\|$");
    static const std::regex codeSpan("`([^`]*)`");
    std::vector<MessageRow> rows;
    for (const std::string& line : Lines(Section(Reference(), "messages"))) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        MessageRow r{m[1], m[2], {}, false};
        // The iterators below refer to this string, so it has to be a named variable that outlives
        // them.
        const std::string example = m[3];
        // A cell that begins with "EGA:" has its example run under the EGA limits.
        r.ega = example.rfind("EGA:", 0) == 0;
        // Each code span in the cell is one script line, so a cell with three spans makes a script
        // of three lines.
        for (auto it = std::sregex_iterator(example.begin(), example.end(), codeSpan);
             it != std::sregex_iterator(); ++it)
            r.example.push_back((*it)[1]);
        rows.push_back(r);
    }
    return rows;
}

// A documented message as a pattern: literal text, with the word N standing
// for a number that the reader fills in ("Map N's exit ...").
std::string MessagePattern(const std::string& message) {
    // The escaping has to run before N is replaced, or the brackets and plus of [0-9]+ would be
    // escaped too. "Map N's exit" becomes "Map [0-9]+'s exit". The word boundaries leave the N of
    // "Number" alone.
    static const std::regex special("[.^$|()\\[\\]{}*+?\\\\]");
    static const std::regex number("\\bN\\b");
    return std::regex_replace(std::regex_replace(message, special, "\\$&"), number, "[0-9]+");
}

const char* KindName(ScriptMessage::Kind kind) {
    switch (kind) {
    case ScriptMessage::Kind::Error:
        return "error";
    case ScriptMessage::Kind::Warning:
        return "warning";
    case ScriptMessage::Kind::Note:
        return "note";
    }
    // Reached only for a value outside the enum. The empty text matches no row, since a kind in
    // the table has at least one letter.
    return "";
}

TEST(ZpkReference, EachMessageIsTheCodesAndComesOutOfItsExample) {
    const std::vector<MessageRow> rows = MessageRows();
    // A guard against a changed table layout: with no rows read, the loop below would check
    // nothing and pass.
    ASSERT_GT(rows.size(), 40u) << "the messages table could not be read";
    const std::set<std::string> texts = ReadableTexts();
    std::set<std::string> seen;
    for (const MessageRow& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_TRUE(seen.insert(row.message).second) << "listed twice";
        // Without an example the message must be one of the code's texts; with
        // one, the reader's own report proves it.
        if (row.example.empty()) {
            // ReadableTexts cuts spaces at the end, so the documented message must lose them
            // before the lookup.
            std::string trimmed = row.message;
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            EXPECT_TRUE(texts.count(trimmed)) << "the code has no such message";
            continue;
        }
        ParseOutcome r;
        // The example is the whole script, with no prelude. It may cause other messages as well,
        // so the list is searched instead of looking only at the first.
        Parse(r, Script(row.example), row.ega ? EgaLimits() : VgaLimits());
        // Anchored at the start only, so the reader's text may go on after the documented part.
        const std::regex pattern("^" + MessagePattern(row.message));
        bool found = false;
        for (const ScriptMessage& m : r.messages)
            found = found || (std::regex_search(m.text, pattern) && row.kind == KindName(m.kind));
        EXPECT_TRUE(found) << "the example gave: "
                           << (r.messages.empty() ? "nothing" : r.messages[0].text);
    }
}

// The opposite direction to the test above: from the report calls in the sources to the table.
TEST(ZpkReference, EveryReportedMessageHasARow) {
    std::set<std::string> listed;
    for (const MessageRow& row : MessageRows())
        listed.insert(row.message);
    // Finds only calls whose first argument begins with a string literal; a declaration or a call
    // that passes a variable does not match.
    static const std::regex report("Report(?:ScriptError|Warning)\\(\"([^\"]*)\"");
    int reports = 0;
    for (const std::string& source : ScriptSources())
        for (auto it = std::sregex_iterator(source.begin(), source.end(), report);
             it != std::sregex_iterator(); ++it) {
            ++reports;
            // A literal that the reader completes starts its row's message.
            const std::string literal = (*it)[1];
            bool hasRow = false;
            for (const std::string& message : listed)
                hasRow = hasRow || message.rfind(literal, 0) == 0;
            EXPECT_TRUE(hasRow) << "no row in the messages table: " << literal;
        }
    // Keeps the test from passing when the pattern no longer finds the calls.
    EXPECT_GT(reports, 30);
}

struct CommandRow {
    std::string block;
    std::string command;              // the row's first command
    std::vector<std::string> example; // lines inside the block
};

// The rows of each block's command table, with their example lines.
std::vector<CommandRow> CommandRows() {
    static const std::regex heading("^### ([a-z]+)$");
    static const std::regex row("^\\| `([a-z]+)`");
    static const std::regex codeSpan("`([^`]*)`");
    std::vector<CommandRow> rows;
    // The two variables carry the place in the document from line to line. A ### heading sets the
    // block, a ## heading clears it, the exact header line opens the table and an empty line
    // closes it. A command table outside a ### section is thus ignored.
    std::string block;
    bool inTable = false;
    for (const std::string& line : Lines(Reference())) {
        std::smatch m;
        if (std::regex_search(line, m, heading))
            block = m[1], inTable = false;
        else if (line.rfind("## ", 0) == 0)
            block.clear();
        else if (line == "| Command | Arguments | Effect | Example |")
            inTable = !block.empty();
        else if (line.empty())
            inTable = false;
        else if (inTable && std::regex_search(line, m, row)) {
            CommandRow r{block, m[1], {}};
            // The last column: after the last inner "|".
            const std::string cells = line.substr(0, line.find_last_not_of(" |") + 1);
            const std::string example = cells.substr(cells.rfind('|') + 1);
            for (auto it = std::sregex_iterator(example.begin(), example.end(), codeSpan);
                 it != std::sregex_iterator(); ++it)
                r.example.push_back((*it)[1]);
            rows.push_back(r);
        }
    }
    return rows;
}

// Builds one script per table row from four parts: the shared prelude, the block's opening, the
// row's example and the block's ending. The reader must then complain about none of its lines.
TEST(ZpkReference, EveryCommandsExampleIsAccepted) {
    // What the examples refer to, defined first; each block then gets what
    // its end-of-block checks need.
    const std::vector<std::string> prelude = {"projectile Rocket",
                                              "end",
                                              "objects",
                                              "addtype ammoclip oc_ammo 8",
                                              "addobject 49 26 ammoclip",
                                              "end",
                                              "actor Dog",
                                              "ghost",
                                              "end",
                                              "walls",
                                              "addwall 5 8",
                                              "end"};
    // The first list opens the block and the second finishes it: an actor gets its states there
    // and a weapon its first frame and an attack. The keys also serve as the list of blocks that
    // must have a table, so a new block in the document needs an entry here.
    const std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>
        frames = {
            {"gameinfo", {{"gameinfo"}, {"end"}}},
            {"episode", {{"episode 0 \"E\""}, {"end"}}},
            {"actor",
             {{"actor Test"},
              {"addstate s_stand 0 true 0 T_Stand", "addstate s_path 0 true 10 T_Path",
               "addstate s_shoot 0 0 10 A_Shoot", "addstate s_chase 0 true 10 T_Chase",
               "addstate s_die 0 0 10", "addstate s_dead 0 0 0", "end"}}},
            {"projectile", {{"projectile Test"}, {"end"}}},
            {"objects", {{"objects"}, {"end"}}},
            {"walls", {{"walls"}, {"end"}}},
            {"weapon", {{"weapon Test"}, {"initialframe 0", "attackinfo 1 6", "end"}}},
        };
    const std::vector<CommandRow> rows = CommandRows();
    std::set<std::string> blocks;
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.block + " " + row.command);
        blocks.insert(row.block);
        // Has to stop the test here, because frames.at() further down throws for an unknown block.
        ASSERT_TRUE(frames.count(row.block)) << "a command table in an unknown section";
        ASSERT_FALSE(row.example.empty()) << "no example";
        bool shown = false;
        // The command must be the whole line or be followed by a space, so a longer word that
        // merely starts with it does not count.
        for (const std::string& line : row.example)
            shown = shown || line.rfind(row.command + " ", 0) == 0 || line == row.command;
        EXPECT_TRUE(shown) << "the example does not use the command";
        std::vector<std::string> lines = prelude;
        const auto& [before, after] = frames.at(row.block);
        lines.insert(lines.end(), before.begin(), before.end());
        lines.insert(lines.end(), row.example.begin(), row.example.end());
        lines.insert(lines.end(), after.begin(), after.end());
        ParseOutcome r;
        Parse(r, Script(lines));
        // Messages with a negative line index concern the script as a whole, such as the missing
        // pictures, and are expected here. For that reason the result of the parse is not checked.
        for (const ScriptMessage& m : r.messages)
            EXPECT_LT(m.lineIndex, 0) << m.lineText << ": " << m.text;
    }
    // Catches a block whose table gave no rows, which the loop alone would not notice.
    EXPECT_EQ(blocks.size(), frames.size()) << "a block's command table could not be read";
}

TEST(ZpkReference, EveryCommandWordIsNamed) {
    const std::string doc = Reference();
    // Depends on how the sources are written: a command is found only where a variable called word
    // is compared with a literal.
    static const std::regex command("word == \"([a-z]+)\"");
    std::set<std::string> words;
    for (const std::string& source : ScriptSources())
        for (auto it = std::sregex_iterator(source.begin(), source.end(), command);
             it != std::sregex_iterator(); ++it)
            words.insert((*it)[1]);
    // Shows that the pattern still finds commands; an empty set would pass the loop.
    EXPECT_TRUE(words.count("setpicture"));
    // Only the opening backtick is searched for, so a span that goes on with arguments also names
    // the command.
    for (const std::string& word : words)
        EXPECT_NE(doc.find("`" + word), std::string::npos)
            << "command not in docs/zpk.md: " << word;
}

} // namespace
} // namespace velmora::test
