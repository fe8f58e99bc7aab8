// Finds a game folder's data file set: its extension (the version), whether
// it is a VGA set (page file plus VGA graphics) or an EGA set (EGA graphics,
// no page file), and the path of every file. The readers open the files by
// the paths recorded here.
#pragma once

#include <functional>
#include <string>

namespace velmora {

struct DataPathState {
    std::string GameDataFolder;
    std::string DataFileExtension; // upper-cased
    bool EgaDataSet = false;
    bool MapFileIsTemp = false; // MAPTEMP instead of GAMEMAPS: no Carmack stage

    std::string MapDataPath;
    std::string MapHeaderPath;
    std::string AudioDataPath;
    std::string AudioHeaderPath;
    std::string AudioDictionaryPath;
    bool AudioDictionaryPresent = false;
    std::string PageFilePath; // VGA sets only
    std::string GraphicsDictionaryPath;
    std::string GraphicsDataPath;
    std::string GraphicsHeaderPath;
    int GraphicsHeaderOffsetWidth = 3;
    // Why the last search failed once the set's extension was known: the
    // file that is missing, not a regular file or unreadable. Empty when no
    // set was found at all.
    std::string SearchFailure;
};

const DataPathState& DataPath();

// The extension of the first VGAGRAPH.* in the folder (EgaDataSet false), else
// of the first EGAGRAPH.* (EgaDataSet true), else empty text.
std::string FindDefaultFileType(const std::string& folder);

// Locates every file of the set; true when all required files were found.
// An empty extension is searched for with FindDefaultFileType. Only regular,
// readable files count: a FIFO would block its reader.
bool LoadDataPath(const std::string& folder, const std::string& extension);

// "Could not find data files at: FOLDER", with SearchFailure in parentheses
// when the search got as far as naming a file.
std::string DataFilesNotFoundMessage(const std::string& folder);

// Replaces the recorded paths, for tools and harnesses that open files of a
// set one by one without a whole game folder.
void SetDataPath(const DataPathState& paths);

// Called at the end of a successful search: the palette module builds the
// default palette there (it depends on DataFileExtension and EgaDataSet).
void SetDataSetFoundHandler(std::function<void()> handler);

// The path of name in folder, matched without regard to case, or empty text.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

} // namespace velmora
