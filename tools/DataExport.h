// velmora-data export: every wall, sprite, picture, tile atlas and font of an
// open data set as PNG in the game's colours, its palette chunks as swatches,
// every digitised sound as WAV, every AdLib sound effect and one pass of every
// song as WAV through libtonemill.so, and an overview picture of every map.
// Each kind of output is one step; a new kind is one more entry in
// ExportSteps().
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

struct ExportContext {
    std::string outFolder;
    std::ostream* log = nullptr;
    int filesWritten = 0;
    // OUT/sub, made when missing.
    std::string Folder(const std::string& sub) const;
    // Tells the log that what was left out and why (a damaged chunk).
    void Skip(const std::string& what, const std::string& why) const;
};

struct ExportStep {
    std::string name;
    std::function<void(ExportContext&)> run;
};

// In order: walls, sprites, pictures, tiles, fonts, palettes, sounds, adlib, music, maps.
const std::vector<ExportStep>& ExportSteps();

// Runs every step into outFolder (made when missing) and reports per step on
// log. Throws std::runtime_error when a file cannot be written.
int ExportDataSet(const std::string& outFolder, std::ostream& log);

} // namespace velmora
