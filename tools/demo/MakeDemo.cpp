/*
 * Picks a demo by name or type, builds its data set and writes it to disk with its script. One
 * table ties each type to its name and builder, and the three lookups scan it. The script helpers
 * assemble text that ends up in the set's script form, one line at a time.
 */
#include "tools/demo/MakeDemo.h"

#include "tools/demo/DemoCanvas.h"

#include <filesystem>
#include <stdexcept>

namespace velmora::demo {

namespace {

struct TypeEntry {
    DemoType Type;
    std::string_view Name;
    DemoSet (*Build)();
};

// A new demo type needs a row here, or its name is not recognised and building it throws.
constexpr TypeEntry kTypes[] = {
    {DemoType::Normal, "normal", BuildNormalDemo},
    {DemoType::BlakeStone, "blakestone", BuildBlakeStoneDemo},
    {DemoType::Catacomb3d, "catacomb3d", BuildCatacomb3dDemo},
    {DemoType::CatacombTrilogy, "catacombtrilogy", BuildCatacombTrilogyDemo},
};

} // namespace

std::optional<DemoType> DemoTypeFromName(std::string_view name) {
    for (const TypeEntry& entry : kTypes)
        if (entry.Name == name)
            return entry.Type;
    return std::nullopt;
}

// The view points at a string literal, so it stays valid; a type without a row gives "?".
std::string_view DemoTypeName(DemoType type) {
    for (const TypeEntry& entry : kTypes)
        if (entry.Type == type)
            return entry.Name;
    return "?";
}

DemoSet BuildDemo(DemoType type) {
    for (const TypeEntry& entry : kTypes)
        if (entry.Type == type)
            return entry.Build();
    throw std::runtime_error("unknown demo type");
}

std::vector<std::string> WriteDemo(const DemoSet& set, const std::string& folder,
                                   const std::string& scriptPath) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path script(scriptPath);
    // A bare file name has an empty parent path, which cannot be created as a folder.
    if (script.has_parent_path())
        std::filesystem::create_directories(script.parent_path());
    WriteDataSet(folder, set.Data);
    WriteBinaryFile(scriptPath, std::vector<std::uint8_t>(set.Script.begin(), set.Script.end()));
    std::vector<std::string> files;
    // The scan also lists files with this extension left from earlier runs, in no set order.
    // Extension is held without its dot.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == "." + set.Data.Extension)
            files.push_back(entry.path().string());
    files.push_back(scriptPath);
    return files;
}

ScriptText& ScriptText::Line(const std::string& line) {
    text_ += line;
    text_ += "\r\n";
    return *this;
}

void AddGamePal(ScriptText& script, bool ega) {
    const auto palette = DemoPalette();
    script.Line("gamepal");
    for (int i = 0; i < (ega ? 16 : 256); ++i) {
        const Rgb& c = palette[static_cast<std::size_t>(i)];
        script.Line(std::to_string(c.R) + " " + std::to_string(c.G) + " " + std::to_string(c.B));
    }
    script.Line("end");
}

} // namespace velmora::demo
