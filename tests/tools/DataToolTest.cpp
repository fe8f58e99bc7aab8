/*
 * Tests the data tool's command line and the PNG and WAV writers behind its exports. Command tests
 * compare the exit status, the error text and the files left on disk. The PNG test reads its file
 * back with the copy of stb_image compiled into this file, and the WAV test looks at the header
 * bytes directly.
 */
#include "tools/DataTool.h"

#include "data/Lzexe.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/OutputFiles.h"

#include <filesystem>
#include <sstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace velmora {
namespace {

namespace fs = std::filesystem;

using test::RunTool;
using test::ToolRun;

// The error report is exactly one line naming the tool.
void ExpectOneErrorLine(const ToolRun& run, int status, const std::string& mentions) {
    EXPECT_EQ(run.status, status);
    // The first newline must be the last character, which rules out a second line. An empty report
    // also passes here, because npos equals 0 - 1, but then fails the search below.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(mentions), std::string::npos) << run.err;
}

TEST(DataTool, UnpackWritesTheUnpackedExecutable) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    test::TempDir dir;
    const ToolRun run = RunTool({"unpack", folder + "/WOLF3D.EXE", dir / "WOLF3D.EXE"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string packed = test::ReadFile(folder + "/WOLF3D.EXE");
    // The expected bytes come from the same unpacker the library offers, so this checks that the
    // command reads and writes whole files unchanged.
    const std::vector<std::uint8_t> expected =
        UnpackLzexe(std::vector<std::uint8_t>(packed.begin(), packed.end()));
    EXPECT_EQ(test::ReadFile(dir / "WOLF3D.EXE"), std::string(expected.begin(), expected.end()));
}

TEST(DataTool, CommandErrorsAreOneLineAndLeaveNoFile) {
    test::TempDir dir;
    test::WriteFile(dir / "PLAIN.EXE", std::string("MZ") + std::string(100, '\0'));
    // 2 + 26 + 4 = 32 bytes, with the LZ91 mark at byte 28.
    std::string damaged = std::string("MZ") + std::string(26, '\0') + "LZ91";
    // Byte 8 of an MZ header is its size in units of 16 bytes. 2 * 16 = 32 is the whole file, so
    // nothing follows the header and the unpacker reports it as truncated.
    damaged[8] = 2;
    test::WriteFile(dir / "DAMAGED.EXE", damaged);

    // Status 1 means a command that was understood but failed, and 2 a wrong command line.
    ExpectOneErrorLine(RunTool({"unpack", dir / "MISSING.EXE", dir / "out"}), 1, "MISSING.EXE");
    ExpectOneErrorLine(RunTool({"unpack", dir / "PLAIN.EXE", dir / "out"}), 1, "not packed");
    ExpectOneErrorLine(RunTool({"unpack", dir / "DAMAGED.EXE", dir / "out"}), 1, "truncated");
    ExpectOneErrorLine(RunTool({}), 2, "usage");
    ExpectOneErrorLine(RunTool({"unpack", dir / "PLAIN.EXE"}), 2, "usage");
    ExpectOneErrorLine(RunTool({"frobnicate", "x", "y"}), 2, "usage");
    ExpectOneErrorLine(RunTool({"skeleton", dir / "nothing", dir / "out"}), 1, "not a folder");
    ExpectOneErrorLine(RunTool({"skeleton", dir.Path().string(), dir / "out"}), 1, "Could not find data files");
    ExpectOneErrorLine(RunTool({"skeleton", dir.Path().string(), dir / "PLAIN.EXE"}), 1, "exists already");
    // Still the 2 + 100 bytes written above, so the refused command did not touch the existing
    // file.
    EXPECT_EQ(test::ReadFile(dir / "PLAIN.EXE").size(), 102u);
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "out.part"));
}

TEST(OutputFiles, PngKeepsColoursAndTransparency) {
    test::TempDir dir;
    PaletteTable palette{};
    palette[1] = MakePaletteEntry(10, 20, 30);
    palette[255] = MakePaletteEntry(152, 0, 136);
    const std::uint8_t indices[] = {1, 255, 255, 1, 0, 1};
    // 255 is the transparent index: those pixels get alpha 0 but keep their palette colour. Index
    // 0 has no entry set and comes out as opaque black.
    WritePng(dir / "p.png", ColourImage(3, 2, indices, palette, 255));
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load((dir / "p.png").c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const std::vector<std::uint8_t> got(pixels, pixels + 24);
    stbi_image_free(pixels);
    const std::vector<std::uint8_t> expected = {10,  20, 30,  255, 152, 0,  136, 0,
                                                152, 0,  136, 0,   10,  20, 30,  255,
                                                0,   0,  0,   255, 10,  20, 30,  255};
    EXPECT_EQ(got, expected);
    // The folder none does not exist, and the writer must throw instead of creating it.
    EXPECT_THROW(WritePng(dir / "none/p.png", ColourImage(3, 2, indices, palette)),
                 std::runtime_error);
}

TEST(OutputFiles, WavHeaderForUnsignedMonoSamples) {
    const std::uint8_t samples[] = {128, 200, 50};
    const std::vector<std::uint8_t> wav = WavBytes(samples, 7042);
    ASSERT_EQ(wav.size(), 44u + 4u); // odd data padded to even
    const auto u32 = [&](std::size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24;
    };
    const auto u16 = [&](std::size_t at) { return wav[at] | wav[at + 1] << 8; };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes but counts the pad byte: 48 - 8 = 40.
    EXPECT_EQ(u32(4), 40);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1); // PCM
    EXPECT_EQ(u16(22), 1); // mono
    EXPECT_EQ(u32(24), 7042);
    EXPECT_EQ(u16(34), 8);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    // The data size is the true sample count, without the pad byte.
    EXPECT_EQ(u32(40), 3);
    EXPECT_EQ(wav[45], 200);
}

} // namespace
} // namespace velmora
