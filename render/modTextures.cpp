/*
 * Fills the wall and sprite texture table that the 3D view draws from, in one of two ways chosen
 * by the data set. For VGA data it sizes the table and installs a maker that loads pages one at a
 * time later. For EGA data it loads the listed chunks at once and puts the weapon pictures into
 * the picture cache instead. Both ways use the palette current at the time of the call and need a
 * screen source to be set first.
 */
#include "render/modTextures.h"

#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"

namespace velmora {

namespace {

// A level shows a few of the hundreds of pages: each page's texture is made
// from the palette and colour key of now when the view first draws it.
bool BuildVgaTextures(GraphicsSource& source, const PaletteColours& palette) {
    // Wall pages count from 0 and sprite pages from firstSprite, in one shared table: with
    // firstSprite 100 and 400 sprite pages it gets 500 slots, 0 to 499.
    const int firstSprite = source.FirstSpritePage();
    const int wallPages = source.WallPageCount();
    ResizeWallSpriteTextures(firstSprite + source.SpritePageCount());
    const std::uint32_t colourKey = SpriteColourKey();
    // The maker outlives this call, so it holds copies of the palette and numbers and asks for the
    // screen source afresh each time.
    SetWallSpriteTextureMaker(
        [palette, colourKey, firstSprite, wallPages](int page) -> std::unique_ptr<DeviceTexture> {
            GraphicsSource* current = ScreenSource();
            IndexedImage image;
            if (current == nullptr)
                return nullptr;
            if (page < wallPages)
                return current->LoadWall(page, image)
                           ? MakeTexture(image.pixels, image.width, image.height, 0, palette)
                           : nullptr;
            // A page between the last wall and the first sprite, or one that fails to load, ends
            // in a null texture.
            if (page >= firstSprite && current->LoadSprite(page, image))
                return MakeTexture(image.pixels, image.width, image.height, colourKey, palette);
            return nullptr;
        });
    return true;
}

// Skips undefined chunks (-1), numbers beyond the table and slots already filled, so a chunk
// listed twice is built once, in the form of the list that came first.
bool NeedsTexture(int chunk) {
    return chunk >= 0 && chunk < WallSpriteTextureCount() && WallSpriteTexture(chunk) == nullptr;
}

// False when a chunk could not be loaded as a picture.
bool MakeEgaWallTexture(GraphicsSource& source, const PaletteColours& palette, int chunk) {
    IndexedImage image;
    if (!source.LoadPicture(chunk, image))
        return false;
    SetWallSpriteTexture(chunk, MakeTexture(image.pixels, image.width, image.height, 0, palette));
    return true;
}

bool MakeEgaSpriteTexture(GraphicsSource& source, const PaletteColours& palette, int chunk) {
    IndexedImage image;
    if (!source.LoadPicture(chunk, image))
        return false;
    int width = image.width;
    const std::vector<std::uint8_t> padded = PadTo64(image.pixels, width, image.height);
    // At most 64 rows are passed on: a 40-row picture keeps 40, an 80-row one gives 64.
    SetWallSpriteTexture(chunk, MakeTexture(padded, width, std::min(image.height, 64),
                                            SpriteColourKey(), palette));
    return true;
}

bool BuildEgaTextures(GraphicsSource& source, const PaletteColours& palette,
                      const EgaTextureChunks& chunks) {
    // The table must be sized before the loops, because NeedsTexture tests chunks against its
    // count.
    ResizeWallSpriteTextures(source.PictureChunkEnd());
    IndexedImage image;
    for (const int chunk : chunks.wallChunks)
        if (NeedsTexture(chunk) && !MakeEgaWallTexture(source, palette, chunk))
            return false;
    for (const int chunk : chunks.spriteChunks)
        if (NeedsTexture(chunk) && !MakeEgaSpriteTexture(source, palette, chunk))
            return false;
    // Results are ignored for the extra lists, while a failure in the lists above ends the build.
    for (const int chunk : chunks.extraWallChunks)
        if (NeedsTexture(chunk))
            MakeEgaWallTexture(source, palette, chunk);
    for (const int chunk : chunks.extraSpriteChunks)
        if (NeedsTexture(chunk))
            MakeEgaSpriteTexture(source, palette, chunk);
    for (const int chunk : chunks.weaponChunks) {
        PictureEntry* entry = Picture(chunk);
        if (entry == nullptr || entry->Surface)
            continue;
        if (!source.LoadMaskedPicture(chunk, image))
            return false;
        MakePictureSurface(*entry, image.pixels, 0, 0, image.width, image.height, true, palette,
                           CurrentPaletteChunk());
        FindOpaqueRuns(*entry);
    }
    return true;
}

} // namespace

bool BuildWallAndSpriteTextures(const EgaTextureChunks& egaChunks) {
    GraphicsSource* source = ScreenSource();
    if (source == nullptr)
        return false;
    const PaletteColours palette = CurrentPaletteColours();
    if (source->EgaDataSet())
        return BuildEgaTextures(*source, palette, egaChunks);
    // True here does not mean that a page has loaded; that is tried only when the maker runs.
    return BuildVgaTextures(*source, palette);
}

} // namespace velmora
