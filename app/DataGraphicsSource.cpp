/*
 * Answers the GraphicsSource calls from the state of the data file readers, which it reaches
 * through global accessors. Pictures, walls and sprites are loaded into a reader's IndexedPicture,
 * whose pixels are then moved into the caller's image. Fonts are converted once into FontRecords
 * and kept, while the plain numbers are read afresh on each call.
 */
#include "app/DataGraphicsSource.h"

#include "data/modDataPath.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"

namespace velmora {

namespace {

// The load runs as the first argument, so the picture is filled before this body starts. On
// failure the caller's image is left untouched; on success the pixels are moved and the local
// picture is given up.
bool ToImage(bool ok, IndexedPicture& picture, IndexedImage& image) {
    if (!ok)
        return false;
    image.width = picture.Width;
    image.height = picture.Height;
    image.pixels = std::move(picture.Pixels);
    return true;
}

} // namespace

bool DataGraphicsSource::EgaDataSet() const { return DataPath().EgaDataSet; }
int DataGraphicsSource::FirstPictureChunk() const { return Graphics().FirstPictureChunk; }

bool DataGraphicsSource::LoadPicture(int chunk, IndexedImage& image) {
    IndexedPicture picture;
    return ToImage(LoadVGAGRAPHPicture(chunk, picture), picture, image);
}

bool DataGraphicsSource::LoadTileAtlas(int chunk, IndexedImage& image) {
    IndexedPicture picture;
    // The qualifier is needed because the member of the same name would otherwise hide the
    // reader's function.
    return ToImage(velmora::LoadTileAtlas(chunk, picture), picture, image);
}

// Returns null for a chunk outside the font table; that result is not cached.
const FontRecord* DataGraphicsSource::Font(int chunk) {
    const auto cached = fonts_.find(chunk);
    if (cached != fonts_.end())
        return &cached->second;
    const GraphicsState& graphics = Graphics();
    // Fonts are numbered from 1: the first font chunk gives index 1, and entry 0 is never
    // returned.
    const int index = chunk - graphics.FirstFontChunk + 1;
    if (index < 1 || index >= static_cast<int>(graphics.Fonts.size()))
        return nullptr;
    const WolfFont& font = graphics.Fonts[index];
    FontRecord record;
    record.height = font.Height;
    for (int c = 0; c < 256; ++c) {
        record.widths[c] = font.Widths[c];
        if (font.HasGlyph[c])
            record.glyphs[c] = font.Glyphs[c];
        else if (font.Widths[c] > 0)
            // A width without a glyph draws nothing rather than stopping.
            record.glyphs[c].assign(static_cast<std::size_t>(font.Widths[c]) * font.Height, 0);
    }
    // A std::map does not move its entries when others are added, so pointers handed out earlier
    // stay valid.
    return &fonts_.emplace(chunk, std::move(record)).first->second;
}

bool DataGraphicsSource::LoadPaletteBytes(int chunk, std::vector<std::uint8_t>& bytes) {
    return LoadCachedChunk(chunk, bytes);
}

int DataGraphicsSource::WallPageCount() const { return PageFile().WallPageCount; }
int DataGraphicsSource::FirstSpritePage() const { return PageFile().FirstSpritePage; }
int DataGraphicsSource::SpritePageCount() const { return PageFile().SpritePageCount; }
int DataGraphicsSource::WallSize() const { return PageFile().WallSize; }

bool DataGraphicsSource::LoadWall(int page, IndexedImage& image) {
    IndexedPicture picture;
    return ToImage(velmora::LoadWall(page, picture), picture, image);
}

bool DataGraphicsSource::LoadSprite(int page, IndexedImage& image) {
    IndexedPicture picture;
    return ToImage(velmora::LoadSprite(page, picture), picture, image);
}

bool DataGraphicsSource::LoadMaskedPicture(int chunk, IndexedImage& image) {
    IndexedPicture picture;
    return ToImage(LoadVGAGRAPHMaskPicture(chunk, picture), picture, image);
}

int DataGraphicsSource::PictureChunkEnd() const { return Graphics().PictureChunkEnd; }

} // namespace velmora
