/*
 * Finds the files of a game's data set in one folder, ignoring the case of names, and keeps their
 * paths in a module-wide state. LoadDataPath resets that state, settles the extension, then looks
 * for the map, audio and graphics files in that order and stops at the first required one that is
 * absent. FindDefaultFileType supplies the extension when the caller gives none, and also decides
 * between EGA and VGA. The helpers note the first failure in the same state, where
 * DataFilesNotFoundMessage picks it up after a failed search.
 */
#include "data/modDataPath.h"

#include "core/modGlobal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <cctype>
#include <filesystem>

namespace velmora {

namespace {

DataPathState state;
std::function<void()> dataSetFoundHandler;

std::string Upper(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which
    // plain char can give for non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The error_code overload makes an entry that cannot be examined count as not regular instead of
// throwing.
bool IsRegularFile(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error);
}

// The first file whose name, upper-cased, starts with prefix (e.g. "VGAGRAPH.")
// in folder-listing order; empty when none.
std::string FirstWithPrefix(const std::string& folder, const std::string& prefix) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        QuitWithMessage("FindDefaultFileType: " + error.message());
    for (const auto& entry : it) {
        if (!IsRegularFile(entry))
            continue;
        const std::string name = entry.path().filename().string();
        // Only the name is upper-cased, so prefix must already be. The size test rejects a name
        // with nothing after the dot.
        if (name.size() > prefix.size() && Upper(name).compare(0, prefix.size(), prefix) == 0)
            return name;
    }
    return {};
}

// Takes the text after the last dot in its original case: "VGAGRAPH.OLD.ABC" gives "ABC".
std::string ExtensionOf(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// What is wrong with the entry named name (any case) in folder when it cannot
// serve as a data file; empty when it can, or when there is none.
std::string ProblemWith(const std::string& folder, const std::string& name) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that cannot be listed is not a problem of this file; FindFileNoCase then finds
    // nothing either, and the file counts as absent.
    if (error)
        return {};
    const std::string wanted = Upper(name);
    for (const auto& entry : it) {
        const std::string found = entry.path().filename().string();
        if (Upper(found) != wanted)
            continue;
        // The first entry whose name matches settles the answer. Symbolic links are followed, so a
        // link to a regular file passes.
        if (!entry.is_regular_file(error))
            return found + " is not a regular file";
        if (::access(entry.path().c_str(), R_OK) != 0)
            return found + " cannot be read: " + std::strerror(errno);
        return {};
    }
    return {};
}

// A data file of the set: the path when it is a regular, readable file;
// otherwise empty, and the first such failure of the search is recorded.
std::string UsableFile(const std::string& folder, const std::string& name) {
    // An absent file also gives an empty path but records nothing, which lets callers try an
    // alternative name before they report a failure.
    const std::string problem = ProblemWith(folder, name);
    if (!problem.empty()) {
        if (state.SearchFailure.empty())
            state.SearchFailure = problem;
        return {};
    }
    return FindFileNoCase(folder, name);
}

// The file in the folder, else the one the unpacker extracted into TempFolder.
std::string FolderThenTemp(const std::string& folder, const std::string& name) {
    std::string path = UsableFile(folder, name);
    if (path.empty() && !TempFolder().empty())
        path = UsableFile(TempFolder(), name);
    return path;
}

// Records a required file that was not found (unless a file in its place was
// named already) and fails the search.
bool Missing(const std::string& names) {
    // The result is false in every case, so that callers can return it directly.
    if (state.SearchFailure.empty())
        state.SearchFailure = "no " + names;
    return false;
}

} // namespace

const DataPathState& DataPath() { return state; }

// Replaces the whole state, including the EGA flag and any recorded search failure.
void SetDataPath(const DataPathState& paths) { state = paths; }

void SetDataSetFoundHandler(std::function<void()> handler) {
    dataSetFoundHandler = std::move(handler);
}

// Returns the path with the name as it is spelled on disk, which a case-sensitive file system
// needs for opening it. A folder that cannot be listed gives the same empty result as a missing
// file.
std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return {};
    const std::string wanted = Upper(name);
    for (const auto& entry : it) {
        if (IsRegularFile(entry) && Upper(entry.path().filename().string()) == wanted)
            return entry.path().string();
    }
    return {};
}

// VGA is tried first, so a folder holding both kinds is taken as VGA. When neither is found,
// EgaDataSet keeps its earlier value.
std::string FindDefaultFileType(const std::string& folder) {
    std::string name = FirstWithPrefix(folder, "VGAGRAPH.");
    if (!name.empty()) {
        state.EgaDataSet = false;
        return ExtensionOf(name);
    }
    name = FirstWithPrefix(folder, "EGAGRAPH.");
    if (!name.empty()) {
        state.EgaDataSet = true;
        return ExtensionOf(name);
    }
    return {};
}

bool LoadDataPath(const std::string& folder, const std::string& extension) {
    // The EGA flag must outlive the reset: with an explicit extension FindDefaultFileType is not
    // called here, and the flag from an earlier call or from SetDataPath still chooses the
    // graphics files below.
    const bool ega = state.EgaDataSet;
    state = DataPathState{};
    state.EgaDataSet = ega;
    state.GameDataFolder = folder;
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            // A missing folder is an ordinary failed search, but another error, such as denied
            // access, quits with its reason.
            if (error && error != std::errc::no_such_file_or_directory)
                QuitWithMessage("LoadDataPath: " + error.message());
            return false;
        }
        const std::string found = extension.empty() ? FindDefaultFileType(folder) : extension;
        if (found.empty())
            return false;
        // The upper-case form serves the messages; the lookups use the extension as found, since
        // they ignore case anyway.
        state.DataFileExtension = Upper(found);
        const std::string ext = "." + found;

        const std::string upper = "." + state.DataFileExtension;
        // The early returns below leave the state partly filled on purpose of reporting:
        // SearchFailure has to survive for DataFilesNotFoundMessage.
        state.MapDataPath = UsableFile(folder, "GAMEMAPS" + ext);
        if (state.MapDataPath.empty()) {
            state.MapDataPath = UsableFile(folder, "MAPTEMP" + ext);
            if (state.MapDataPath.empty())
                return Missing("GAMEMAPS" + upper + " or MAPTEMP" + upper);
            state.MapFileIsTemp = true;
        }
        // Headers may also come from TempFolder, whereas the map data itself is accepted only from
        // the game folder.
        state.MapHeaderPath = FolderThenTemp(folder, "MAPHEAD" + ext);
        if (state.MapHeaderPath.empty())
            return Missing("MAPHEAD" + upper);

        state.AudioDataPath = UsableFile(folder, "AUDIOT" + ext);
        if (state.AudioDataPath.empty())
            state.AudioDataPath = UsableFile(folder, "AUDIO" + ext);
        if (state.AudioDataPath.empty())
            return Missing("AUDIOT" + upper);
        state.AudioHeaderPath = FolderThenTemp(folder, "AUDIOHED" + ext);
        if (state.AudioHeaderPath.empty())
            return Missing("AUDIOHED" + upper);

        const std::string graphics = state.EgaDataSet ? "EGA" : "VGA";
        if (state.EgaDataSet) {
            state.AudioDictionaryPath = FolderThenTemp(folder, "AUDIODCT" + ext);
            // The audio dictionary is optional, so its absence is stored rather than reported;
            // modAudioT::LoadHuffman reads this flag.
            state.AudioDictionaryPresent = !state.AudioDictionaryPath.empty();
            state.GraphicsDictionaryPath = FolderThenTemp(folder, "EGADICT" + ext);
            state.GraphicsDataPath = UsableFile(folder, "EGAGRAPH" + ext);
            state.GraphicsHeaderPath = FolderThenTemp(folder, "EGAHEAD" + ext);
        } else {
            state.PageFilePath = UsableFile(folder, "VSWAP" + ext);
            if (state.PageFilePath.empty())
                state.PageFilePath = UsableFile(folder, "GFXTILES" + ext);
            if (state.PageFilePath.empty())
                return Missing("VSWAP" + upper);
            state.GraphicsDictionaryPath = UsableFile(folder, "VGADICT" + ext);
            state.GraphicsDataPath = UsableFile(folder, "VGAGRAPH" + ext);
            state.GraphicsHeaderPath = UsableFile(folder, "VGAHEAD" + ext);
        }
        // Both branches leave their three graphics paths to be checked here, and the first empty
        // one names the failure, for example "no EGADICT.ABC".
        if (state.GraphicsDictionaryPath.empty())
            return Missing(graphics + "DICT" + upper);
        if (state.GraphicsDataPath.empty())
            return Missing(graphics + "GRAPH" + upper);
        if (state.GraphicsHeaderPath.empty())
            return Missing(graphics + "HEAD" + upper);

        // Runs once all paths are stored, so the handler can read them through DataPath(). It is
        // still inside the try block: a standard exception it throws ends in the LoadDataPath quit
        // message.
        if (dataSetFoundHandler)
            dataSetFoundHandler();
        return true;
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage("LoadDataPath: " + std::string(error.what()));
    }
}

// Describes the latest search, for example "Could not find data files at: games (no MAPHEAD.ABC)";
// the bracketed part is left out when no failure was recorded, as with a missing folder.
std::string DataFilesNotFoundMessage(const std::string& folder) {
    const std::string text = "Could not find data files at: " + folder;
    return state.SearchFailure.empty() ? text : text + " (" + state.SearchFailure + ")";
}

} // namespace velmora
