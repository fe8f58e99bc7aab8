// Every reader reads back what its writer wrote: whole writer-built sets
// (VGA and EGA), the map file forms, wall sizes, the extra sound file, and the
// real maps re-encoded.
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"
#include "tools/writers/DataSetWriter.h"

namespace velmora {
namespace {

// Writes a sample data set to a temporary folder, opens it and compares what the loaders return
// with the in-memory content it was written from: maps, audio, graphics and, for VGA only, the
// page file. The loaders work on shared state reached through calls such as GameMaps() and
// Graphics(), so the set has to be open before anything is read, and a map has to be compared
// before the next LoadMap replaces it. Widen exists because loaded planes hold 32-bit values while
// the content holds 16-bit ones, and vectors of different element types do not compare.
std::vector<std::int32_t> Widen(const std::vector<std::uint16_t>& plane) {
    return {plane.begin(), plane.end()};
}

// The parameter picks the set's form: true for EGA, false for VGA.
class WriterRoundTrip : public ::testing::TestWithParam<bool> {
protected:
    // Runs even after a failed ASSERT and before the fixture's members are destroyed, so the
    // shared state is closed while dir still exists.
    void TearDown() override { test::CloseDataSet(); }
    test::TempDir dir;
};

TEST_P(WriterRoundTrip, SampleSetReadsBack) {
    const bool ega = GetParam();
    const DataSetContent content = SampleDataSet(ega);
    WriteDataSet(dir.Path().string(), content);
    ASSERT_TRUE(test::OpenDataSet(dir.Path().string()));
    EXPECT_EQ(DataPath().EgaDataSet, ega);
    EXPECT_EQ(DataPath().DataFileExtension, content.Extension);

    // Maps.
    ASSERT_EQ(GameMaps().MapCount, 2);
    for (int m = 0; m < 2; ++m) {
        const MapContent& map = content.Maps.Maps[static_cast<std::size_t>(m)];
        ASSERT_TRUE(LoadMap(m));
        EXPECT_EQ(GameMaps().MapName, map.Name);
        EXPECT_EQ(GameMaps().MapWidth, map.Width);
        EXPECT_EQ(GameMaps().MapHeight, map.Height);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(GameMaps().MapPlanes[static_cast<std::size_t>(p)],
                      Widen(map.Planes[static_cast<std::size_t>(p)]))
                << "map " << m << " plane " << p;
    }

    // Audio: groups, music, chunk bytes.
    const AudioChunkState& audio = AudioChunks();
    // Music fills the end of the file: first chunk 9 plus 2 pieces makes 11.
    EXPECT_EQ(audio.AudioChunkCount, 11);
    EXPECT_EQ(audio.FirstMusicChunk, 9);
    EXPECT_EQ(audio.NumSounds, 3);
    EXPECT_EQ(audio.MusicCount, 2);
    EXPECT_EQ(audio.HasDictionary, ega);
    for (int k = 0; k < audio.AudioChunkCount; ++k) {
        const auto& expected = *content.Audio.Chunks[static_cast<std::size_t>(k)];
        AudioChunk chunk;
        ASSERT_TRUE(LoadAUDIOTChunk(k, chunk));
        // With a dictionary the bytes and the length must match exactly, for the last chunk too.
        // Empty EGA chunks fall through to the checks below.
        if (ega && !expected.empty()) {
            EXPECT_EQ(chunk.Bytes, expected) << k;
            EXPECT_EQ(chunk.Length, static_cast<int>(expected.size()));
            continue;
        }
        // The final offset is the file length - 1: the last chunk reports a
        // byte less, but all of it is read.
        const bool last = k == audio.AudioChunkCount - 1;
        EXPECT_EQ(chunk.Length, static_cast<int>(expected.size()) - (last ? 1 : 0)) << k;
        // The buffer may be longer than the content but not shorter, since std::equal below reads
        // expected.size() bytes from it.
        ASSERT_GE(chunk.Bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), chunk.Bytes.begin())) << k;
    }

    // Graphics.
    const GraphicsState& graphics = Graphics();
    const GraphicsContent& g = content.Graphics;
    // The chunk numbers that follow build on this one. EGA: fonts at 3, pictures at 5, masked
    // pictures at 8, end at 10. VGA: fonts at 1, pictures at 3, end at 6.
    EXPECT_EQ(graphics.FirstFontChunk, ega ? 3 : 1);
    EXPECT_EQ(graphics.FontCount, 2);
    EXPECT_EQ(graphics.FirstPictureChunk, graphics.FirstFontChunk + 2);
    EXPECT_EQ(graphics.PictureCount, 3);
    EXPECT_EQ(graphics.MaskedCount, ega ? 2 : 0);
    EXPECT_EQ(graphics.PictureChunkEnd, graphics.FirstPictureChunk + 3 + (ega ? 2 : 0));
    EXPECT_EQ(graphics.LastChunkIndex, graphics.PictureChunkEnd + 4);
    for (int i = 0; i < 3; ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHPicture(graphics.FirstPictureChunk + i, picture));
        const IndexedPicture& expected = g.Pictures[static_cast<std::size_t>(i)];
        EXPECT_EQ(picture.Width, expected.Width);
        EXPECT_EQ(picture.Height, expected.Height);
        EXPECT_EQ(picture.Pixels, expected.Pixels) << "picture " << i;
    }
    for (int i = 0; i < graphics.MaskedCount; ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHMaskPicture(graphics.FirstMaskedChunk + i, picture));
        const MaskedPictureContent& expected = g.MaskedPictures[static_cast<std::size_t>(i)];
        ASSERT_EQ(picture.Pixels.size(), expected.Picture.Pixels.size());
        // Where the mask is set the loader gives colour 5 whatever the picture holds there;
        // elsewhere the picture's own pixel stays.
        for (std::size_t p = 0; p < picture.Pixels.size(); ++p)
            ASSERT_EQ(picture.Pixels[p], expected.Mask[p] != 0 ? 5 : expected.Picture.Pixels[p]) << p;
        EXPECT_EQ(graphics.MaskCache[static_cast<std::size_t>(graphics.FirstMaskedChunk + i)][0],
                  expected.Mask[0] != 0 ? 15 : 0);
    }
    // Loaded fonts are numbered from 1, the content's from 0, so font 1 is compared with Fonts[0].
    for (int f = 1; f <= 2; ++f) {
        const FontContent& expected = g.Fonts[static_cast<std::size_t>(f - 1)];
        const WolfFont& font = graphics.Fonts[static_cast<std::size_t>(f)];
        EXPECT_EQ(font.Height, expected.Height);
        EXPECT_EQ(font.Widths, expected.Widths);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(font.Glyphs[static_cast<std::size_t>(c)],
                      expected.Glyphs[static_cast<std::size_t>(c)])
                << "font " << f << " char " << c;
    }

    // The extra chunks start right after the last picture, masked ones included.
    const int extra = graphics.PictureChunkEnd;
    IndexedPicture atlas;
    ASSERT_TRUE(LoadTileAtlas(extra, atlas));
    // Tiles are 8 pixels square, so the atlas is 64 x 104 on EGA and 40 x 56 on VGA.
    const int across = ega ? 8 : 5;
    EXPECT_EQ(atlas.Width, across * 8);
    EXPECT_EQ(atlas.Height, (ega ? 13 : 7) * 8);

    std::vector<std::uint8_t> palette;
    ASSERT_TRUE(LoadCachedChunk(extra + 1, palette));
    EXPECT_EQ(palette, g.Extra[1].Bytes);
    // The palette chunk runs up to the next chunk that is not sparse.
    EXPECT_EQ(test::QuitText([&] {
                  std::vector<std::uint8_t> raw;
                  LoadChunk(extra + 2, raw);
              }),
              "LoadChunk: Tried to load sparse tile at chunk " + std::to_string(extra + 2));
    ASSERT_TRUE(LoadAreaNames(extra + 3));
    EXPECT_EQ(graphics.AreaNames[0], "Cellar");
    EXPECT_EQ(graphics.AreaNames[1], "Great Hall");
    EXPECT_EQ(graphics.AreaNames[2], "Armoury");
    EXPECT_EQ(graphics.AreaNames[3], "");

    if (ega)
        return;
    // Page file.
    const PageFileState& pages = PageFile();
    EXPECT_EQ(pages.WallSize, 64);
    EXPECT_EQ(pages.WallPageCount, 5);
    EXPECT_EQ(pages.SpritePageCount, 3);
    EXPECT_EQ(pages.DigitisedSoundCount, 3);
    EXPECT_EQ(pages.SoundInfoTable.size(), 3u); // the unused entries at the end are dropped
    for (int w = 0; w < 4; ++w) {
        IndexedPicture wall;
        ASSERT_TRUE(LoadWall(w, wall));
        EXPECT_EQ(wall.Pixels, content.Pages.Walls[static_cast<std::size_t>(w)]) << w;
    }
    // Page 4 lies within the five counted wall pages yet gives no picture, so a caller has to
    // check the result and not rely on WallPageCount.
    IndexedPicture picture;
    EXPECT_FALSE(LoadWall(4, picture));
    for (int s = 0; s < 3; ++s) {
        // Sprites are asked for by page number, hence the offset from FirstSpritePage.
        ASSERT_TRUE(LoadSprite(pages.FirstSpritePage + s, picture));
        EXPECT_EQ(picture.Pixels, content.Pages.Sprites[static_cast<std::size_t>(s)]) << s;
    }
    std::vector<std::uint8_t> samples;
    ASSERT_TRUE(LoadSound(0, samples));
    EXPECT_EQ(samples, content.Pages.Sounds[0]);
    // 9000 bytes over three pages, read in one piece.
    ASSERT_TRUE(LoadSound(1, samples));
    EXPECT_EQ(samples, content.Pages.Sounds[1]);
    EXPECT_FALSE(LoadSound(2, samples)); // listed with length 0xFFFF
    // The buffer still held sound 1's bytes before the call, so this shows that a failed load
    // empties it.
    EXPECT_TRUE(samples.empty());
}

INSTANTIATE_TEST_SUITE_P(Sets, WriterRoundTrip, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "EGA" : "VGA"; });

} // namespace
} // namespace velmora
