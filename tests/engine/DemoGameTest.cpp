// The demo game as the program shows it: its first map drawn in the demo's
// own palette (the script's gamepal), with the map's flat colours and
// textured walls.
#include "render/modPalette.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/PlayFolder.h"
#include "tools/demo/DemoCanvas.h"
#include "tools/demo/MakeDemo.h"

#include <stb_image.h>

#include <set>

namespace velmora {
namespace {

std::uint32_t Packed(const demo::Rgb& c) {
    return (static_cast<std::uint32_t>(c.R) << 16) | (static_cast<std::uint32_t>(c.G) << 8) | c.B;
}

TEST(DemoGame, FirstMapIsDrawnTexturedInTheDemoPalette) {
    test::PlayFolder folder;
    demo::WriteDemo(demo::BuildNormalDemo(), folder / "Games/Castle", folder / "Scripts/Castle.zpk");
    ASSERT_EQ(folder.Run({"--game", "Castle", "--warp", "1", "1", "--resolution", "640x400",
                          "--windowed", "--screenshot", folder / "shot.png"}),
              0)
        << folder.Box().lastText;
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load((folder / "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    const std::vector<std::uint8_t> rgb(png, png + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(png);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
        return (static_cast<std::uint32_t>(rgb[at]) << 16) | (static_cast<std::uint32_t>(rgb[at + 1]) << 8) |
               rgb[at + 2];
    };
    const auto palette = demo::DemoPalette();
    // The hall's flat colours (flatcolors 1 @45 @14): the ceiling at the
    // top, the floor left of the weapon.
    EXPECT_EQ(pixel(320, 20), Packed(palette[0x14])) << std::hex << pixel(320, 20);
    EXPECT_EQ(pixel(100, 300), Packed(palette[0x45])) << std::hex << pixel(100, 300);
    // The view holds many of the palette's colours: walls with texture,
    // shaded sprites, not flat test colours.
    std::set<std::uint32_t> inPalette;
    for (const demo::Rgb& c : palette)
        inPalette.insert(Packed(c));
    std::set<std::uint32_t> seen;
    for (int y = 24; y < 320; y += 2)
        for (int x = 0; x < 640; x += 2)
            if (inPalette.contains(pixel(x, y)))
                seen.insert(pixel(x, y));
    EXPECT_GT(seen.size(), 60u);
}

// The engine harness draws in the palette the program draws in: the demo
// script's own, not the built-in one. Its first frame of the map equals the
// program's over the whole 3D view; the frame-rate line above it and the
// status bar's face are left out (the program's window hides the one, and
// the other looks about at random).
TEST(DemoGame, HarnessDrawsTheFirstMapAsTheProgramDoes) {
    test::PlayFolder folder;
    demo::WriteDemo(demo::BuildNormalDemo(), folder / "Games/Castle", folder / "Scripts/Castle.zpk");
    ASSERT_EQ(folder.Run({"--game", "Castle", "--warp", "1", "1", "--resolution", "640x400",
                          "--windowed", "--screenshot", folder / "shot.png"}),
              0)
        << folder.Box().lastText;
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load((folder / "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    const std::vector<std::uint8_t> rgb(png, png + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(png);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    const auto shot = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
        return (static_cast<std::uint32_t>(rgb[at]) << 16) | (static_cast<std::uint32_t>(rgb[at + 1]) << 8) |
               rgb[at + 2];
    };

    test::EngineHarness harness(folder / "Games/Castle", folder / "Scripts/Castle.zpk");
    const auto palette = demo::DemoPalette();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(PaletteColour(i), Packed(palette[static_cast<std::size_t>(i)])) << "colour " << i;
    harness.RunPasses(3);
    // Rows 16-319: below the frame-rate line, above the status bar.
    int differing = 0;
    for (int y = 16; y < 320; ++y)
        for (int x = 0; x < 640; ++x)
            if (harness.Pixel(x, y) != shot(x, y) && ++differing <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): 0x" << std::hex << harness.Pixel(x, y)
                              << " against the program's 0x" << shot(x, y);
    EXPECT_EQ(differing, 0);
    if (differing != 0)
        harness.SavePng(::testing::TempDir() + "demo-harness.png");
}

} // namespace
} // namespace velmora
