// A graphics source over the opened page file: walls and sprites only, for
// the 3D view's device tests.
#pragma once

#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "render/GraphicsSource.h"

namespace velmora::test {

// Answers picture, tile, font and palette requests with false or null, so a view drawn from it has
// to manage with walls and sprites alone. The wall and sprite counts are read from the page file
// on each call, not kept here.
class PageSource final : public GraphicsSource {
  public:
    bool EgaDataSet() const override { return false; }
    int FirstPictureChunk() const override { return Graphics().FirstPictureChunk; }
    bool LoadPicture(int, IndexedImage&) override { return false; }
    bool LoadTileAtlas(int, IndexedImage&) override { return false; }
    const FontRecord* Font(int) override { return nullptr; }
    bool LoadPaletteBytes(int, std::vector<std::uint8_t>&) override { return false; }
    int WallPageCount() const override { return PageFile().WallPageCount; }
    int FirstSpritePage() const override { return PageFile().FirstSpritePage; }
    int SpritePageCount() const override { return PageFile().SpritePageCount; }
    int WallSize() const override { return PageFile().WallSize; }
    bool LoadWall(int page, IndexedImage& image) override {
        return Copy(velmora::LoadWall(page, picture_), image);
    }
    bool LoadSprite(int page, IndexedImage& image) override {
        return Copy(velmora::LoadSprite(page, picture_), image);
    }

  private:
    // Both loaders fill picture_ while the argument is evaluated, so it already holds the new page
    // when this body reads it. On failure image keeps what it had before.
    bool Copy(bool loaded, IndexedImage& image) const {
        if (!loaded)
            return false;
        image.pixels = picture_.Pixels;
        image.width = picture_.Width;
        image.height = picture_.Height;
        return true;
    }
    IndexedPicture picture_;
};

} // namespace velmora::test
