/*
 * Starts the shared data readers on one folder in a fixed order and undoes everything through
 * Close. Once the temporary folder exists, a failure in the constructor goes through Close and is
 * thrown on; otherwise the destructor calls it. The temp folder setting outlives the session, so
 * the earlier value is kept and put back at the end.
 */
#include "tools/DataSetSession.h"

#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modUnpack.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "render/modPalette.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace velmora {

DataSetSession::DataSetSession(const std::string& folder) : previousTempFolder_(TempFolder()) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw std::runtime_error(folder + " is not a folder");
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "velmora-data-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the buffer must be writable and afterwards holds the
    // real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot make a temporary folder: ") +
                                 std::strerror(errno));
    tempFolder_ = pattern;
    SetTempFolder(tempFolder_);
    try {
        UnpackGameExecutables(folder);
        // The order in which the game loads them.
        if (!LoadDataPath(folder, ""))
            throw std::runtime_error(DataFilesNotFoundMessage(folder));
        SetPaletteDataSet(DataPath().EgaDataSet, DataPath().DataFileExtension);
        InitGamePalette();
        if (!InitializeAUDIOT())
            throw std::runtime_error("InitializeAUDIOT failed!");
        if (!InitializeGAMEMAPS())
            throw std::runtime_error("InitializeGAMEMAPS failed!");
        if (!InitializeVGAGRAPH())
            throw std::runtime_error("InitializeVGAGRAPH Failed!");
        if (!DataPath().EgaDataSet && !InitializeVSWAP())
            throw std::runtime_error("InitializeVSWAP Failed!");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the folder and the readers
        // already started must be released here.
        Close();
        throw;
    }
}

DataSetSession::~DataSetSession() {
    Close();
}

void DataSetSession::Close() {
    ReleasePageFile();
    ReleaseVGAGRAPH();
    ReleaseGameMaps();
    ReleaseAudioT();
    if (!tempFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempFolder_, ignored);
        tempFolder_.clear();
    }
    SetTempFolder(previousTempFolder_);
}

} // namespace velmora
