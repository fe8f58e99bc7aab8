// The screens' and texture builder's view of the open data file readers.
#pragma once

#include "render/GraphicsSource.h"

#include <map>

namespace velmora {

// Keeps no state but the converted fonts; the rest comes from the readers when asked.
class DataGraphicsSource final : public GraphicsSource {
public:
    bool EgaDataSet() const override;
    int FirstPictureChunk() const override;
    bool LoadPicture(int chunk, IndexedImage& image) override;
    bool LoadTileAtlas(int chunk, IndexedImage& image) override;
    // The record belongs to this object, so the pointer must not outlive it. Null when the chunk
    // is not a font.
    const FontRecord* Font(int chunk) override;
    bool LoadPaletteBytes(int chunk, std::vector<std::uint8_t>& bytes) override;
    int WallPageCount() const override;
    int FirstSpritePage() const override;
    int SpritePageCount() const override;
    int WallSize() const override;
    bool LoadWall(int page, IndexedImage& image) override;
    bool LoadSprite(int page, IndexedImage& image) override;
    bool LoadMaskedPicture(int chunk, IndexedImage& image) override;
    int PictureChunkEnd() const override;

private:
    // Keyed by chunk number. It must keep its entries in place, since Font hands out their
    // addresses.
    std::map<int, FontRecord> fonts_;
};

} // namespace velmora
