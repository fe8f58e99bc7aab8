// VGAHEAD / VGADICT / VGAGRAPH (or the EGA files): the tables and fonts, then
// every picture, masked picture, cached chunk, tile atlas, area name text and
// a rendered text. Flags: bit 0 EGA set.
#include "data/modDataPath.h"
#include "data/modVGAGraph.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 3);
    DataPathState paths;
    paths.EgaDataSet = (input.flags & 1) != 0;
    paths.GraphicsHeaderPath = fuzz::WriteScratchFile("VGAHEAD.FZ", input.parts[0]);
    paths.GraphicsDictionaryPath = fuzz::WriteScratchFile("VGADICT.FZ", input.parts[1]);
    paths.GraphicsDataPath = fuzz::WriteScratchFile("VGAGRAPH.FZ", input.parts[2]);
    SetDataPath(paths);
    fuzz::RunReader([] {
        if (!InitializeVGAGRAPH())
            return;
        const GraphicsState& graphics = Graphics();
        IndexedPicture picture;
        for (int c = graphics.FirstPictureChunk; c < graphics.FirstPictureChunk + graphics.PictureCount; ++c)
            fuzz::RunReader([&] { LoadVGAGRAPHPicture(c, picture); });
        for (int c = graphics.FirstMaskedChunk; c < graphics.FirstMaskedChunk + graphics.MaskedCount; ++c)
            fuzz::RunReader([&] { LoadVGAGRAPHMaskPicture(c, picture); });
        // The chunks after the pictures: tiles, palettes, texts.
        for (int c = graphics.PictureChunkEnd; c <= graphics.LastChunkIndex && c < graphics.PictureChunkEnd + 8; ++c) {
            fuzz::RunReader([&] { LoadTileAtlas(c, picture); });
            fuzz::RunReader([&] { LoadAreaNames(c); });
            std::vector<std::uint8_t> bytes;
            fuzz::RunReader([&] { LoadCachedChunk(c, bytes); });
        }
        TextImage image;
        for (int f = 1; f <= graphics.FontCount; ++f)
            fuzz::RunReader([&] { ConvertTextToFont(f, "Get Psyched!\r\nFloor 1", 0, 15, image); });
    });
    ReleaseVGAGRAPH();
    return 0;
}
