#include "core/Services.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace velmora {
namespace {

using test::PixelAt;
using test::ScopedDevice;

PaletteColours TestPalette() {
    PaletteColours p{};
    for (int i = 0; i < 256; ++i)
        p[i] = static_cast<std::uint32_t>(i * 0x010101);
    p[1] = 0xFF0000;
    p[2] = 0x00FF00;
    p[3] = 0x0000FF;
    p[4] = 0xFFFFFF;
    p[255] = 0x980088;
    p[254] = 0x980088; // same colour as the transparent index
    return p;
}

// Camera at map (0.5, 2) looking north, the near wall at map y 1 fills the
// whole view.
void LookNorthFromSouth() {
    SetViewMatrix(MatrixLookAtLH({0.5f, 0.5f, -2.0f}, {0.5f, 0.5f, -1.0f}, {0, 1, 0}));
}

std::unique_ptr<DeviceTexture> Texture(std::vector<std::uint8_t> pixels, int w, int h,
                                       std::uint32_t key) {
    return MakeTexture(pixels, w, h, key, TestPalette());
}

TEST(Projection, LeftHandedWithTheRayFanAcrossAndTheViewportsProportions) {
    // The 3D view at 640 x 400 above a status bar: 640 x 320.
    const Matrix4 p = ProjectionForViewport(640, 320);
    // The horizontal field matches the ray fan of the 3D view (camera plane
    // cos 48 degrees), so the grid walk sees every cell the picture shows.
    const float halfFan = std::atan(std::cos(48.0f * 3.14159265f / 180.0f));
    EXPECT_NEAR(std::atan(1.0f / p.At(0, 0)), halfFan, 1e-4);
    EXPECT_FLOAT_EQ(p.At(1, 1), p.At(0, 0) * 2.0f);
    // At the 320 x 200 proportions the vertical field is about 45 degrees.
    const float fovY = 2.0f * std::atan(1.0f / ProjectionForViewport(320, 200).At(1, 1));
    EXPECT_NEAR(fovY * 180.0f / 3.14159265f, 45.0f, 0.5f);
    EXPECT_FLOAT_EQ(p.At(2, 3), 1.0f);
    // Depth runs 0 at the near plane to 1 at the far plane.
    const auto nearPoint = TransformPoint(p, {0, 0, 0.1f});
    const auto farPoint = TransformPoint(p, {0, 0, 200.0f});
    EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0.0f, 1e-6);
    EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0f, 1e-6);
}

// A cell's face seen face-on from 2.5 cells away is as wide as high on the
// screen, whatever the screen's size and the bars around the view.
TEST(Projection, AFaceOnCellIsSquareAtEverySize) {
    struct Case {
        int width, height; // screen
        int viewWidth, statusTop;
    };
    const Case cases[] = {
        {640, 400, 640, 320},    // status bar 40 of 200 rows
        {1920, 1080, 1920, 864}, // the same bar on a wider screen
        {1280, 1024, 1024, 1024}, // a side bar, no status bar
    };
    for (const Case& c : cases) {
        const ScopedDevice device(c.width, c.height);
        SetupViewports(c.viewWidth, c.statusTop);
        Clear(nullptr, 0);
        ResizeWallSpriteTextures(1); // an empty slot draws white
        SetViewMatrix(MatrixLookAtLH({0.5f, 0.5f, -3.5f}, {0.5f, 0.5f, -2.5f}, {0, 1, 0}));
        SetWallQuad(0, 1, 1, 1);
        DrawWorldQuad(0);
        EndScene();
        std::vector<std::uint8_t> pixels;
        ReadBackBuffer(pixels);
        int left = c.width, right = -1, top = c.height, bottom = -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (PixelAt(pixels, c.width, x, y) == 0xFFFFFFu) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << c.width << "x" << c.height;
        const double ratio = static_cast<double>(right - left + 1) / (bottom - top + 1);
        EXPECT_NEAR(ratio, 1.0, 0.05) << c.width << "x" << c.height;
        // Centred in the view.
        EXPECT_NEAR((left + right + 1) / 2.0, c.viewWidth / 2.0, 1.0) << c.width << "x" << c.height;
        EXPECT_NEAR((top + bottom + 1) / 2.0, c.statusTop / 2.0, 1.0) << c.width << "x" << c.height;
    }
}

TEST(Projection, LookAtPutsTheTargetOnTheAxis) {
    const Matrix4 v = MatrixLookAtLH({2, 0.5f, -3}, {3, 0.5f, -3}, {0, 1, 0});
    const auto ahead = TransformPoint(v, {5, 0.5f, -3});
    EXPECT_NEAR(ahead[0], 0.0f, 1e-6);
    EXPECT_NEAR(ahead[1], 0.0f, 1e-6);
    EXPECT_NEAR(ahead[2], 3.0f, 1e-6);
    // Map north (smaller y, larger device z) is on the viewer's left when
    // looking east.
    const auto north = TransformPoint(v, {3, 0.5f, -2});
    EXPECT_LT(north[0], 0.0f);
}

TEST(Quads, VerticesAndTextureCoordinates) {
    SetWallQuad(1, 2, 3, 4);
    const auto& w = WorldQuad();
    const float wall[4][5] = {{1, 0, -2, 0, 1}, {1, 1, -2, 0, 0}, {3, 0, -4, 1, 1}, {3, 1, -4, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].x, wall[i][0]);
        EXPECT_EQ(w[i].y, wall[i][1]);
        EXPECT_EQ(w[i].z, wall[i][2]);
        EXPECT_EQ(w[i].u, wall[i][3]);
        EXPECT_EQ(w[i].v, wall[i][4]);
    }
    SetFlatQuad(5, 6, 7, 8, 1);
    const float flat[4][5] = {{7, 1, -6, 0, 1}, {7, 1, -8, 0, 0}, {5, 1, -6, 1, 1}, {5, 1, -8, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].x, flat[i][0]);
        EXPECT_EQ(w[i].y, flat[i][1]);
        EXPECT_EQ(w[i].z, flat[i][2]);
        EXPECT_EQ(w[i].u, flat[i][3]);
        EXPECT_EQ(w[i].v, flat[i][4]);
    }
    // Looking east (dir 1, 0): the quad runs from north to south of the
    // centre, its left edge on the viewer's left.
    SetBillboardQuad(10, 20, 1, 0);
    EXPECT_FLOAT_EQ(w[0].x, 10.0f);
    EXPECT_FLOAT_EQ(w[0].z, -19.5f);
    EXPECT_FLOAT_EQ(w[2].x, 10.0f);
    EXPECT_FLOAT_EQ(w[2].z, -20.5f);
}

TEST(Viewports, SideBarStatusBarAndOverlaySquare) {
    const ScopedDevice device(640, 400);
    SetupViewports(560, 320);
    EXPECT_EQ(ViewPort3D(), (Viewport{0, 0, 560, 320, 0.0f, 1.0f}));
    EXPECT_EQ(AboveStatusViewPort(), (Viewport{0, 0, 640, 320, 0.0f, 1.0f}));
    EXPECT_EQ(FullViewPort(), (Viewport{0, 0, 640, 400, 0.0f, 1.0f}));
    EXPECT_EQ(ViewHalves()[0], (ScreenRect{0, 0, 560, 160}));
    EXPECT_EQ(ViewHalves()[1], (ScreenRect{0, 160, 560, 320}));
    EXPECT_EQ(CurrentViewport(), ViewPort3D());
    const auto& o = OverlayQuad();
    EXPECT_EQ(o[0].x, 120.0f);
    EXPECT_EQ(o[0].y, 320.0f);
    EXPECT_EQ(o[3].x, 440.0f);
    EXPECT_EQ(o[3].y, 0.0f);
    // A view narrower than high starts its square left of the view.
    SetupViewports(200, 300);
    EXPECT_EQ(OverlayQuad()[1].x, -50.0f);
    EXPECT_EQ(ViewHalves()[1], (ScreenRect{0, 150, 200, 300}));
}

TEST(Device, ClearFillsTheViewportAndPersistsAcrossPresent) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00123456);
    const ScreenRect half{0, 0, 160, 100};
    SetViewport({0, 0, 100, 50, 0.0f, 1.0f});
    Clear(&half, 0x00FF0000); // clipped to the viewport
    Present();
    Present();
    EXPECT_EQ(BackBufferPixel(99, 49), 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(100, 49), 0x123456u);
    EXPECT_EQ(BackBufferPixel(99, 50), 0x123456u);
    EXPECT_EQ(BackBufferPixel(319, 199), 0x123456u);
    EXPECT_EQ(Stats().presents, 2);
}

TEST(Device, WallQuadTextureAlphaTestAndLeftEdge) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00000040);
    ResizeWallSpriteTextures(2);
    // Left texel red, right texel the transparent colour: keyed away.
    SetWallSpriteTexture(0, Texture({1, 255}, 2, 1, 0xFF980088));
    LookNorthFromSouth();
    BeginScene();
    SetWallQuad(0, 1, 1, 1);
    DrawWorldQuad(0);
    EndScene();
    EXPECT_EQ(BackBufferPixel(40, 100), 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(280, 100), 0x000040u);
}

// Textures whose every alpha passes the alpha test are drawn without it; one
// texel below the limit keeps it, and that texel is not drawn.
TEST(Device, OnlyTexturesWithTransparentTexelsAreAlphaTested) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    struct Case {
        std::uint8_t rightAlpha;
        bool opaque;
        std::uint32_t right; // the right half of the quad
    };
    const Case cases[] = {{255, true, 0x0000FFu}, {8, true, 0x0000FFu}, {7, false, 0x000040u},
                          {0, false, 0x000040u}};
    for (const Case& c : cases) {
        Clear(nullptr, 0x00000040);
        ResizeWallSpriteTextures(1);
        const std::vector<std::uint8_t> bgra = {0, 0, 255, 255, 255, 0, 0, c.rightAlpha};
        SetWallSpriteTexture(0, CreateDeviceTexture(2, 1, bgra));
        EXPECT_EQ(WallSpriteTexture(0)->Opaque(), c.opaque) << int(c.rightAlpha);
        LookNorthFromSouth();
        BeginScene();
        SetWallQuad(0, 1, 1, 1);
        DrawWorldQuad(0);
        EndScene();
        EXPECT_EQ(BackBufferPixel(80, 100), 0xFF0000u) << int(c.rightAlpha);
        EXPECT_EQ(BackBufferPixel(240, 100), c.right) << int(c.rightAlpha);
    }
}

// Slots not set are made once, when first drawn or asked for; a set slot is
// never made, and new slots forget the maker.
TEST(Device, WallSpriteTexturesAreMadeOnFirstUse) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00000040);
    ResizeWallSpriteTextures(4);
    SetWallSpriteTexture(3, Texture({2}, 1, 1, 0));
    std::vector<int> made;
    SetWallSpriteTextureMaker([&made](int index) -> std::unique_ptr<DeviceTexture> {
        made.push_back(index);
        return index == 0 ? Texture({1}, 1, 1, 0) : nullptr;
    });
    EXPECT_TRUE(made.empty());
    LookNorthFromSouth();
    BeginScene();
    SetWallQuad(0, 1, 1, 1);
    DrawWorldQuad(0);
    DrawWorldQuad(0);
    EndScene();
    EXPECT_EQ(BackBufferPixel(160, 100), 0xFF0000u);
    EXPECT_EQ(WallSpriteTexture(1), nullptr);
    EXPECT_EQ(WallSpriteTexture(1), nullptr);
    ASSERT_NE(WallSpriteTexture(3), nullptr);
    EXPECT_EQ(made, (std::vector<int>{0, 1}));
    ResizeWallSpriteTextures(4);
    EXPECT_EQ(WallSpriteTexture(0), nullptr);
    EXPECT_EQ(made.size(), 2u);
}

TEST(Device, WallTexturesKeepTheKeyColourAndSpritesDropEveryIndexOfIt) {
    const PaletteColours palette = TestPalette();
    const std::vector<std::uint8_t> pixels = {254, 255, 1, 4};
    const auto sprite = IndexedToBgra(pixels, 4, 1, 4, palette, 0xFF980088);
    const auto wall = IndexedToBgra(pixels, 4, 1, 4, palette, 0);
    EXPECT_EQ(sprite[3], 0);  // index 254 shares the key's colour
    EXPECT_EQ(sprite[7], 0);  // index 255
    EXPECT_EQ(sprite[11], 255);
    EXPECT_EQ(sprite[4 + 2], 0); // transparent black
    EXPECT_EQ(wall[3], 255);
    EXPECT_EQ(wall[7], 255);
    EXPECT_EQ(wall[2], 0x98);
}

TEST(Device, DepthLessOrEqualAndAmbientTint) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    ResizeWallSpriteTextures(3);
    SetWallSpriteTexture(0, Texture({1}, 1, 1, 0));
    SetWallSpriteTexture(1, Texture({3}, 1, 1, 0));
    SetWallSpriteTexture(2, Texture({4}, 1, 1, 0));
    LookNorthFromSouth();
    BeginScene();
    SetWallQuad(0, 1, 1, 1);
    DrawWorldQuad(0);
    SetWallQuad(0, 0, 1, 0); // farther, drawn later: hidden
    DrawWorldQuad(1);
    EndScene();
    EXPECT_EQ(BackBufferPixel(160, 100), 0xFF0000u);
    // The same face again at equal depth wins.
    SetAmbient(0x00FF8040);
    BeginScene();
    SetWallQuad(0, 1, 1, 1);
    DrawWorldQuad(2);
    EndScene();
    EXPECT_EQ(BackBufferPixel(160, 100), 0xFF8040u);
}

TEST(Device, SameTextureTwiceBindsOnce) {
    const ScopedDevice device(320, 200);
    ResizeWallSpriteTextures(2);
    SetWallSpriteTexture(0, Texture({1}, 1, 1, 0));
    SetWallSpriteTexture(1, Texture({2}, 1, 1, 0));
    ResetStats();
    LookNorthFromSouth();
    BeginScene();
    SetWallQuad(0, 1, 1, 1);
    DrawWorldQuad(0); // first draw after start binds
    DrawWorldQuad(0);
    DrawWorldQuad(1);
    DrawWorldQuad(1);
    DrawWorldQuad(0);
    EndScene();
    EXPECT_EQ(Stats().textureBinds, 3);
    EXPECT_EQ(Stats().worldQuads, 5);
    // Runs of one texture go to the card as one draw.
    EXPECT_EQ(Stats().drawCalls, 3);
}

TEST(Device, OverlayIsNotTintedAndKeepsTheAlphaTest) {
    const ScopedDevice device(320, 200);
    SetupViewports(320, 160);
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00000040);
    ResizeWallSpriteTextures(1);
    SetWallSpriteTexture(0, Texture({4, 255}, 2, 1, 0xFF980088));
    SetAmbient(0x00FF0000);
    SetViewport(ViewPort3D());
    DrawOverlay(0);
    EndScene();
    // Square of side 160 from x 80 to 240; its left half white, right keyed.
    EXPECT_EQ(BackBufferPixel(100, 80), 0xFFFFFFu);
    EXPECT_EQ(BackBufferPixel(220, 80), 0x000040u);
    EXPECT_EQ(BackBufferPixel(60, 80), 0x000040u);
}

TEST(Device, CopyRectsIsExactAndClipped) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    std::vector<std::uint8_t> bgra(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        bgra[i * 4] = static_cast<std::uint8_t>(i);
        bgra[i * 4 + 3] = 255;
    }
    const auto surface = CreateImageSurface(4, 4, bgra);
    ASSERT_TRUE(surface);
    CopyRects(*surface, {0, 0, 4, 4}, -2, -2);
    CopyRects(*surface, {1, 1, 3, 3}, 318, 198);
    CopyRects(*surface, {0, 0, 4, 4}, 10, 20);
    std::vector<std::uint8_t> screen;
    ReadBackBuffer(screen);
    EXPECT_EQ(PixelAt(screen, 320, 0, 0), 10u); // texel (2, 2)
    EXPECT_EQ(PixelAt(screen, 320, 1, 1), 15u);
    EXPECT_EQ(PixelAt(screen, 320, 2, 2), 0u);
    EXPECT_EQ(PixelAt(screen, 320, 318, 198), 5u);
    EXPECT_EQ(PixelAt(screen, 320, 319, 199), 10u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(screen, 320, 10 + x, 20 + y), static_cast<std::uint32_t>(y * 4 + x));
    EXPECT_EQ(PixelAt(screen, 320, 14, 20), 0u);
}

// A scaled surface shows its source through its column and row maps, also
// for a part of it copied to a clipped place.
TEST(Device, ScaledSurfaceCopiesThroughItsMaps) {
    const ScopedDevice device(320, 200);
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    std::vector<std::uint8_t> bgra(3 * 2 * 4);
    for (int i = 0; i < 6; ++i) {
        bgra[i * 4] = static_cast<std::uint8_t>(10 + i); // blue: 10 + row * 3 + column
        bgra[i * 4 + 3] = 255;
    }
    const int columns[] = {0, 0, 1, 2, 2};
    const int rows[] = {1, 0, 0};
    const auto surface = CreateScaledImageSurface(3, 2, bgra, columns, rows);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->Width(), 5);
    EXPECT_EQ(surface->Height(), 3);
    CopyRects(*surface, {0, 0, 5, 3}, 20, 30);
    CopyRects(*surface, {1, 1, 5, 3}, 317, 198); // clipped to 3 x 2
    std::vector<std::uint8_t> screen;
    ReadBackBuffer(screen);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(screen, 320, 20 + x, 30 + y),
                      static_cast<std::uint32_t>(10 + rows[y] * 3 + columns[x]))
                << x << "," << y;
    EXPECT_EQ(PixelAt(screen, 320, 25, 30), 0u);
    EXPECT_EQ(PixelAt(screen, 320, 317, 198), 10u); // scaled (1, 1): source (0, 0)
    EXPECT_EQ(PixelAt(screen, 320, 319, 199), 12u); // scaled (3, 2): source (2, 0)
}

// Maps made the way pictures are scaled, up and down, by whole and broken
// factors (200 to 480 is one where the single-precision factor falls short
// of whole numbers; whole factors both ways are sampled by point): the
// surface computes them instead of keeping them, and copies the same pixels
// as the maps say.
TEST(Device, ScaledSurfaceFollowsThePictureScaleSteps) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {{7, 5, 16, 12},       {7, 5, 14, 10},  {7, 5, 5, 3},
                          {200, 3, 480, 7},     {5, 200, 17, 432}, {320, 200, 600, 432},
                          {320, 200, 640, 432}, {7, 5, 84, 54},  {40, 200, 240, 432},
                          {7, 5, 84, 60},       {320, 200, 640, 400}};
    constexpr int ScreenW = 660;
    const ScopedDevice device(ScreenW, 440);
    SetViewport(FullViewPort());
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(c.sourceWidth) * c.sourceHeight * 4);
        for (int i = 0; i < c.sourceWidth * c.sourceHeight; ++i) {
            // Blue and red the column, green the row.
            bgra[i * 4] = static_cast<std::uint8_t>(i % c.sourceWidth & 0xFF);
            bgra[i * 4 + 1] = static_cast<std::uint8_t>(i / c.sourceWidth);
            bgra[i * 4 + 2] = static_cast<std::uint8_t>(i % c.sourceWidth >> 8);
            bgra[i * 4 + 3] = 255;
        }
        const std::vector<int> columns = ScaleIndices(c.sourceWidth, c.width);
        const std::vector<int> rows = ScaleIndices(c.sourceHeight, c.height);
        const auto surface = CreateScaledImageSurface(c.sourceWidth, c.sourceHeight, bgra,
                                                      columns, rows);
        ASSERT_TRUE(surface);
        EXPECT_TRUE(surface->Stepped()) << c.sourceWidth << " to " << c.width;
        Clear(nullptr, 0x00FF0000);
        // Whole, and a part placed at an offset.
        CopyRects(*surface, {0, 0, c.width, c.height}, 0, 0);
        const ScreenRect part{1, 2, c.width, c.height};
        CopyRects(*surface, part, 0, c.height + 1);
        std::vector<std::uint8_t> screen;
        ReadBackBuffer(screen);
        const auto expected = [&](int x, int y) {
            return static_cast<std::uint32_t>((columns[x] >> 8) << 16 | rows[y] << 8 |
                                              (columns[x] & 0xFF));
        };
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += PixelAt(screen, ScreenW, x, y) != expected(x, y);
        for (int y = part.top; y < std::min(part.bottom, 440 - c.height - 1 + part.top); ++y)
            for (int x = part.left; x < part.right; ++x)
                wrong += PixelAt(screen, ScreenW, x - part.left, c.height + 1 + y - part.top) !=
                         expected(x, y);
        EXPECT_EQ(wrong, 0) << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                            << c.height;
        EXPECT_EQ(PixelAt(screen, ScreenW, c.width, 0), 0xFF0000u); // nothing beyond it
    }
}

// A fade shows every value of every channel as its tables say, whether the
// present pass looks the levels up or computes them from the formula given
// (whose level, taken as it is, here and there falls short of the tables in
// single precision), in both back-buffer modes.
TEST(Device, FadedPresentShowsTheEntriesOfItsTables) {
    using Kind = FadeFormula::Kind;
    const auto towards = [](int v, int target, float f) {
        return static_cast<std::uint8_t>(
            v + static_cast<int>(std::trunc(static_cast<double>(f) * (target - v))));
    };
    const auto up = [](int v, float f) {
        return static_cast<std::uint8_t>(std::nearbyint(static_cast<double>(f) * v));
    };
    const FadeFormula formulas[] = {
        {Kind::Towards, 3.0f / 429.0f, {0, 0, 0}}, // f x -143 just above -1
        {Kind::Towards, 100.0f / 429.0f, {0x10, 0x20, 0x40}},
        {Kind::Towards, 258.0f / 429.0f, {255, 0, 255}},
        {Kind::Up, 210.0f / 429.0f, {}},
        {Kind::Up, 0.5f, {}},
        {Kind::Tables, 0.0f, {}},
    };
    for (const char* mode : {"window", "framebuffer"}) {
        SCOPED_TRACE(mode);
        ::setenv("VELMORA_BACK_BUFFER", mode, 1);
        const ScopedDevice device(256, 2);
        ::unsetenv("VELMORA_BACK_BUFFER");
        // Column x: blue x, green 255 - x, red 37 x; the lower row the same.
        std::vector<std::uint8_t> frame(256 * 2 * 4);
        for (int i = 0; i < 512; ++i) {
            const int x = i % 256;
            frame[i * 4] = static_cast<std::uint8_t>(x);
            frame[i * 4 + 1] = static_cast<std::uint8_t>(255 - x);
            frame[i * 4 + 2] = static_cast<std::uint8_t>(x * 37);
            frame[i * 4 + 3] = 255;
        }
        WriteBackBuffer(frame);
        KeepPresentedFrames(true);
        for (const FadeFormula& formula : formulas) {
            SCOPED_TRACE(formula.level);
            FadeTables tables{};
            for (int c = 0; c < 3; ++c)
                for (int v = 0; v < 256; ++v)
                    tables[c][v] = formula.kind == Kind::Towards
                                       ? towards(v, formula.targets[c], formula.level)
                                   : formula.kind == Kind::Up ? up(v, formula.level)
                                                              : static_cast<std::uint8_t>(255 - v);
            SetPresentFade(tables, formula);
            Present();
            const std::vector<std::uint8_t>& shown = PresentedFrame();
            ASSERT_EQ(shown.size(), frame.size());
            int wrong = 0;
            for (std::size_t i = 0; i < frame.size(); i += 4)
                for (std::size_t c = 0; c < 3; ++c)
                    wrong += shown[i + c] != tables[c][frame[i + c]];
            EXPECT_EQ(wrong, 0);
        }
        ClearPresentFade();
        Present();
        EXPECT_EQ(PresentedFrame(), frame);
        KeepPresentedFrames(false);
    }
}

TEST(Device, FrameTextIsWhiteInTheTopLeftCorner) {
    const ScopedDevice device(640, 400);
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    DrawFrameText("FPS: 60");
    std::vector<std::uint8_t> screen;
    ReadBackBuffer(screen);
    int white = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t p = PixelAt(screen, 640, x, y);
            if (p == 0)
                continue;
            EXPECT_EQ(p, 0xFFFFFFu);
            EXPECT_LT(x, 100);
            EXPECT_LT(y, 20);
            ++white;
        }
    EXPECT_GT(white, 40);
}

// Moves only by Sleep and Advance, but passes for the wall clock, which the
// frame-rate cap waits on alone.
class StandInWallClock final : public FakeClock {
public:
    using FakeClock::FakeClock;
    bool RealTime() const override { return true; }
};

// 61 frames, each taking workMs to draw: where vsync does not hold them
// back, the cap sleeps the rest of each frame, so 60 intervals take 60
// periods; frames slower than the cap, a cap of 0 and a clock that is not
// the wall clock's never wait.
TEST(Device, TheFrameRateCapSleepsTheRestOfEachFrame) {
    const ScopedDevice device(64, 40);
    const struct {
        bool wallClock;
        int cap;
        int workMs;
        double elapsedMs;
    } cases[] = {
        {true, 60, 0, 1000.0},  {true, 60, 5, 1005.0},   {true, 144, 1, 60 * 1000.0 / 144 + 1},
        {true, 60, 30, 1830.0}, {true, 0, 2, 122.0},     {false, 60, 0, 0.0},
        {false, 60, 5, 305.0},
    };
    for (const auto& c : cases) {
        StandInWallClock wall(5000);
        FakeClock fake(5000);
        FakeClock& clock = c.wallClock ? static_cast<FakeClock&>(wall) : fake;
        const ScopedServices services({&clock, nullptr, nullptr});
        SetFrameRateCap(c.cap);
        for (int frame = 0; frame < 61; ++frame) {
            clock.Advance(c.workMs);
            Present();
        }
        EXPECT_NEAR(clock.Now() - 5000, c.elapsedMs, 3.0)
            << "cap " << c.cap << ", " << c.workMs << " ms a frame" << (c.wallClock ? "" : ", fake clock");
    }
    SetFrameRateCap(0);
}

TEST(Device, BackBufferRoundTripAndPng) {
    const test::TempDir dir;
    const ScopedDevice device(64, 40);
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00102030);
    const ScreenRect r{0, 0, 1, 1};
    FillRects({&r, 1}, 0x00FFFFFF);
    std::vector<std::uint8_t> bgra;
    ReadBackBuffer(bgra);
    ASSERT_EQ(bgra.size(), 64u * 40u * 4u);
    bgra[(39 * 64 + 63) * 4 + 2] = 0xAB;
    WriteBackBuffer(bgra);
    EXPECT_EQ(BackBufferPixel(63, 39) >> 16, 0xABu);

    const std::string path = dir / "shot.png";
    ASSERT_TRUE(SaveBackBufferPng(path));
    int w = 0;
    int h = 0;
    int n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 40);
    // Top-left first: the white pixel is the PNG's first.
    EXPECT_EQ(png[0], 255);
    EXPECT_EQ(png[3], 0x10);
    EXPECT_EQ(png[(39 * 64 + 63) * 3], 0xAB);
    stbi_image_free(png);
    // Nothing but the picture is left beside it (no temporary file).
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"shot.png"});
    EXPECT_FALSE(SaveBackBufferPng(dir / "missing-folder/shot.png"));
    // A full disk leaves no truncated picture behind, and says so.
    std::string failure;
    {
        const test::FileSizeLimit full(40);
        EXPECT_FALSE(SaveBackBufferPng(dir / "full.png", &failure));
    }
    EXPECT_EQ(failure, "cannot write " + (dir / "full.png") + ": File too large");
    // Nothing but the first picture, not even a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

} // namespace
} // namespace velmora
