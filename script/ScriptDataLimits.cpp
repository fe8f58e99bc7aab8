#include "script/ScriptDataLimits.h"

#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"

namespace velmora {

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
    return limits;
}

bool LoadScriptDataLimits(const std::string& folder, ScriptDataLimits& limits, std::string& error) {
    try {
        // The same order as the program's Load: paths, audio, maps, graphics, pages.
        if (!LoadDataPath(folder, "")) {
            error = "Could not find data files at: " + folder;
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
