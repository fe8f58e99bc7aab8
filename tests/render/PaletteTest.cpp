/*
 * Checks which palette is in force after each way of choosing one: built in for a data set, given
 * by a script, or loaded from a graphics chunk. SetPaletteDataSet and SetScriptGamePalette only
 * set what InitGamePalette then builds from, while LoadPaletteChunk replaces the current palette
 * at once and records its chunk number. All of this is shared program state, so tests clean up
 * after themselves. The later tests compare against real game data.
 */
#include "core/modGlobal.h"
#include "data/Lzexe.h"
#include "data/modDataPath.h"
#include "data/modVGAGraph.h"
#include "render/modPalette.h"
#include "tests/support/TestSupport.h"

#include <algorithm>

namespace velmora {
namespace {

class PaletteTest : public ::testing::Test {
  protected:
    // A script palette left set would win over the built-in one in the next test's
    // InitGamePalette, and a handler left set would still be called by later data searches.
    void TearDown() override {
        SetDataSetFoundHandler(nullptr);
        ReleaseVGAGRAPH();
        SetScriptGamePalette(std::nullopt);
        SetPaletteDataSet(false, "");
    }
};

TEST_F(PaletteTest, BuiltInVgaPalette) {
    SetPaletteDataSet(false, "wl1");
    InitGamePalette();
    EXPECT_EQ(CurrentPaletteChunk(), -1);
    EXPECT_EQ(TransparentIndex(), 255);
    struct Case {
        int index;
        std::uint32_t colour;
    };
    const Case cases[] = {{0, 0x000000},   {1, 0x0000A8},   {6, 0xA85400},   {15, 0xFCFCFC},
                          {16, 0xECECEC},  {17, 0xDCDCDC},  {31, 0x202020},  {166, 0xB420FC},
                          {167, 0xA800FC}, {248, 0x008C8C}, {254, 0x006C6C}, {255, 0x980088}};
    for (const Case& c : cases)
        EXPECT_EQ(PaletteColour(c.index), c.colour) << "entry " << c.index;
    // The key is the transparent entry, 255 here, with its top byte set to 0xFF.
    EXPECT_EQ(SpriteColourKey(), 0xFF980088u);
    EXPECT_EQ(CurrentPalette()[255].unused, 0);
}

TEST_F(PaletteTest, SpearSetsChangeTwoEntriesOnly) {
    SetPaletteDataSet(false, "WL6");
    InitGamePalette();
    const PaletteTable wolf = CurrentPalette();
    // One extension is in upper case and one in lower case; both must be recognised as Spear sets.
    for (const char* extension : {"SOD", "sdm"}) {
        SetPaletteDataSet(false, extension);
        InitGamePalette();
        EXPECT_EQ(PaletteColour(166), 0x003800u) << extension;
        EXPECT_EQ(PaletteColour(167), 0x002800u) << extension;
        int differences = 0;
        // Counting over the whole table shows that 166 and 167 are the only entries to differ from
        // the WL6 palette.
        for (std::size_t i = 0; i < 256; ++i)
            differences += CurrentPalette()[i] == wolf[i] ? 0 : 1;
        EXPECT_EQ(differences, 2) << extension;
    }
}

TEST_F(PaletteTest, EgaSetsHaveSixteenColoursAndIndexFiveTransparent) {
    SetPaletteDataSet(true, "C3D");
    InitGamePalette();
    EXPECT_EQ(PaletteColour(5), 0xA800A8u);
    EXPECT_EQ(PaletteColour(14), 0xFCFC54u);
    // Entries past the sixteen colours are black; the first and the last of them are checked.
    EXPECT_EQ(PaletteColour(16), 0u);
    EXPECT_EQ(PaletteColour(255), 0u);
    EXPECT_EQ(TransparentIndex(), 5);
    EXPECT_EQ(SpriteColourKey(), 0xFFA800A8u);
}

TEST_F(PaletteTest, ScriptPaletteIsCopiedAndKeepsTheColourKey) {
    SetPaletteDataSet(false, "WL1");
    InitGamePalette();
    PaletteTable script{};
    for (int i = 0; i < 256; ++i)
        script[static_cast<std::size_t>(i)] = MakePaletteEntry(i, 255 - i, 7);
    SetScriptGamePalette(script);
    // A chunk of all ones would make every entry 0x040404. Loading it first puts another palette
    // in force, so InitGamePalette has to bring the script's back and reset the chunk number to
    // -1.
    std::vector<std::uint8_t> chunk(768, 1);
    LoadPaletteChunk(40, chunk);
    InitGamePalette();
    EXPECT_EQ(CurrentPalette(), script);
    EXPECT_EQ(CurrentPaletteChunk(), -1);
    // The script's own entry 255 is 0xFF0007, yet the key stays that of the built-in palette.
    EXPECT_EQ(SpriteColourKey(), 0xFF980088u);
}

TEST_F(PaletteTest, PaletteChunksAreScaledAndRemembered) {
    std::vector<std::uint8_t> chunk(768);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i % 64);
    EXPECT_TRUE(LoadPaletteChunk(12, chunk));
    EXPECT_EQ(CurrentPaletteChunk(), 12);
    EXPECT_EQ(PaletteColour(0), 0x000408u);  // 0, 1, 2 times 4
    EXPECT_EQ(PaletteColour(21), 0xFC0004u); // bytes 63, 0, 1
    EXPECT_EQ(CurrentPalette()[21], MakePaletteEntry(252, 0, 4));

    struct Bad {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::vector<std::uint8_t> bright(768, 0);
    // Only the very last byte is out of range, by one, so the check has to reach the end of the
    // chunk. Scaled by 4, 64 would be 256 and no longer fit a byte.
    bright[767] = 64;
    const Bad bad[] = {
        {std::vector<std::uint8_t>(767, 0),
         "LoadPaletteChunk: palette chunk 9 is shorter than 768 bytes"},
        {bright, "LoadPaletteChunk: palette chunk 9 holds a colour value above 63"},
    };
    for (const Bad& b : bad) {
        try {
            LoadPaletteChunk(9, b.bytes);
            FAIL() << "no quit";
        } catch (const QuitRequest& quit) {
            EXPECT_STREQ(quit.what(), b.message);
        }
        // A refused chunk must be found bad before anything is replaced, so chunk 12 from above is
        // still current.
        EXPECT_EQ(CurrentPaletteChunk(), 12); // the palette in force stays
    }
    EXPECT_THROW(PaletteColour(256), QuitRequest);
    EXPECT_THROW(PaletteColour(-1), QuitRequest);
}

TEST_F(PaletteTest, BuiltInTableIsThePaletteInsideTheSharewareExecutable) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const std::string text = test::ReadFile(folder + "/WOLF3D.EXE");
    // The executable is packed, so the table can be found only in the unpacked image, and the
    // offset below counts from the start of that image.
    const std::vector<std::uint8_t> exe =
        UnpackLzexe(std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto& table = StandardVgaPalette();
    const auto found = std::search(exe.begin(), exe.end(), table.begin(), table.end());
    ASSERT_NE(found, exe.end());
    EXPECT_EQ(found - exe.begin(), 0x3CA8A);
}

TEST_F(PaletteTest, DataSetSearchBuildsThePaletteOfTheSetFound) {
    VELMORA_REQUIRE_GAMEDATA(wolf, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_GAMEDATA(spear, "sod-demo");
    // The search itself calls the handler for the set it finds; this test never calls
    // InitGamePalette directly.
    SetDataSetFoundHandler(InitGamePaletteForDataSet);
    ASSERT_TRUE(LoadDataPath(spear, ""));
    EXPECT_EQ(PaletteColour(166), 0x003800u);
    // Going from Spear back to Wolfenstein must undo the changed entries, not just leave the last
    // palette standing.
    ASSERT_TRUE(LoadDataPath(wolf, ""));
    EXPECT_EQ(PaletteColour(166), 0xB420FCu);
    EXPECT_EQ(SpriteColourKey(), 0xFF980088u);
}

TEST_F(PaletteTest, PaletteChunkOfTheDemoGraphicsFile) {
    VELMORA_REQUIRE_GAMEDATA(spear, "sod-demo");
    ASSERT_TRUE(LoadDataPath(spear, ""));
    ASSERT_TRUE(InitializeVGAGRAPH());
    // The demo keeps palettes (768 bytes of 6-bit values) after its pictures.
    int chunk = -1;
    std::vector<std::uint8_t> bytes;
    // Takes the first chunk after the pictures that has the size and value range of a palette.
    // Sparse chunks are ruled out before any load is tried, and chunk stays -1 if nothing fits.
    for (int c = Graphics().PictureChunkEnd + 1; c < Graphics().LastChunkIndex && chunk < 0; ++c)
        if (Graphics().HeaderOffsets[static_cast<std::size_t>(c)] != kSparseGraphicsChunk &&
            LoadCachedChunk(c, bytes) && bytes.size() == 768 &&
            std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b <= 63; }))
            chunk = c;
    ASSERT_GE(chunk, 0);
    // This form reads the chunk by its number; the bytes loaded above serve as the independent
    // reference for the comparison.
    ASSERT_TRUE(LoadPaletteChunk(chunk));
    EXPECT_EQ(CurrentPaletteChunk(), chunk);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(CurrentPalette()[static_cast<std::size_t>(i)],
                  MakePaletteEntry(4 * bytes[static_cast<std::size_t>(3 * i)],
                                   4 * bytes[static_cast<std::size_t>(3 * i + 1)],
                                   4 * bytes[static_cast<std::size_t>(3 * i + 2)]));
    InitGamePalette();
    EXPECT_EQ(CurrentPaletteChunk(), -1);
}

} // namespace
} // namespace velmora
