// The generated demo sets read back through every reader exactly as they
// were made: maps, audio chunks, pictures, fonts, further chunks, walls,
// sprites and digitised sounds.
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/MakeDemo.h"

namespace velmora {
namespace {

// Builds the demo set of one game type in memory, writes it to a temporary folder, opens it
// through the data readers and compares what they return with the content it was built from. The
// readers keep their results in shared state reached through DataPath(), GameMaps(),
// AudioChunks(), Graphics() and PageFile(), so the set has to be open before anything is compared,
// and TearDown closes it before the next game type opens its own. Picture, sprite and extra chunk
// numbers are counted from bases the readers worked out themselves.
class DemoRoundTrip : public ::testing::TestWithParam<demo::DemoType> {
protected:
    void TearDown() override { test::CloseDataSet(); }
    test::TempDir dir;
};

TEST_P(DemoRoundTrip, TheSetReadsBackUnchanged) {
    const demo::DemoSet set = demo::BuildDemo(GetParam());
    const DataSetContent& content = set.Data;
    demo::WriteDemo(set, dir / "game", dir / "game.zpk");
    ASSERT_TRUE(test::OpenDataSet(dir / "game"));
    EXPECT_EQ(DataPath().DataFileExtension, content.Extension);
    EXPECT_EQ(DataPath().EgaDataSet, content.Graphics.Ega);

    // The counts are asserted because the loops index by the written content; with a wrong count
    // they would ask for entries the reader does not have.
    ASSERT_EQ(GameMaps().MapCount, static_cast<int>(content.Maps.Maps.size()));
    for (std::size_t m = 0; m < content.Maps.Maps.size(); ++m) {
        const MapContent& map = content.Maps.Maps[m];
        ASSERT_TRUE(LoadMap(static_cast<int>(m)));
        EXPECT_EQ(GameMaps().MapName, map.Name);
        ASSERT_EQ(GameMaps().MapWidth, map.Width);
        // Both ranges are given with their ends, so a plane of the wrong length fails as well as
        // one with wrong values.
        for (std::size_t p = 0; p < map.Planes.size(); ++p)
            EXPECT_TRUE(std::equal(map.Planes[p].begin(), map.Planes[p].end(),
                                   GameMaps().MapPlanes[p].begin(), GameMaps().MapPlanes[p].end()))
                << "map " << m << " plane " << p;
    }

    const AudioChunkState& audio = AudioChunks();
    ASSERT_EQ(audio.AudioChunkCount, static_cast<int>(content.Audio.Chunks.size()));
    // Sound effects in three groups, then the songs.
    EXPECT_EQ(audio.FirstMusicChunk, audio.NumSounds * 3);
    EXPECT_GE(audio.MusicCount, 2);
    for (int k = 0; k < audio.AudioChunkCount; ++k) {
        // The entries are optional, and a sparse chunk would have no value here, so this relies on
        // the demo sets leaving none out.
        const std::vector<std::uint8_t>& expected = *content.Audio.Chunks[static_cast<std::size_t>(k)];
        AudioChunk chunk;
        ASSERT_TRUE(LoadAUDIOTChunk(k, chunk));
        // An empty chunk only has to load; there is nothing to compare.
        if (expected.empty())
            continue;
        // The reader may return more bytes than were written, so only the written part is
        // compared. The size check comes first to keep std::equal inside chunk.Bytes.
        ASSERT_GE(chunk.Bytes.size(), expected.size()) << k;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), chunk.Bytes.begin())) << "chunk " << k;
    }

    const GraphicsState& graphics = Graphics();
    const GraphicsContent& g = content.Graphics;
    ASSERT_EQ(graphics.PictureCount, static_cast<int>(g.Pictures.size()));
    for (std::size_t i = 0; i < g.Pictures.size(); ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHPicture(graphics.FirstPictureChunk + static_cast<int>(i), picture));
        EXPECT_EQ(picture.Width, g.Pictures[i].Width) << "picture " << i;
        EXPECT_EQ(picture.Pixels, g.Pictures[i].Pixels) << "picture " << i;
    }
    ASSERT_EQ(graphics.FontCount, static_cast<int>(g.Fonts.size()));
    for (std::size_t f = 0; f < g.Fonts.size(); ++f) {
        // Font numbers start at 1, so the first written font is read from slot 1.
        const WolfFont& font = graphics.Fonts[f + 1];
        EXPECT_EQ(font.Height, g.Fonts[f].Height);
        EXPECT_EQ(font.Widths, g.Fonts[f].Widths);
        for (std::size_t c = 0; c < 256; ++c)
            EXPECT_EQ(font.Glyphs[c], g.Fonts[f].Glyphs[c]) << "font " << f + 1 << " char " << c;
    }
    for (std::size_t e = 0; e < g.Extra.size(); ++e) {
        // The extra chunks follow the last picture directly: Extra[2] is chunk PictureChunkEnd +
        // 2.
        const int chunk = graphics.PictureChunkEnd + static_cast<int>(e);
        // Tile chunks go through their own decoder and are only checked to load here, since the
        // atlas is laid out differently from the written bytes.
        if (g.Extra[e].Kind == GraphicsChunkKind::Tile) {
            IndexedPicture atlas;
            EXPECT_TRUE(LoadTileAtlas(chunk, atlas)) << chunk;
            continue;
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(LoadCachedChunk(chunk, bytes));
        EXPECT_EQ(bytes, g.Extra[e].Bytes) << "chunk " << chunk;
    }

    // EGA sets have no page file, so there are no walls, sprites or digitised sounds to read.
    if (content.Graphics.Ega)
        return;
    const PageFileState& pages = PageFile();
    EXPECT_EQ(pages.WallSize, content.Pages.WallSize);
    ASSERT_EQ(pages.WallPageCount, static_cast<int>(content.Pages.Walls.size()));
    ASSERT_EQ(pages.SpritePageCount, static_cast<int>(content.Pages.Sprites.size()));
    ASSERT_EQ(pages.DigitisedSoundCount, static_cast<int>(content.Pages.Sounds.size()));
    IndexedPicture picture;
    for (std::size_t w = 0; w < content.Pages.Walls.size(); ++w) {
        ASSERT_TRUE(LoadWall(static_cast<int>(w), picture));
        EXPECT_EQ(picture.Pixels, content.Pages.Walls[w]) << "wall " << w;
    }
    for (std::size_t s = 0; s < content.Pages.Sprites.size(); ++s) {
        // Sprites are asked for by page number, counted from the start of the page file, while
        // walls and sounds take their own index from 0.
        ASSERT_TRUE(LoadSprite(pages.FirstSpritePage + static_cast<int>(s), picture));
        EXPECT_EQ(picture.Pixels, content.Pages.Sprites[s]) << "sprite " << s;
    }
    for (std::size_t s = 0; s < content.Pages.Sounds.size(); ++s) {
        std::vector<std::uint8_t> samples;
        ASSERT_TRUE(LoadSound(static_cast<int>(s), samples));
        EXPECT_EQ(samples, content.Pages.Sounds[s]) << "sound " << s;
    }
}

// The names become part of the test names, so each has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Types, DemoRoundTrip,
                         ::testing::Values(demo::DemoType::Normal, demo::DemoType::BlakeStone,
                                           demo::DemoType::Catacomb3d,
                                           demo::DemoType::CatacombTrilogy),
                         [](const auto& param) { return std::string(demo::DemoTypeName(param.param)); });

} // namespace
} // namespace velmora
