/*
 * Turns palette-indexed images into device surfaces and textures, and keeps a table of pictures
 * looked up by chunk number. Sizes and positions given in 320 x 200 design units are scaled to the
 * current screen by nearest-neighbour sampling. The table has to be sized before a picture can be
 * found; an entry is then filled by MakePictureSurface, optionally moved by PlacePicture and drawn
 * by CopyPicture. An overlay also needs its scaled pixels kept and FindOpaqueRuns run on them,
 * because DrawOverlayPicture copies only those runs.
 */
#include "platform/modSurfaces.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

struct SurfacesState {
    int firstChunk = 0;
    std::vector<PictureEntry> pictures;
};

SurfacesState surfaces;

// The palette index that PadTo64 fills margins with and FindOpaqueRuns treats as a gap.
constexpr std::uint8_t EgaTransparent = 5;

} // namespace

int ScaleTo(int v, int screenSize, int designSize) {
    return static_cast<int>(std::floor(static_cast<double>(v) * screenSize / designSize));
}

int ScaleX(int v) { return ScaleTo(v, ScreenWidth(), 320); }
int ScaleY(int v) { return ScaleTo(v, ScreenHeight(), 200); }

// For each scaled position, the source index to sample. With 200 rows on 480, row 12 multiplies to
// just under 5 and so takes source row 4. An empty source still gives scaledSize entries, all 0.
std::vector<int> ScaleIndices(int size, int scaledSize) {
    std::vector<int> indices(static_cast<std::size_t>(std::max(0, scaledSize)), 0);
    if (size <= 0 || scaledSize <= 0)
        return indices;
    // The factor is single precision, its product with the index exact: a
    // float product rounds 12 x (200/480) up to 5.
    const float factor = static_cast<float>(size) / static_cast<float>(scaledSize);
    for (int j = 0; j < scaledSize; ++j)
        indices[j] = std::min(size - 1, static_cast<int>(std::floor(static_cast<double>(factor) * j)));
    return indices;
}

// Each output row starts at a multiple of RowStrideFor(scaledWidth), and bytes past scaledWidth
// stay 0. Bad sizes or too few pixels return the buffer zero-filled instead of reading past the
// input.
std::vector<std::uint8_t> ScalePixels(std::span<const std::uint8_t> pixels, int width, int height,
                                      int scaledWidth, int scaledHeight) {
    const int stride = RowStrideFor(scaledWidth);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * std::max(0, scaledHeight), 0);
    if (width <= 0 || height <= 0 || scaledWidth <= 0 || scaledHeight <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * height)
        return out;
    const std::vector<int> columns = ScaleIndices(width, scaledWidth);
    const std::vector<int> rows = ScaleIndices(height, scaledHeight);
    for (int i = 0; i < scaledHeight; ++i) {
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(rows[i]) * width;
        std::uint8_t* target = out.data() + static_cast<std::size_t>(i) * stride;
        for (int j = 0; j < scaledWidth; ++j)
            target[j] = source[columns[j]];
    }
    return out;
}

// A colourKey of 0 turns keying off. Otherwise the palette colour is compared with its top byte
// forced to 0xFF, so a key matches only if it carries 0xFF there too; matching pixels become four
// zero bytes. Positions past the end of pixels take colour 0.
std::vector<std::uint8_t> IndexedToBgra(std::span<const std::uint8_t> pixels, int width,
                                        int height, int stride, const PaletteColours& palette,
                                        std::uint32_t colourKey) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * std::max(0, height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + x;
            const std::uint32_t colour = at < pixels.size() ? palette[pixels[at]] : 0;
            std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            if (colourKey != 0 && (colour | 0xFF000000u) == colourKey) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            p[0] = static_cast<std::uint8_t>(colour & 0xFF);
            p[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
            p[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
            p[3] = 255;
        }
    return out;
}

// Both chunk numbers are inclusive: 3 to 5 makes three entries. Clearing first drops the old
// entries even where the numbers overlap, and a last chunk below the first leaves the table empty.
void SizePictureTable(int firstChunk, int lastChunk) {
    surfaces.pictures.clear();
    surfaces.firstChunk = firstChunk;
    if (lastChunk >= firstChunk)
        surfaces.pictures.resize(static_cast<std::size_t>(lastChunk - firstChunk + 1));
}

// Null for a chunk outside the table. The pointer refers into the vector, so it must not be kept
// across SizePictureTable or ReleasePictureTable.
PictureEntry* Picture(int chunk) {
    const int i = chunk - surfaces.firstChunk;
    if (i < 0 || i >= static_cast<int>(surfaces.pictures.size()))
        return nullptr;
    return &surfaces.pictures[i];
}

void ReleasePictureTable() {
    surfaces.pictures.clear();
    surfaces.firstChunk = 0;
}

// Position and size are in design units, the rectangles in screen pixels with right and bottom
// exclusive: on a 640 x 400 screen, 40 x 20 at (10, 5) gets DestRect 20, 10, 100, 50. Too few
// pixels leave the entry with its size but no Surface, which the drawing methods skip.
void MakePictureSurface(PictureEntry& entry, std::span<const std::uint8_t> pixels, int x, int y,
                        int width, int height, bool keep, const PaletteColours& palette,
                        int paletteChunk) {
    entry.SourceWidth = width;
    entry.SourceHeight = height;
    entry.Surface.reset();
    entry.Width = 0;
    entry.Height = 0;
    if (width > 0 && height > 0) {
        const int w = ScaleX(width);
        const int h = ScaleY(height);
        entry.RowStride = RowStrideFor(w);
        // Sampled with the same index tables the surface is given below, so runs found in Pixels
        // line up with the surface.
        if (keep)
            entry.Pixels = ScalePixels(pixels, width, height, w, h);
        entry.Width = w;
        entry.Height = h;
        // Only the source image goes to the device; the surface scales it
        // as it is copied.
        if (w > 0 && h > 0 && pixels.size() >= static_cast<std::size_t>(width) * height)
            entry.Surface = CreateScaledImageSurface(
                width, height, IndexedToBgra(pixels, width, height, width, palette, 0),
                ScaleIndices(width, w), ScaleIndices(height, h));
    }
    entry.PaletteChunk = paletteChunk;
    const int left = ScaleX(x);
    const int top = ScaleY(y);
    entry.DestRect = {left, top, left + entry.Width, top + entry.Height};
    entry.SourceRect = {0, 0, entry.Width, entry.Height};
}

// Here x and y are already screen pixels. The right and bottom edges are clipped to the screen,
// and SourceRect shrinks with them: 100 wide at x 600 on a 640-wide screen copies 40 columns.
void PlacePicture(int chunk, int x, int y) {
    PictureEntry* entry = Picture(chunk);
    if (entry == nullptr)
        return;
    const int right = std::min(ScreenWidth(), x + entry->Width);
    const int bottom = std::min(ScreenHeight(), y + entry->Height);
    entry->SourceRect = {0, 0, right - x, bottom - y};
    entry->DestRect = {x, y, right, bottom};
}

// Only the corner of DestRect is used; the size copied comes from SourceRect, which is why
// PlacePicture clips both.
void CopyPicture(const PictureEntry& entry) {
    if (entry.Surface)
        CopyRects(*entry.Surface, entry.SourceRect, entry.DestRect.left, entry.DestRect.top);
}

// ScaleX(1) is the whole number of screen pixels per design column: 2 on a 640-wide screen, so a
// view centred at 320 gives 160.
void ViewCentre320(int& cx, int& cy) {
    const Viewport& v = ViewPort3D();
    cx = static_cast<int>(std::floor(static_cast<double>(v.X + v.Width / 2) / ScaleX(1)));
    cy = static_cast<int>(std::floor(static_cast<double>(v.Y + v.Height / 2) / ScaleY(1)));
}

std::unique_ptr<DeviceTexture> MakeTexture(std::span<const std::uint8_t> pixels, int width,
                                           int height, std::uint32_t colourKey,
                                           const PaletteColours& palette) {
    if (width <= 0 || height <= 0)
        return nullptr;
    return CreateDeviceTexture(width, height,
                               IndexedToBgra(pixels, width, height, width, palette, colourKey));
}

// Centres a narrow image: width 30 goes to columns 17 to 46. A wider one keeps its first 64
// columns.
std::vector<std::uint8_t> PadTo64(std::span<const std::uint8_t> pixels, int& width, int height) {
    if (width == 64 || width <= 0 || height <= 0)
        return {pixels.begin(), pixels.end()};
    // The original buffer holds 64 rows of 64 bytes at most.
    const int rows = std::min(height, 64);
    const int copied = std::min(width, 64);
    const int left = std::max(0, (64 - width) / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(64) * rows, EgaTransparent);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < copied; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (at < pixels.size())
                out[static_cast<std::size_t>(y) * 64 + left + x] = pixels[at];
        }
    // Set only after the loop, which still needs the old width to step through the source rows.
    width = 64;
    return out;
}

// Reads entry.Pixels, so the picture must have been made with keep set; without pixels no run is
// found. A row of 5 5 9 9 5 gives one run, start 2 and end 3, both inclusive.
void FindOpaqueRuns(PictureEntry& entry) {
    entry.OpaqueRuns.clear();
    const int stride = entry.RowStride > 0 ? entry.RowStride : RowStrideFor(entry.Width);
    for (int row = 0; row < entry.Height; ++row) {
        int start = -1;
        for (int column = 0; column < entry.Width; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * stride + column;
            const bool opaque = at < entry.Pixels.size() && entry.Pixels[at] != EgaTransparent;
            if (opaque && start < 0)
                start = column;
            if (!opaque && start >= 0) {
                entry.OpaqueRuns.push_back({start, column - 1, column, row});
                start = -1;
            }
        }
        // A run reaching the right edge meets no transparent pixel to close it.
        if (start >= 0)
            entry.OpaqueRuns.push_back({start, entry.Width - 1, entry.Width - 1, row});
    }
}

// The surface was made without a colour key, so copying run by run is what leaves the transparent
// pixels out. The picture is centred on the 3D view and its last row lands just above
// statusBarTop; the entry's own rectangles are not used.
void DrawOverlayPicture(int chunk, int statusBarTop) {
    const PictureEntry* entry = Picture(chunk);
    if (entry == nullptr || !entry->Surface)
        return;
    int cx = 0;
    int cy = 0;
    ViewCentre320(cx, cy);
    const int left = ScaleX(cx) - entry->Width / 2;
    for (const OpaqueRun& run : entry->OpaqueRuns) {
        const int y = statusBarTop + run.row - entry->Height;
        // The run's end is inclusive while the rectangle's right edge is exclusive, hence the + 1.
        CopyRects(*entry->Surface, {run.start, run.row, run.end + 1, run.row + 1}, left + run.start,
                  y);
    }
}

} // namespace velmora
