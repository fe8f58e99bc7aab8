#include "script/ScriptDataLimits.h"

#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modUnpack.h"
#include "data/modVSwap.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace velmora {

namespace {

std::string NameOf(const std::string& path) { return FileNameFromPath(path, true); }

// What contradicts the other files in the loaded set's headers, or empty text.
std::string DataDamage() {
    // A whole header's last offset is its data file's length.
    const auto lastOffset = [](const std::string& header, std::int64_t last, const std::string& data,
                               std::int64_t length) {
        return NameOf(header) + " is cut short or damaged: its last offset is " + std::to_string(last) +
               ", not the length of " + NameOf(data) + " (" + std::to_string(length) + ")";
    };
    if (const std::string audio = AudioHeaderDamage(); !audio.empty())
        return audio;
    const GraphicsState& graphics = Graphics();
    if (graphics.GraphicsFile && graphics.LastChunkIndex >= 0) {
        const std::uint32_t last = graphics.HeaderOffsets[static_cast<std::size_t>(graphics.LastChunkIndex)];
        const auto end = static_cast<std::uint32_t>(graphics.GraphicsFile->Size()) & 0xFFFFFF;
        if (last != end)
            return lastOffset(DataPath().GraphicsHeaderPath, last, DataPath().GraphicsDataPath, end);
    }
    if (graphics.PictureChunkEnd > graphics.LastChunkIndex)
        return NameOf(DataPath().GraphicsHeaderPath) + " is cut short or damaged: it holds " +
               std::to_string(std::max(graphics.LastChunkIndex, 0)) + " chunks, but the pictures end at chunk " +
               std::to_string(graphics.PictureChunkEnd - 1);
    if (GameMaps().MapCount == 0)
        return NameOf(DataPath().MapHeaderPath) + " is damaged: it lists no maps";
    return {};
}

} // namespace

ScriptDataLimits LoadedScriptDataLimits() {
    ScriptDataLimits limits;
    limits.egaDataSet = DataPath().EgaDataSet;
    limits.mapCount = GameMaps().MapCount;
    if (!limits.egaDataSet) {
        const PageFileState& pages = PageFile();
        limits.wallPageCount = pages.WallPageCount;
        limits.spritePageCount = pages.SpritePageCount;
        limits.firstSpritePage = pages.FirstSpritePage;
        limits.digitisedSoundCount = pages.DigitisedSoundCount;
    }
    limits.soundCount = AudioChunks().NumSounds;
    limits.songCount = AudioChunks().MusicCount;
    const GraphicsState& graphics = Graphics();
    limits.lastChunkIndex = graphics.LastChunkIndex;
    limits.firstPictureChunk = graphics.FirstPictureChunk;
    limits.pictureCount = graphics.PictureCount;
    limits.maskedPictureCount = graphics.MaskedCount;
    limits.firstFontChunk = graphics.FirstFontChunk;
    limits.fontCount = graphics.FontCount;
    limits.dataDamage = DataDamage();
    return limits;
}

namespace {

// A temporary folder of the check's own for the files some games keep inside
// their executable, unpacked as the game's Load does; the previous temporary
// folder comes back, and this one goes, at the end of the scope. The readers
// have read the small files whole by then.
class UnpackedExecutables {
public:
    explicit UnpackedExecutables(const std::string& gameFolder) : previous_(TempFolder()) {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "velmora-check-XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr)
            QuitWithMessage("Shellpry: cannot make a temporary folder: " + std::string(std::strerror(errno)));
        folder_ = pattern;
        SetTempFolder(folder_);
        UnpackGameExecutables(gameFolder);
    }
    ~UnpackedExecutables() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
        SetTempFolder(previous_);
    }
    UnpackedExecutables(const UnpackedExecutables&) = delete;
    UnpackedExecutables& operator=(const UnpackedExecutables&) = delete;

private:
    std::string previous_;
    std::string folder_;
};

} // namespace

bool LoadScriptDataLimits(const std::string& folder, ScriptDataLimits& limits, std::string& error) {
    try {
        std::error_code missing;
        const bool isFolder = std::filesystem::is_directory(folder, missing);
        std::optional<UnpackedExecutables> unpacked;
        if (isFolder) unpacked.emplace(folder);
        // The same order as the program's Load: paths, audio, maps, graphics, pages.
        if (!LoadDataPath(folder, "")) {
            error = DataFilesNotFoundMessage(folder);
            return false;
        }
        if (!InitializeAUDIOT() || !InitializeGAMEMAPS() || !InitializeVGAGRAPH() ||
            (!DataPath().EgaDataSet && !InitializeVSWAP())) {
            error = "Could not read the data files at: " + folder;
            return false;
        }
    } catch (const QuitRequest& quit) {
        // A damaged file stops the reader; here it only ends the check.
        error = quit.what();
        return false;
    }
    limits = LoadedScriptDataLimits();
    return true;
}

} // namespace velmora
