// The program's command line. Options are rows of one table (CommandLine.cpp):
// adding an option is a field here, a row there and, when it combines with
// others, a line in CheckCombinations.
#pragma once

#include <string>
#include <vector>

namespace velmora {

struct CommandLine {
    bool help = false;
    bool version = false;
    // Loading without the start-up window.
    std::string game;
    std::string script;
    std::string resolution; // "WxH"
    bool windowed = false;
    bool debugLog = false;
    // Program folder instead of the executable's.
    std::string root;
    // Write the first complete frame here, then close: the start-up
    // window's, or with --game and --script the game window's; with --play
    // the last frame of the run instead.
    std::string screenshot;
    // A new game straight at a map (1-based here), without the title and the
    // menus; 0: none. Skill 1..4.
    int warpEpisode = 0;
    int warpMap = 0;
    int skill = 0;
    // Scripted play and recording (absolute paths: relative ones are taken
    // from the current folder when the command line is read).
    std::string play;
    std::string record;
    std::string stateJson;
    // A played file's passes each take their length in real time.
    bool realTime = false;
    // Modders' check: parse this script against the data folder given by
    // --game (a path), print the reports, exit 0 or 1.
    std::string checkScript;

    // True when the options ask to load a game without the window.
    bool LoadsWithoutWindow() const {
        return checkScript.empty() && (!game.empty() || !script.empty() || !play.empty());
    }
};

struct CommandLineResult {
    CommandLine options;
    std::string error; // empty when the command line is valid
};

// Parses the arguments after the program name. "--name value" and
// "--name=value" are both accepted.
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text: a usage line and one line per option.
std::string UsageText();

} // namespace velmora
