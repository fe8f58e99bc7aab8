// Private to script/: the reader's state during one parse and the block
// parsers that share it. Everything else goes through modZPKScript.h.
#pragma once

#include "script/modZPKScript.h"

#include <string>
#include <vector>

namespace velmora {

struct NumberRange {
    int min = 0;
    int max = 0;
};

class ZPKReader {
public:
    ZPKReader(GameDefinition& game, const ScriptDataLimits& limits, std::vector<ScriptMessage>* messages);

    // Dispatches every top-level line, then validates.
    bool DispatchBlocks(const std::vector<std::string>& lines);

    // Primitives shared by the block parsers.
    bool ResolveToken(const std::string& argument, int line, std::string& value);
    bool ReadNumber(const std::string& argument, int line, int min, int max, int& value);
    bool ReadNumber(const std::string& argument, int line, NumberRange range, int& value) {
        return ReadNumber(argument, line, range.min, range.max, value);
    }
    // Like ReadNumber, but the range is enforced even when it holds one value:
    // for numbers that later index a table (maps of an episode, object types).
    bool ReadIndex(const std::string& argument, int line, int min, int max, int& value);
    bool ReadColor(const std::string& argument, int line, int& value);
    // A sprite number; on VGA data sets the page number is stored.
    bool ReadSprite(const std::string& argument, int line, int& value);
    // Free text: quoted or a name; an empty argument gives empty text.
    bool ReadText(const std::string& argument, int line, std::string& value);
    // The class argument's index, its name resolved as any other name (quoted,
    // or a variable's value); -1 when no class has that name. False after an
    // open quote, which is reported.
    bool ResolveClass(const std::string& argument, int line, int& found);
    bool DefineVariable(const std::string& name, const std::string& value, int line);
    int FindVariable(const std::string& name) const;
    void ReportScriptError(const std::string& message, int line);
    void ReportWarning(const std::string& message, int line);

    // Block parsers: `i` is the block's first line on entry and its "end"
    // line (or the line count) on return.
    bool ParseVarStatement(int& i);
    bool ParseEnumBlock(int& i);
    bool ParseGameInfo(int& i);
    bool ParseEpisode(int& i);
    bool ParseGamePal(int& i);
    bool ParseDigiMap(int& i);
    bool ParseActor(int& i);
    bool ParseProjectile(int& i);
    bool ParseBJRun(int& i);
    bool ParseObjects(int& i);
    bool ParseWalls(int& i);
    bool ParseWeapon(int& i);
    bool ValidateGameDefinition();

private:
    // Calls command(lineIndex, firstWordLowerCase) for each non-empty line
    // after the block's first one, up to an "end" line. endLine is that
    // line's index, or -1 when the file ended first.
    template <class Command> bool ReadBlockLines(int& i, int& endLine, Command&& command);
    const std::string& Line(int index) const;
    void Report(ScriptMessage::Kind kind, const std::string& message, int line);

    GameDefinition& game_;
    const ScriptDataLimits& limits_;
    std::vector<ScriptMessage>* messages_;
    const std::vector<std::string>* lines_ = nullptr;

    NumberRange pictureRange_;
    NumberRange extraChunkRange_;
    NumberRange wallTextureRange_;
    NumberRange spriteRange_;
    NumberRange soundRange_;
    NumberRange songRange_;
    NumberRange digitisedSoundRange_;
    int lastChunk_ = 0; // the last real chunk of the graphics file
};

template <class Command> bool ZPKReader::ReadBlockLines(int& i, int& endLine, Command&& command) {
    const int count = static_cast<int>(lines_->size());
    for (++i; i < count; ++i) {
        const std::string& line = (*lines_)[i];
        if (line.empty()) continue;
        std::string word = line.substr(0, line.find(' '));
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (word == "end") {
            endLine = i;
            return true;
        }
        if (!command(i, word)) return false;
    }
    endLine = -1;
    return true;
}

std::string LowerText(std::string text);

} // namespace velmora
