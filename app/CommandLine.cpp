/*
 * Turns the program's arguments into a CommandLine, or into the text of the first error. One table
 * holds a row per option, and both the parser and the help text walk it, so a new row is parsed
 * and listed at once. For each argument the parser finds the row, collects as many values as the
 * row names, and hands them to the row's function, which checks and stores them. Rules that
 * involve two options are tested once, after the last argument has been read. An empty string
 * means success throughout, and the options are meaningful only when the error is empty.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <functional>
#include <sstream>

namespace velmora {

namespace {

// One option: its name, the names of the values it takes (none for a switch),
// its help line, and what it sets. Apply returns an error text or "".
struct OptionSpec {
    // Includes the dashes, because it is compared whole with the argument.
    const char* name;
    // The length of this list is the number of values the option takes. The texts are placeholders
    // shown in the help and in the "needs ..." errors.
    std::vector<const char*> values;
    const char* help;
    // Called with exactly as many values as the list above has entries, so a row may index v[0],
    // or v[1] with two entries, without testing the size.
    std::function<std::string(CommandLine&, const std::vector<std::string>&)> apply;
};

// Stores the text as typed. An empty value can arrive as "--game=" or as an empty argument, and it
// is refused because an empty field means that the option was not given.
std::string SetText(std::string& field, const std::string& value, const char* option) {
    if (value.empty())
        return std::string(option) + " needs a value";
    field = value;
    return {};
}

// A file the user names: a relative path means the current folder, as for
// every command-line program, even though the program later works in its
// program folder.
std::string SetPath(std::string& field, const std::string& value, const char* option) {
    // Tested before the path is made absolute, so an empty value gets a plain message instead of
    // being treated as a path.
    if (value.empty())
        return std::string(option) + " needs a value";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(value, error);
    // If the current folder cannot be determined, the text is kept as typed. Otherwise "." and
    // ".." are resolved as text only: "../a.json" given in /tmp/run becomes /tmp/a.json, and the
    // file need not exist yet.
    field = error ? value : absolute.lexically_normal().string();
    return {};
}

// Accepts digits, one lower-case x and digits again. For "1024x768" the x is at index 4 with text
// on both sides; "x768" and "1024x" fail the first test, and a second x fails the digit loop.
bool IsResolutionText(const std::string& text) {
    const auto x = text.find('x');
    if (x == 0 || x == std::string::npos || x + 1 == text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

// A whole number from 1, at most 999.
bool ParseCount(const std::string& text, int& value) {
    // The limit of three characters keeps std::stoi below in range, so with the digit test it
    // cannot throw.
    if (text.empty() || text.size() > 3)
        return false;
    for (const char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    // Leading zeros are harmless: "007" gives 7. For "0" the value is written and false returned,
    // so callers must go by the result.
    value = std::stoi(text);
    return value >= 1;
}

// Built on the first call and kept for the rest of the run, so references and pointers to its rows
// stay valid. The order of the rows is the order of the help lines.
const std::vector<OptionSpec>& Options() {
    static const std::vector<OptionSpec> options = {
        {"--game",
         {"NAME"},
         "load the game folder NAME from Games/ without the start-up window",
         [](CommandLine& c, const auto& v) { return SetText(c.game, v[0], "--game"); }},
        {"--script",
         {"FILE"},
         "with the script FILE from Scripts/ (e.g. WL1.zpk)",
         [](CommandLine& c, const auto& v) { return SetText(c.script, v[0], "--script"); }},
        {"--resolution",
         {"WxH"},
         "screen size, e.g. 1024x768 (default: the stored one)",
         [](CommandLine& c, const auto& v) -> std::string {
             // Only the form is tested here; the text itself is stored and no numbers are taken
             // from it.
             if (!IsResolutionText(v[0]))
                 return "--resolution wants WIDTHxHEIGHT, e.g. 1024x768, not '" + v[0] + "'";
             c.resolution = v[0];
             return {};
         }},
        {"--windowed",
         {},
         "play in a window instead of full screen",
         [](CommandLine& c, const auto&) {
             c.windowed = true;
             return std::string();
         }},
        {"--debug-log",
         {},
         "write Debug.log in the program folder",
         [](CommandLine& c, const auto&) {
             c.debugLog = true;
             return std::string();
         }},
        {"--root",
         {"DIR"},
         "use DIR as the program folder (Games/, Scripts/, Velmora.ini)",
         [](CommandLine& c, const auto& v) { return SetText(c.root, v[0], "--root"); }},
        {"--screenshot",
         {"FILE"},
         "save the first complete frame as a PNG, then close (--game: the game's; "
         "--play: the last)",
         [](CommandLine& c, const auto& v) { return SetPath(c.screenshot, v[0], "--screenshot"); }},
        {"--play",
         {"FILE"},
         "play the input file FILE (written or recorded) on its own clock, then exit",
         [](CommandLine& c, const auto& v) { return SetPath(c.play, v[0], "--play"); }},
        {"--real-time",
         {},
         "with --play: take each pass's length in real time (the recorded speed)",
         [](CommandLine& c, const auto&) {
             c.realTime = true;
             return std::string();
         }},
        {"--record",
         {"FILE"},
         "record the run's input into FILE, written when the run ends",
         [](CommandLine& c, const auto& v) { return SetPath(c.record, v[0], "--record"); }},
        {"--state-json",
         {"FILE"},
         "write the game state as JSON into FILE when the run ends",
         [](CommandLine& c, const auto& v) { return SetPath(c.stateJson, v[0], "--state-json"); }},
        {"--warp",
         {"EPISODE", "MAP"},
         "start a new game at that map (both from 1) without the title and menus",
         [](CommandLine& c, const auto& v) -> std::string {
             // ParseCount refuses 0, so after a valid --warp both numbers are at least 1 and 0
             // keeps meaning that no warp was asked for.
             if (!ParseCount(v[0], c.warpEpisode) || !ParseCount(v[1], c.warpMap))
                 return "--warp wants an episode and a map number from 1, e.g. --warp 1 2";
             return {};
         }},
        {"--skill",
         {"N"},
         "difficulty of --warp, 1 (easiest) to 4 (default 3)",
         [](CommandLine& c, const auto& v) -> std::string {
             // ParseCount supplies the lower bound and the second test the upper one: "4" passes,
             // while "0" and "5" are refused. A stored 0 therefore means that the option was not
             // given.
             if (!ParseCount(v[0], c.skill) || c.skill > 4)
                 return "--skill wants a number from 1 to 4, not '" + v[0] + "'";
             return {};
         }},
        {"--check-script",
         {"FILE"},
         "check the script FILE against the data folder --game DIR, then exit",
         [](CommandLine& c, const auto& v) {
             return SetText(c.checkScript, v[0], "--check-script");
         }},
        {"--help",
         {},
         "show this help and exit",
         [](CommandLine& c, const auto&) {
             // Only a flag is set. Parsing goes on, so a mistake later on the line is still
             // reported.
             c.help = true;
             return std::string();
         }},
        {"--version",
         {},
         "show the version and exit",
         [](CommandLine& c, const auto&) {
             c.version = true;
             return std::string();
         }},
    };
    return options;
}

// Rules between options, checked once all are read.
std::string CheckCombinations(const CommandLine& c) {
    if (c.realTime && c.play.empty())
        return "--real-time goes with --play";
    // The check replaces a normal run: it needs the data folder and refuses the options that load
    // another script or write a run's results.
    if (!c.checkScript.empty()) {
        if (c.game.empty())
            return "--check-script needs the data folder: --game DIR";
        if (!c.script.empty() || !c.screenshot.empty() || !c.play.empty() ||
            !c.record.empty() || !c.stateJson.empty())
            return "--check-script cannot go with --script, --screenshot, --play, --record or "
                   "--state-json";
        return {};
    }
    // Both fields are at least 1 once their options were accepted, so comparing with 0 tells
    // whether each was given.
    if (c.skill != 0 && c.warpEpisode == 0)
        return "--skill goes with --warp";
    return {};
}

// Matches the full name only, so abbreviations are not recognised. Returns null for an unknown
// name.
const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& option : Options())
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

// Reads from left to right and stops at the first error. When an option is repeated, the later
// value replaces the earlier one.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineResult result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::vector<std::string> values;
        bool inlineValue = false;
        const auto equals = name.find('=');
        // Only arguments that begin with "--" are split, and only at the first equals sign:
        // "--game=a=b" gives the name "--game" and the value "a=b".
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            // The value must be copied out before erase cuts the name off at the equals sign.
            values.push_back(name.substr(equals + 1));
            name.erase(equals);
            inlineValue = true;
        }
        const OptionSpec* option = FindOption(name);
        if (option == nullptr) {
            // Anything that starts with a dash is reported as an option, so "-x" is unknown, while
            // a bare word is called an unexpected argument.
            result.error = name.rfind("-", 0) == 0 ? "unknown option " + name
                                                   : "unexpected argument '" + name + "'";
            return result;
        }
        // The inline form carries exactly one value, so "--windowed=1" and "--warp=1" are both
        // refused here.
        if (inlineValue && option->values.size() != 1) {
            result.error = option->values.empty() ? name + " takes no value"
                                                  : name + " takes several values: give them apart";
            return result;
        }
        // An inline value already fills the list, and the loop is then skipped. Otherwise
        // values.size() is also the index of the next missing placeholder: "--warp 1" at the end
        // of the line reports "--warp needs MAP".
        while (values.size() < option->values.size()) {
            if (i + 1 >= arguments.size()) {
                result.error = name + " needs " + option->values[values.size()];
                return result;
            }
            // "--game --windowed": the value was forgotten. A value that
            // does start with "--" can still be given as --name=value.
            if (arguments[i + 1].rfind("--", 0) == 0) {
                result.error = name + " needs " + option->values[values.size()] +
                               ", not the option " + arguments[i + 1];
                return result;
            }
            // Advancing i consumes the value, so the outer loop does not read it again as an
            // option.
            values.push_back(arguments[++i]);
        }
        result.error = option->apply(result.options, values);
        if (!result.error.empty())
            return result;
    }
    // Done after the loop so that the order of the options does not matter: "--skill 2 --warp 1 1"
    // is as valid as the reverse.
    result.error = CheckCombinations(result.options);
    return result;
}

std::string UsageText() {
    std::ostringstream text;
    text << "Usage: velmora [OPTION]...\n"
            "Plays the data files of early-1990s DOS tile-based shooters, learning each game\n"
            "from a ZPK script. Without --game or --script the start-up window opens.\n\n";
    for (const OptionSpec& option : Options()) {
        std::string left = std::string("  ") + option.name;
        for (const char* value : option.values)
            left += std::string(" ") + value;
        // Help texts start at column 24. "  --warp EPISODE MAP" has 20 characters and gets four
        // spaces; a left part of 24 or more would get two spaces instead, so it never runs into
        // its help.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        text << left << option.help << '\n';
    }
    text << "\nThe program folder (settings, log, your Games/ and Scripts/) is\n"
            "$XDG_DATA_HOME/velmora (~/.local/share/velmora), made on first start, unless\n"
            "--root or the environment variable VELMORA_ROOT names another, or a file named\n"
            "'portable' beside the executable makes its folder the program folder. Games and\n"
            "scripts beside the executable are listed too.\n";
    return text.str();
}

} // namespace velmora
