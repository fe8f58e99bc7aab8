/*
 * Parses the command line, answers errors, help, version and script checks directly, and starts
 * the game program only when none of those applies.
 */
#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/Version.h"
#include "platform/SdlServices.h"
#include "script/ScriptCheck.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace velmora;
    const CommandLineResult parsed =
        ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "velmora: " << parsed.error << "\nTry 'velmora --help'.\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "velmora " << VersionText() << '\n';
        return 0;
    }
    if (!parsed.options.checkScript.empty())
        return CheckScriptForGame(parsed.options.checkScript, parsed.options.game, std::cout);
    // Created only here, so the exits above run without it; as a local it lives until RunProgram
    // has returned.
    const ScopedSdlServices services;
    return RunProgram(parsed.options);
}
