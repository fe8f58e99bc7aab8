// Writes a whole data set into a folder under the standard file names, for
// fixtures, fuzz seeds and modders' test sets.
#pragma once

#include "tools/writers/AudioWriter.h"
#include "tools/writers/GraphicsWriter.h"
#include "tools/writers/MapWriter.h"
#include "tools/writers/PageFileWriter.h"
#include "data/Lzexe.h"
#include "data/modUnpack.h"

#include <optional>
#include <string>

namespace velmora {

struct DataSetContent {
    std::string Extension = "TST";
    MapSetContent Maps;
    AudioContent Audio;
    GraphicsContent Graphics; // Graphics.Ega makes an EGA set (no page file)
    PageFileContent Pages;    // VGA sets only
    std::optional<ExtraSoundContent> ExtraSounds; // AUDIOMUS
    bool OldAudioName = false; // AUDIO instead of AUDIOT
    bool AlternatePageFileName = false; // GFXTILES instead of VSWAP
};

// Writes the files; each is written to a temporary name and renamed, so a
// failure leaves no half-written file. Throws WriterError.
void WriteDataSet(const std::string& folder, const DataSetContent& content);

// Writes bytes to path through a temporary file and a rename.
void WriteBinaryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Moves the files that build keeps inside its executable out of the folder
// and into an LZEXE-packed executable of that build (under the build's first
// name), as such games ship. Each file must fit its range; a header runs on
// with copies of its final entry to the range's length (describing empty
// chunks), anything else with zeros. Throws WriterError.
void PackFilesIntoExecutable(const std::string& folder, const UnpackSetting& build,
                             LzexeVersion version);

// A small but complete set with every kind of chunk: two maps, walls,
// sprites, sounds, AdLib-like and music-like audio chunks, fonts, pictures,
// tiles, a palette and area names (EGA: masked pictures instead of sounds).
DataSetContent SampleDataSet(bool ega);

} // namespace velmora
