#include "data/modDataPath.h"

#include "core/modGlobal.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace velmora {

namespace {

DataPathState state;
std::function<void()> dataSetFoundHandler;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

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
        if (name.size() > prefix.size() && Upper(name).compare(0, prefix.size(), prefix) == 0)
            return name;
    }
    return {};
}

std::string ExtensionOf(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The file in the folder, else the one the unpacker extracted into TempFolder.
std::string FolderThenTemp(const std::string& folder, const std::string& name) {
    std::string path = FindFileNoCase(folder, name);
    if (path.empty() && !TempFolder().empty())
        path = FindFileNoCase(TempFolder(), name);
    return path;
}

} // namespace

const DataPathState& DataPath() { return state; }

void SetDataPath(const DataPathState& paths) { state = paths; }

void SetDataSetFoundHandler(std::function<void()> handler) {
    dataSetFoundHandler = std::move(handler);
}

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
    const bool ega = state.EgaDataSet;
    state = DataPathState{};
    state.EgaDataSet = ega;
    state.GameDataFolder = folder;
    try {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            if (error && error != std::errc::no_such_file_or_directory)
                QuitWithMessage("LoadDataPath: " + error.message());
            return false;
        }
        const std::string found = extension.empty() ? FindDefaultFileType(folder) : extension;
        if (found.empty())
            return false;
        state.DataFileExtension = Upper(found);
        const std::string ext = "." + found;

        state.MapDataPath = FindFileNoCase(folder, "GAMEMAPS" + ext);
        if (state.MapDataPath.empty()) {
            state.MapDataPath = FindFileNoCase(folder, "MAPTEMP" + ext);
            if (state.MapDataPath.empty())
                return false;
            state.MapFileIsTemp = true;
        }
        state.MapHeaderPath = FolderThenTemp(folder, "MAPHEAD" + ext);
        if (state.MapHeaderPath.empty())
            return false;

        state.AudioDataPath = FindFileNoCase(folder, "AUDIOT" + ext);
        if (state.AudioDataPath.empty())
            state.AudioDataPath = FindFileNoCase(folder, "AUDIO" + ext);
        if (state.AudioDataPath.empty())
            return false;
        state.AudioHeaderPath = FolderThenTemp(folder, "AUDIOHED" + ext);
        if (state.AudioHeaderPath.empty())
            return false;

        if (state.EgaDataSet) {
            state.AudioDictionaryPath = FolderThenTemp(folder, "AUDIODCT" + ext);
            state.AudioDictionaryPresent = !state.AudioDictionaryPath.empty();
            state.GraphicsDictionaryPath = FolderThenTemp(folder, "EGADICT" + ext);
            state.GraphicsDataPath = FindFileNoCase(folder, "EGAGRAPH" + ext);
            state.GraphicsHeaderPath = FolderThenTemp(folder, "EGAHEAD" + ext);
        } else {
            state.PageFilePath = FindFileNoCase(folder, "VSWAP" + ext);
            if (state.PageFilePath.empty())
                state.PageFilePath = FindFileNoCase(folder, "GFXTILES" + ext);
            if (state.PageFilePath.empty())
                return false;
            state.GraphicsDictionaryPath = FindFileNoCase(folder, "VGADICT" + ext);
            state.GraphicsDataPath = FindFileNoCase(folder, "VGAGRAPH" + ext);
            state.GraphicsHeaderPath = FindFileNoCase(folder, "VGAHEAD" + ext);
        }
        if (state.GraphicsDictionaryPath.empty() || state.GraphicsDataPath.empty() ||
            state.GraphicsHeaderPath.empty())
            return false;

        if (dataSetFoundHandler)
            dataSetFoundHandler();
        return true;
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage("LoadDataPath: " + std::string(error.what()));
    }
}

} // namespace velmora
