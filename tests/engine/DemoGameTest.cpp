// The demo game as the program shows it: its first map drawn in the demo's
// own palette (the script's gamepal), with the map's flat colours and
// textured walls; and the engine harness drawing the same frame.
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

// The program's screenshot of the demo's first map at 640 x 400, 0x00RRGGBB
// a pixel; empty (with a failure) when the run or the picture fails.
std::vector<std::uint32_t> ProgramFirstMapShot(test::PlayFolder& folder) {
    demo::WriteDemo(demo::BuildNormalDemo(), folder / "Games/Castle",
                    folder / "Scripts/Castle.zpk");
    const int result = folder.Run({"--game", "Castle", "--warp", "1", "1", "--resolution",
                                   "640x400", "--windowed", "--screenshot", folder / "shot.png"});
    EXPECT_EQ(result, 0) << folder.Box().lastText;
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load((folder / "shot.png").c_str(), &w, &h, &n, 3);
    if (result != 0 || png == nullptr || w != 640 || h != 400) {
        ADD_FAILURE() << "no 640 x 400 screenshot (" << w << " x " << h << ")";
        stbi_image_free(png);
        return {};
    }
    std::vector<std::uint32_t> pixels(640 * 400);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (static_cast<std::uint32_t>(png[3 * i]) << 16) |
                    (static_cast<std::uint32_t>(png[3 * i + 1]) << 8) | png[3 * i + 2];
    stbi_image_free(png);
    return pixels;
}

TEST(DemoGame, FirstMapIsDrawnTexturedInTheDemoPalette) {
    test::PlayFolder folder;
    const std::vector<std::uint32_t> shot = ProgramFirstMapShot(folder);
    ASSERT_FALSE(shot.empty());
    const auto pixel = [&](int x, int y) { return shot[static_cast<std::size_t>(y * 640 + x)]; };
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
    const std::vector<std::uint32_t> shot = ProgramFirstMapShot(folder);
    ASSERT_FALSE(shot.empty());
    test::EngineHarness harness(folder / "Games/Castle", folder / "Scripts/Castle.zpk");
    const auto palette = demo::DemoPalette();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(PaletteColour(i), Packed(palette[static_cast<std::size_t>(i)])) << "colour " << i;
    harness.RunPasses(3);
    // Rows 16-319: below the frame-rate line, above the status bar.
    int differing = 0;
    for (int y = 16; y < 320; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint32_t want = shot[static_cast<std::size_t>(y * 640 + x)];
            if (harness.Pixel(x, y) != want && ++differing <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << "): 0x" << std::hex << harness.Pixel(x, y)
                              << " against the program's 0x" << want;
        }
    EXPECT_EQ(differing, 0);
    if (differing != 0)
        harness.SavePng(::testing::TempDir() + "demo-harness.png");
}

} // namespace
} // namespace velmora
