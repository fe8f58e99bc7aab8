// The texture cache: 8-bit palette images of the game data turned into what
// the device draws. Pictures are scaled from the 320 x 200 design space to
// the screen by whole nearest-neighbour steps and kept in PictureTable by
// graphics chunk number; wall and sprite textures are made at their own size
// with the sprite colour key.
#pragma once

#include "platform/modDirectX.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

// 0x00RRGGBB for each of the 256 palette indices.
using PaletteColours = std::array<std::uint32_t, 256>;

// Floor(v * ScreenWidth / 320) and Floor(v * ScreenHeight / 200), in double.
int ScaleX(int v);
int ScaleY(int v);
int ScaleTo(int v, int screenSize, int designSize);

// Nearest-neighbour scaling of w x h indices to dw x dh; the rows of the
// result are dw rounded up to a multiple of 4 bytes apart, padding 0.
std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, int width, int height,
                                      int scaledWidth, int scaledHeight);
// The source index of each of scaledSize scaled indices, as ScalePixels
// picks its rows and columns.
std::vector<int> ScaleIndices(int size, int scaledSize);
inline int RowStrideFor(int width) { return (width + 3) / 4 * 4; }

// Palette images to four bytes a pixel (blue, green, red, alpha 255). With a
// colour key (0xAARRGGBB, alpha set), texels whose colour equals it become
// transparent black.
std::vector<std::uint8_t> IndexedToBgra(std::span<const std::uint8_t> pixels, int width,
                                        int height, int stride, const PaletteColours& palette,
                                        std::uint32_t colourKey);

struct OpaqueRun {
    int start = 0;
    int end = 0;
    int scan = 0;
    int row = 0;
    bool operator==(const OpaqueRun&) const = default;
};

struct PictureEntry {
    std::unique_ptr<ImageSurface> Surface;
    int Width = 0;
    int Height = 0;
    int SourceWidth = 0;
    int SourceHeight = 0;
    int PaletteChunk = -1;
    ScreenRect SourceRect;
    ScreenRect DestRect;
    std::vector<std::uint8_t> Pixels;
    std::vector<OpaqueRun> OpaqueRuns;
    int RowStride = 0;
};

// PictureTable covers graphics chunks firstChunk..lastChunk.
void SizePictureTable(int firstChunk, int lastChunk);
// nullptr outside the table.
PictureEntry* Picture(int chunk);
void ReleasePictureTable();

// Scales, converts and uploads one picture; (x, y) in design units. Pictures
// of zero width or height get rectangles but no surface.
void MakePictureSurface(PictureEntry& entry, std::span<const std::uint8_t> pixels, int x, int y,
                        int width, int height, bool keep, const PaletteColours& palette,
                        int paletteChunk);
// Places a cached picture at (x, y) in screen pixels, clipped to the screen.
void PlacePicture(int chunk, int x, int y);
// Copies a cached picture's SourceRect to its DestRect.
void CopyPicture(const PictureEntry& entry);
// Centre of ViewPort3D in design units.
void ViewCentre320(int& cx, int& cy);

// A texture of the 3D view. Sprites pass the sprite colour key (0xAARRGGBB;
// 0 for walls: nothing transparent).
std::unique_ptr<DeviceTexture> MakeTexture(std::span<const std::uint8_t> pixels, int width,
                                           int height, std::uint32_t colourKey,
                                           const PaletteColours& palette);
// Widens an EGA sprite-like image to 64 columns, centred, padding index 5.
std::vector<std::uint8_t> PadTo64(std::span<const std::uint8_t> pixels, int& width, int height);
// Horizontal runs of pixels other than index 5 over the entry's Pixels.
void FindOpaqueRuns(PictureEntry& entry);
// The hand picture of EGA data sets, drawn run by run above the status bar.
void DrawOverlayPicture(int chunk, int statusBarTop);

} // namespace velmora
