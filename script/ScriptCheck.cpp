/*
 * Parses one script against a data set's counts, writes the reports to a stream and returns 0 or
 * 1. CheckScriptForGame loads the counts first and hands them to CheckScript, which installs a
 * recording message box before it calls ParseZPK. Reports gather in a vector during the parse and
 * are printed afterwards, in the order they were added.
 */
#include "script/ScriptCheck.h"

#include "core/Services.h"
#include "script/ScriptDataLimits.h"

#include <filesystem>
#include <system_error>

namespace velmora {

std::string FormatScriptMessage(const std::string& scriptPath, const ScriptMessage& message) {
    std::string text = scriptPath;
    // lineIndex counts from 0, so index 4 prints as ":5"; a negative index prints no line number.
    if (message.lineIndex >= 0) text += ":" + std::to_string(message.lineIndex + 1);
    switch (message.kind) {
    case ScriptMessage::Kind::Error: text += ": error: "; break;
    case ScriptMessage::Kind::Warning: text += ": warning: "; break;
    case ScriptMessage::Kind::Note: text += ": note: "; break;
    }
    return text + message.text;
}

int CheckScript(const std::string& scriptPath, const ScriptDataLimits& limits, std::ostream& out) {
    std::error_code error;
    const auto size = std::filesystem::file_size(scriptPath, error);
    if (error || size == 0) {
        out << scriptPath << ": error: " << (error ? "cannot read the script file" : "the script file is empty") << "\n";
        return 1;
    }

    // Declared before scope, so it is destroyed after it.
    RecordingMessageBox silent;
    PlatformServices services = Services();
    services.messages = &silent;
    const ScopedServices scope(services);

    GameDefinition game;
    std::vector<ScriptMessage> messages;
    const bool passed = ParseZPK(scriptPath, limits, game, &messages);
    for (const ScriptMessage& message : messages) out << FormatScriptMessage(scriptPath, message) << "\n";
    // A failed parse that left no report still prints a reason.
    if (!passed && messages.empty()) out << scriptPath << ": error: the script could not be read\n";
    return passed ? 0 : 1;
}

int CheckScriptForGame(const std::string& scriptPath, const std::string& gameFolder, std::ostream& out) {
    ScriptDataLimits limits;
    std::string error;
    if (!LoadScriptDataLimits(gameFolder, limits, error)) {
        out << gameFolder << ": error: " << error << "\n";
        return 1;
    }
    return CheckScript(scriptPath, limits, out);
}

} // namespace velmora
