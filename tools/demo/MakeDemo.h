// velmora-data make-demo: a complete, playable data set of the project's own
// with its ZPK script, made by code for each game type. Each type has one
// builder (DemoNormal.cpp, DemoBlakeStone.cpp, DemoCatacomb3d.cpp,
// DemoCatacombTrilogy.cpp) on the shared generator (art, sound, music,
// text maps).
#pragma once

#include "tools/writers/DataSetWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::demo {

enum class DemoType { Normal, BlakeStone, Catacomb3d, CatacombTrilogy };

// "normal", "blakestone", "catacomb3d", "catacombtrilogy"; nullopt otherwise.
std::optional<DemoType> DemoTypeFromName(std::string_view name);
std::string_view DemoTypeName(DemoType type);

// A set in memory: the data files' content and the script's text (lines
// ended with CR LF).
struct DemoSet {
    DataSetContent Data;
    std::string Script;
};

// The per-type builders; a type not built yet throws std::runtime_error.
DemoSet BuildNormalDemo();
DemoSet BuildBlakeStoneDemo();
DemoSet BuildCatacomb3dDemo();
DemoSet BuildCatacombTrilogyDemo();
DemoSet BuildDemo(DemoType type);

// Writes the set's files into folder (made when missing) and the script to
// scriptPath. Returns the files written.
std::vector<std::string> WriteDemo(const DemoSet& set, const std::string& folder,
                                   const std::string& scriptPath);

// Builds script text line by line, with the CR LF line ends the reader wants.
class ScriptText {
public:
    ScriptText& Line(const std::string& line);
    ScriptText& Comment(const std::string& text) { return Line("; " + text); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The palette as a gamepal block's 256 (VGA) or 16 (EGA) lines.
void AddGamePal(ScriptText& script, bool ega);

} // namespace velmora::demo
