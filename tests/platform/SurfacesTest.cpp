/*
 * Checks how pictures drawn for a 320x200 design space are scaled, padded, clipped and copied to
 * screens of other sizes. The first tests call the pure pixel functions on small arrays worked out
 * by hand. The picture table tests need a running device: they size the table, make surfaces in
 * its entries, copy them to the back buffer and read pixels back. The table is shared, so it is
 * released at the end of each test that sizes it, while the device still exists.
 */
#include "platform/modSurfaces.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

// ScaleTo takes a position, the screen size and the design size, and returns floor(position x
// screen / design). The far design edge must give exactly the screen size, or a full-screen
// picture would leave a gap or overrun.
TEST(Scale, DesignSpaceCornersLandOnTheScreenEdges) {
    const int sizes[][2] = {{320, 200}, {640, 400}, {800, 600}, {1024, 768}, {1366, 768},
                            {1920, 1080}, {2560, 1440}};
    for (const auto& s : sizes) {
        EXPECT_EQ(ScaleTo(320, s[0], 320), s[0]);
        EXPECT_EQ(ScaleTo(200, s[1], 200), s[1]);
    }
    EXPECT_EQ(ScaleTo(1, 640, 320), 2);
    EXPECT_EQ(ScaleTo(1, 1366, 320), 4);  // 4.27 floored
    // -4.27 floors to -5; truncation would give -4.
    EXPECT_EQ(ScaleTo(-1, 1366, 320), -5); // Floor, not truncation
}

TEST(ScalePixels, NearestNeighbourWithPaddedRows) {
    const std::vector<std::uint8_t> two = {1, 2, 3, 4};
    // Two by two becomes three by four. Output columns 0, 1, 2 read source columns 0, 0, 1 (0,
    // 0.67 and 1.33 floored), and each source row appears twice.
    const auto up = ScalePixels(two, 2, 2, 3, 4);
    // Stride 4 (3 rounded up), padding 0; fx = 2/3, fy = 1/2.
    const std::vector<std::uint8_t> expected = {1, 1, 2, 0, 1, 1, 2, 0, 3, 3, 4, 0, 3, 3, 4, 0};
    EXPECT_EQ(up, expected);
    const std::vector<std::uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8};
    // Shrinking skips pixels instead of blending them: with a factor of 2, columns 0, 2, 4 and 6
    // remain.
    const auto down = ScalePixels(row, 8, 1, 4, 1);
    EXPECT_EQ(down, (std::vector<std::uint8_t>{1, 3, 5, 7}));
    // 200 rows to 480: fy is just below 5/12, so output row 12 still shows
    // source row 4 (a float product would round 12 x fy up to 5).
    std::vector<std::uint8_t> column(200);
    for (int i = 0; i < 200; ++i)
        column[i] = static_cast<std::uint8_t>(i);
    const auto tall = ScalePixels(column, 1, 200, 1, 480);
    ASSERT_EQ(tall.size(), 480u * 4);
    // A row one pixel wide is padded to 4 bytes, so row y starts at y x 4. Row 11 reads 11 x 5/12
    // = 4.58, so source row 4, and row 13 reads 5.42, so source row 5.
    EXPECT_EQ(tall[11 * 4], 4);
    EXPECT_EQ(tall[12 * 4], 4);
    EXPECT_EQ(tall[13 * 4], 5);
}

TEST(PadTo64, CentresNarrowImagesWithIndexFive) {
    std::vector<std::uint8_t> pixels(40 * 2, 9);
    int width = 40;
    // The width is passed by reference and becomes 64. The 24 missing columns are split evenly: 12
    // on the left, the image in 12 to 51, and 12 on the right.
    const auto padded = PadTo64(pixels, width, 2);
    EXPECT_EQ(width, 64);
    ASSERT_EQ(padded.size(), 128u);
    for (int x = 0; x < 64; ++x) {
        const std::uint8_t expected = (x < 12 || x >= 52) ? 5 : 9;
        EXPECT_EQ(padded[x], expected) << x;
        EXPECT_EQ(padded[64 + x], expected) << x;
    }
    // An image already 64 wide comes back unchanged.
    int full = 64;
    std::vector<std::uint8_t> same(64, 1);
    EXPECT_EQ(PadTo64(same, full, 1), same);
}

TEST(FindOpaqueRuns, RunsEndAtTransparencyOrTheRowEnd) {
    PictureEntry e;
    e.Width = 6;
    e.Height = 3;
    e.RowStride = 8;
    // Index 5 is transparent. Width 6 with stride 8 leaves two padding bytes a row; they are not
    // 5, so a scan that ran past Width would wrongly count them as opaque.
    e.Pixels = {5, 1, 1, 5, 5, 1, 0, 0, //
                5, 5, 5, 5, 5, 5, 0, 0, //
                2, 5, 2, 2, 2, 2, 0, 0};
    FindOpaqueRuns(e);
    // Each run holds its first x, its last x, the x where the scan ended it, and its row. The end
    // is the transparent pixel after the run (3 for the first), or the last column, 5, when the
    // run reaches the row's end. The middle row is all transparent and adds nothing.
    const std::vector<OpaqueRun> expected = {
        {1, 2, 3, 0}, {5, 5, 5, 0}, {0, 0, 1, 2}, {2, 5, 5, 2}};
    EXPECT_EQ(e.OpaqueRuns, expected);
    FindOpaqueRuns(e); // starts empty each time
    EXPECT_EQ(e.OpaqueRuns.size(), expected.size());
}

TEST(PictureTable, PlacedPicturesAreClippedToTheScreen) {
    const test::ScopedDevice device(640, 400);
    // The two numbers are the first and last valid index, both included; outside them Picture
    // returns null.
    SizePictureTable(3, 10);
    EXPECT_EQ(Picture(2), nullptr);
    EXPECT_EQ(Picture(11), nullptr);
    PaletteColours palette{};
    palette[7] = 0x00ABCDEF;
    const std::vector<std::uint8_t> pixels(16 * 8, 7);
    // Position and size are in design units. At 640x400 both factors are 2, so 10,20 with size
    // 16x8 becomes the screen rectangle 20,40 to 52,56.
    MakePictureSurface(*Picture(4), pixels, 10, 20, 16, 8, false, palette, -1);
    const PictureEntry& e = *Picture(4);
    EXPECT_EQ(e.Width, 32);
    EXPECT_EQ(e.Height, 16);
    EXPECT_EQ(e.SourceWidth, 16);
    EXPECT_EQ(e.DestRect, (ScreenRect{20, 40, 52, 56}));
    // PlacePicture takes screen pixels. The 32x16 picture would reach 662,406, so only its top
    // left 10x10 pixels remain, and source and destination shrink together.
    PlacePicture(4, 630, 390);
    EXPECT_EQ(e.SourceRect, (ScreenRect{0, 0, 10, 10}));
    EXPECT_EQ(e.DestRect, (ScreenRect{630, 390, 640, 400}));
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    CopyPicture(e);
    EXPECT_EQ(BackBufferPixel(639, 399), 0x00ABCDEFu);
    // One pixel left of the picture, still as Clear left it.
    EXPECT_EQ(BackBufferPixel(629, 399), 0u);
    // A picture of zero size has rectangles but no surface.
    MakePictureSurface(*Picture(5), {}, 0, 0, 0, 8, false, palette, -1);
    EXPECT_FALSE(Picture(5)->Surface);
    ReleasePictureTable();
}

// Pictures copied at the screen sizes players pick show, pixel for pixel,
// what their own scaling maps say: whole and broken factors across and
// down, whole pictures and parts of them (as the tile atlas is copied)
// placed anywhere.
TEST(PictureTable, CopiesShowTheScaledPixelsAtEveryScreenSize) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{640, 400},  {1920, 1080}, {3840, 2160},
                          {1280, 720}, {1600, 900},  {1366, 768}};
    PaletteColours palette{};
    // Red equals the index, so no two indices share a colour and a wrong source pixel cannot pass
    // unnoticed.
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<std::uint32_t>(i << 16 | (255 - i) << 8 | (i * 37 & 0xFF));
    const auto pattern = [](int width, int height, int seed) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
        // Neighbours differ by 7 across and 13 down, so a copy that is off by one column or row
        // shows. The seed sets the three pictures apart.
        for (int i = 0; i < width * height; ++i)
            pixels[i] = static_cast<std::uint8_t>((i % width) * 7 + (i / width) * 13 + seed);
        return pixels;
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const test::ScopedDevice device(size.width, size.height);
        SetViewport(FullViewPort());
        SizePictureTable(0, 2);
        PictureEntry& full = *Picture(0);
        PictureEntry& atlas = *Picture(1);
        PictureEntry& small = *Picture(2);
        MakePictureSurface(full, pattern(320, 200, 0), 0, 0, 320, 200, true, palette, -1);
        MakePictureSurface(atlas, pattern(40, 56, 1), 0, 0, 40, 56, true, palette, -1);
        MakePictureSurface(small, pattern(16, 7, 2), 203, 101, 16, 7, true, palette, -1);
        ASSERT_TRUE(full.Surface && atlas.Surface && small.Surface);
        Clear(nullptr, 0);
        CopyPicture(full);
        // A tile of the atlas cut at odd pixels, and a picture of a broken
        // height at a broken place.
        const ScreenRect part{ScaleX(8) + 1, ScaleY(8) + 1, ScaleX(24) - 1, ScaleY(40) - 1};
        const int partX = ScaleX(97) + 3;
        const int partY = ScaleY(51) + 1;
        CopyRects(*atlas.Surface, part, partX, partY);
        CopyPicture(small);
        std::vector<std::uint8_t> screen;
        ReadBackBuffer(screen);
        // Reads the entry's already scaled pixels, so sx and sy are scaled positions, and rows are
        // RowStride apart, not Width.
        const auto shown = [&](const PictureEntry& e, int sx, int sy) {
            return palette[e.Pixels[static_cast<std::size_t>(sy) * e.RowStride + sx]];
        };
        const auto inside = [](const ScreenRect& r, int x, int y) {
            // Right and bottom are exclusive, as in the rectangles above.
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        };
        const ScreenRect partOnScreen{partX, partY, partX + part.Width(), partY + part.Height()};
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                std::uint32_t expected = shown(full, x, y);
                // Tested in reverse order of copying, since a later copy covers an earlier one.
                if (inside(small.DestRect, x, y))
                    expected = shown(small, x - small.DestRect.left, y - small.DestRect.top);
                else if (inside(partOnScreen, x, y))
                    expected = shown(atlas, part.left + x - partX, part.top + y - partY);
                // Mismatches are counted, not reported one by one: 3840x2160 has over eight
                // million pixels.
                wrong += test::PixelAt(screen, size.width, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
        ReleasePictureTable();
    }
}

TEST(PictureTable, ViewCentreInDesignUnits) {
    const test::ScopedDevice device(640, 400);
    SetupViewports(640, 320);
    int cx = 0;
    int cy = 0;
    // The view is 640x320 on a 640x400 screen. Its centre, 320,160, is divided by the factor 2 to
    // give 160,80.
    ViewCentre320(cx, cy);
    EXPECT_EQ(cx, 160);
    EXPECT_EQ(cy, 80);
}

} // namespace
} // namespace velmora
