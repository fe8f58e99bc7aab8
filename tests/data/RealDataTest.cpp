// The real shareware and demo sets through every reader.
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <set>

namespace velmora {
namespace {

// The values one data set must report. The page file is split by two of them: sprites run from
// firstSprite up to but not including firstSound, and the sounds follow up to pages.
struct RealSet {
    const char* folder;
    const char* extension;
    int maps, audioChunks, firstMusic, pages, firstSprite, firstSound, lastChunk, pictures;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the folder name
// in messages instead of raw bytes.
void PrintTo(const RealSet& set, std::ostream* out) { *out << set.folder; }

// Some expectations are derived from these: WL1 has 288 - 261 = 27 music chunks and 261 / 3 = 87
// sounds, SDM has 24 and 81.
const RealSet kSets[] = {
    {"wolf3d-shareware-1.4", "WL1", 10, 288, 261, 663, 106, 542, 156, 144},
    {"sod-demo", "SDM", 2, 267, 243, 666, 134, 555, 133, 125},
};

class RealData : public ::testing::TestWithParam<RealSet> {
protected:
    // The readers keep the open set in state shared by the whole process. TearDown also runs after
    // a failed ASSERT, so the next test does not start with this set still open.
    void TearDown() override { test::CloseDataSet(); }
};

TEST_P(RealData, CountsMatchTheSet) {
    const RealSet& set = GetParam();
    VELMORA_REQUIRE_GAMEDATA(folder, set.folder);
    ASSERT_TRUE(test::OpenDataSet(folder));
    EXPECT_EQ(DataPath().DataFileExtension, set.extension);
    EXPECT_FALSE(DataPath().EgaDataSet);
    EXPECT_FALSE(DataPath().MapFileIsTemp);
    EXPECT_EQ(GameMaps().MapCount, set.maps);
    EXPECT_EQ(GameMaps().RlewTag, 0xABCD);
    EXPECT_EQ(GameMaps().PlaneCount, 3);
    EXPECT_EQ(AudioChunks().AudioChunkCount, set.audioChunks);
    EXPECT_EQ(AudioChunks().FirstMusicChunk, set.firstMusic);
    // The chunks before the music are three equally long blocks, one entry per sound in each, so
    // the sound count is a third of the first music chunk.
    EXPECT_EQ(AudioChunks().NumSounds, set.firstMusic / 3);
    EXPECT_EQ(AudioChunks().MusicCount, set.audioChunks - set.firstMusic);
    EXPECT_EQ(PageFile().PageCount, set.pages);
    EXPECT_EQ(PageFile().FirstSpritePage, set.firstSprite);
    EXPECT_EQ(PageFile().FirstSoundPage, set.firstSound);
    EXPECT_EQ(PageFile().WallSize, 64);
    EXPECT_GT(PageFile().DigitisedSoundCount, 0);
    EXPECT_EQ(Graphics().LastChunkIndex, set.lastChunk);
    EXPECT_EQ(Graphics().FirstFontChunk, 1);
    EXPECT_EQ(Graphics().FontCount, 2);
    EXPECT_EQ(Graphics().FirstPictureChunk, 3);
    EXPECT_EQ(Graphics().PictureCount, set.pictures);
    // The end is exclusive: pictures start at chunk 3, so WL1's 144 pictures end before chunk 147.
    EXPECT_EQ(Graphics().PictureChunkEnd, 3 + set.pictures);
}

TEST_P(RealData, EveryMapDecodes) {
    const RealSet& set = GetParam();
    VELMORA_REQUIRE_GAMEDATA(folder, set.folder);
    ASSERT_TRUE(test::OpenDataSet(folder));
    for (int m = 0; m < GameMaps().MapCount; ++m) {
        // Each LoadMap puts its map into the shared GameMaps state, so the checks below see map m
        // only after this call. A failed load stops the test rather than checking the previous
        // map.
        ASSERT_TRUE(LoadMap(m)) << m;
        EXPECT_EQ(GameMaps().MapWidth, 64);
        EXPECT_EQ(GameMaps().MapHeight, 64);
        EXPECT_FALSE(GameMaps().MapName.empty());
        ASSERT_EQ(GameMaps().MapPlanes.size(), 3u);
        // The outer ring of every playable map is solid wall (codes 1-63).
        const auto& walls = GameMaps().MapPlanes[0];
        // Reads the first 64 entries of the plane, one map width. Code 0 fails here just as codes
        // of 64 and above do.
        for (int x = 0; x < 64; ++x) {
            EXPECT_GE(walls[static_cast<std::size_t>(x)], 1);
            EXPECT_LE(walls[static_cast<std::size_t>(x)], 63);
        }
        // Exactly one player start (object codes 19-22) in the object plane.
        const auto& objects = GameMaps().MapPlanes[1];
        EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                                [](int v) { return v >= 19 && v <= 22; }),
                  1)
            << "map " << m;
    }
}

TEST_P(RealData, WallsSpritesAndSoundsDecode) {
    const RealSet& set = GetParam();
    VELMORA_REQUIRE_GAMEDATA(folder, set.folder);
    ASSERT_TRUE(test::OpenDataSet(folder));
    IndexedPicture picture;
    ASSERT_TRUE(LoadWall(0, picture));
    EXPECT_EQ(picture.Pixels.size(), 64u * 64u);
    int sprites = 0;
    // WL1 has 542 - 106 = 436 sprite pages. Pages that do not load are skipped, and the count
    // after the loop keeps this from hiding a reader that fails on nearly all of them.
    for (int c = PageFile().FirstSpritePage; c < PageFile().FirstSoundPage; ++c) {
        if (!LoadSprite(c, picture))
            continue;
        ++sprites;
        // A sprite has both drawn and transparent pixels.
        const auto transparent = std::count(picture.Pixels.begin(), picture.Pixels.end(), 255);
        // Index 255 marks a transparent pixel. A count of 0 would mean the gaps were lost, 4096
        // that nothing was drawn.
        EXPECT_GT(transparent, 0) << c;
        EXPECT_LT(transparent, 64 * 64) << c;
    }
    EXPECT_GT(sprites, 100);
    std::vector<std::uint8_t> samples;
    // Sounds are numbered from 0 on their own, unlike LoadSprite, which takes the page number.
    ASSERT_TRUE(LoadSound(0, samples));
    EXPECT_GT(samples.size(), 1000u);
}

TEST_P(RealData, PicturesFontsAndAudioChunks) {
    const RealSet& set = GetParam();
    VELMORA_REQUIRE_GAMEDATA(folder, set.folder);
    ASSERT_TRUE(test::OpenDataSet(folder));
    const GraphicsState& graphics = Graphics();
    int multiColour = 0;
    for (int c = graphics.FirstPictureChunk; c < graphics.PictureChunkEnd; ++c) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHPicture(c, picture)) << c;
        EXPECT_EQ(picture.Width, PictureWidth(c));
        EXPECT_EQ(picture.Height, PictureHeight(c));
        // One byte per pixel. The assertion comes before the pixels are used, so a wrong size
        // stops the test here.
        ASSERT_EQ(picture.Pixels.size(), static_cast<std::size_t>(picture.Width * picture.Height));
        if (std::set<std::uint8_t>(picture.Pixels.begin(), picture.Pixels.end()).size() > 1)
            ++multiColour;
    }
    // A plane order mistake would not leave the pictures intact, but a few
    // are single-coloured on purpose.
    EXPECT_GT(multiColour * 10, graphics.PictureCount * 9);
    // Fonts is indexed by chunk number. The two fonts are chunks 1 and 2, so the vector has three
    // entries and the first font is at 1.
    ASSERT_EQ(graphics.Fonts.size(), 3u);
    EXPECT_EQ(graphics.Fonts[1].Height, 10);
    TextImage text;
    ASSERT_TRUE(ConvertTextToFont(1, "Velmora\r\nOK", 0, 15, text));
    // CR and LF together make one line break: two lines of a font 10 high give 20.
    EXPECT_EQ(text.Height, 20);
    EXPECT_EQ(text.Width % 4, 0);
    EXPECT_GT(std::count(text.Pixels.begin(), text.Pixels.end(), 15), 20);

    IndexedPicture atlas;
    // The tiles are in the chunk right after the last picture, 147 for WL1 and 128 for SDM.
    ASSERT_TRUE(LoadTileAtlas(graphics.PictureChunkEnd, atlas));
    EXPECT_EQ(atlas.Width, 40);
    EXPECT_EQ(atlas.Height, 56);

    AudioChunk chunk;
    // The second block of sound chunks starts at NumSounds, so this is its first entry.
    const int adlib = AudioChunks().NumSounds;
    ASSERT_TRUE(LoadAUDIOTChunk(adlib, chunk));
    EXPECT_GT(chunk.Length, 23);
    // The buffer is one byte larger than Length, so the chunk's size must be taken from Length and
    // not from Bytes.
    EXPECT_EQ(chunk.Bytes.size(), static_cast<std::size_t>(chunk.Length) + 1);
    ASSERT_TRUE(LoadAUDIOTChunk(AudioChunks().FirstMusicChunk, chunk));
    // A music chunk starts with its 16-bit IMF length.
    const int imfLength = chunk.Bytes[0] | (chunk.Bytes[1] << 8);
    EXPECT_GT(imfLength, 0);
    // The length word does not count its own two bytes, so they are added before comparing with
    // the chunk.
    EXPECT_LE(imfLength + 2, chunk.Length);
    // The highest valid index, 287 for WL1, checks that the last chunk's end is found too.
    ASSERT_TRUE(LoadAUDIOTChunk(AudioChunks().AudioChunkCount - 1, chunk));
}

// Test names end in the extension, as in EveryMapDecodes/WL1. GoogleTest needs these suffixes to
// be unique, so two sets must not share one.
INSTANTIATE_TEST_SUITE_P(Sets, RealData, ::testing::ValuesIn(kSets),
                         [](const auto& param) { return std::string(param.param.extension); });

} // namespace
} // namespace velmora
