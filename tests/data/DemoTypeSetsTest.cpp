// The demo sets of the Blake Stone and the two Catacomb game types: each
// reads back through the game's readers exactly as make-demo wrote it, its
// script passes the checker against it, and the scripts kept in tests/demo/
// are the ones make-demo writes; the skeleton tool tells each set's game
// type from its data.
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "script/ScriptCheck.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/demo/MakeDemo.h"

#include <sstream>

namespace velmora {
namespace {

struct TypeCase {
    demo::DemoType type;
    const char* extension;
    const char* gameType;
};

const TypeCase kTypes[] = {
    {demo::DemoType::BlakeStone, "DBS", "gt_blakestone"},
    {demo::DemoType::Catacomb3d, "DC3", "gt_catacomb3d"},
    {demo::DemoType::CatacombTrilogy, "DCT", "gt_catacombtrilogy"},
};

class DemoTypeSet : public ::testing::TestWithParam<TypeCase> {
  protected:
    void SetUp() override {
        set_ = demo::BuildDemo(GetParam().type);
        folder_ = dir_ / "set";
        script_ = dir_ / "demo.zpk";
        demo::WriteDemo(set_, folder_, script_);
    }
    void TearDown() override { test::CloseDataSet(); }

    test::TempDir dir_;
    demo::DemoSet set_;
    std::string folder_;
    std::string script_;
};

void ExpectMapsReadBack(const MapSetContent& maps) {
    ASSERT_EQ(GameMaps().MapCount, static_cast<int>(maps.Maps.size()));
    for (int m = 0; m < GameMaps().MapCount; ++m) {
        const MapContent& map = maps.Maps[static_cast<std::size_t>(m)];
        ASSERT_TRUE(LoadMap(m));
        EXPECT_EQ(GameMaps().MapName, map.Name);
        EXPECT_EQ(GameMaps().MapWidth, map.Width);
        EXPECT_EQ(GameMaps().MapHeight, map.Height);
        for (std::size_t p = 0; p < map.Planes.size(); ++p)
            EXPECT_EQ(GameMaps().MapPlanes[p],
                      std::vector<std::int32_t>(map.Planes[p].begin(), map.Planes[p].end()))
                << "map " << m << " plane " << p;
    }
}

void ExpectAudioReadsBack(const AudioContent& audio) {
    ASSERT_EQ(AudioChunks().AudioChunkCount, static_cast<int>(audio.Chunks.size()));
    for (int k = 0; k < AudioChunks().AudioChunkCount; ++k) {
        const std::vector<std::uint8_t>& expected = *audio.Chunks[static_cast<std::size_t>(k)];
        if (expected.empty())
            continue;
        AudioChunk chunk;
        ASSERT_TRUE(LoadAUDIOTChunk(k, chunk)) << k;
        // Each chunk is read with the first byte of the next one after it.
        ASSERT_GE(chunk.Bytes.size(), expected.size()) << k;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), chunk.Bytes.begin())) << k;
    }
}

void ExpectGraphicsReadBack(const GraphicsContent& g) {
    const GraphicsState& graphics = Graphics();
    ASSERT_EQ(graphics.FontCount, static_cast<int>(g.Fonts.size()));
    ASSERT_EQ(graphics.PictureCount, static_cast<int>(g.Pictures.size()));
    ASSERT_EQ(graphics.MaskedCount, static_cast<int>(g.MaskedPictures.size()));
    for (int f = 1; f <= graphics.FontCount; ++f) {
        const FontContent& expected = g.Fonts[static_cast<std::size_t>(f - 1)];
        const WolfFont& font = graphics.Fonts[static_cast<std::size_t>(f)];
        EXPECT_EQ(font.Height, expected.Height);
        EXPECT_EQ(font.Widths, expected.Widths);
        for (std::size_t c = 0; c < 256; ++c)
            EXPECT_EQ(font.Glyphs[c], expected.Glyphs[c]) << "font " << f << " char " << c;
    }
    for (int i = 0; i < graphics.PictureCount; ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHPicture(graphics.FirstPictureChunk + i, picture));
        const IndexedPicture& expected = g.Pictures[static_cast<std::size_t>(i)];
        EXPECT_EQ(picture.Width, expected.Width) << i;
        EXPECT_EQ(picture.Height, expected.Height) << i;
        EXPECT_EQ(picture.Pixels, expected.Pixels) << "picture " << i;
    }
    for (int i = 0; i < graphics.MaskedCount; ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHMaskPicture(graphics.FirstMaskedChunk + i, picture));
        const MaskedPictureContent& expected = g.MaskedPictures[static_cast<std::size_t>(i)];
        ASSERT_EQ(picture.Pixels.size(), expected.Picture.Pixels.size());
        for (std::size_t p = 0; p < picture.Pixels.size(); ++p)
            ASSERT_EQ(picture.Pixels[p], expected.Mask[p] != 0 ? 5 : expected.Picture.Pixels[p])
                << "masked picture " << i << " pixel " << p;
    }
    for (std::size_t e = 0; e < g.Extra.size(); ++e) {
        const int chunk = graphics.PictureChunkEnd + static_cast<int>(e);
        if (g.Extra[e].Kind == GraphicsChunkKind::Tile) {
            IndexedPicture atlas;
            EXPECT_TRUE(LoadTileAtlas(chunk, atlas));
            continue;
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(LoadCachedChunk(chunk, bytes));
        EXPECT_EQ(bytes, g.Extra[e].Bytes) << "extra chunk " << e;
    }
}

void ExpectPagesReadBack(const PageFileContent& pages) {
    const PageFileState& file = PageFile();
    ASSERT_EQ(file.WallPageCount, static_cast<int>(pages.Walls.size()));
    ASSERT_EQ(file.SpritePageCount, static_cast<int>(pages.Sprites.size()));
    IndexedPicture picture;
    for (std::size_t w = 0; w < pages.Walls.size(); ++w) {
        ASSERT_TRUE(LoadWall(static_cast<int>(w), picture));
        EXPECT_EQ(picture.Pixels, pages.Walls[w]) << "wall " << w;
    }
    for (std::size_t s = 0; s < pages.Sprites.size(); ++s) {
        ASSERT_TRUE(LoadSprite(file.FirstSpritePage + static_cast<int>(s), picture));
        EXPECT_EQ(picture.Pixels, pages.Sprites[s]) << "sprite " << s;
    }
    for (std::size_t s = 0; s < pages.Sounds.size(); ++s) {
        std::vector<std::uint8_t> samples;
        ASSERT_TRUE(LoadSound(static_cast<int>(s), samples));
        EXPECT_EQ(samples, pages.Sounds[s]) << "sound " << s;
    }
}

TEST_P(DemoTypeSet, ReadsBackAsWritten) {
    ASSERT_TRUE(test::OpenDataSet(folder_));
    const DataSetContent& content = set_.Data;
    EXPECT_EQ(DataPath().DataFileExtension, GetParam().extension);
    EXPECT_EQ(DataPath().EgaDataSet, content.Graphics.Ega);
    ExpectMapsReadBack(content.Maps);
    ExpectAudioReadsBack(content.Audio);
    ExpectGraphicsReadBack(content.Graphics);
    if (!content.Graphics.Ega)
        ExpectPagesReadBack(content.Pages);
}

TEST_P(DemoTypeSet, ScriptPassesTheChecker) {
    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(script_, folder_, out), 0) << out.str();
    EXPECT_EQ(out.str().find("warning"), std::string::npos) << out.str();
}

TEST_P(DemoTypeSet, KeptScriptIsTheOneMakeDemoWrites) {
    const std::string kept =
        std::string(VELMORA_DEMO_SCRIPTS) + "/" + GetParam().extension + ".zpk";
    EXPECT_EQ(test::ReadFile(kept), set_.Script)
        << kept << " is out of date: velmora-data make-demo DIR --type "
        << demo::DemoTypeName(GetParam().type) << " --script " << kept;
}

TEST_P(DemoTypeSet, SkeletonTellsItsGameType) {
    EXPECT_NE(set_.Script.find(std::string("gametype ") + GetParam().gameType + "\r\n"),
              std::string::npos);
    const std::string skeleton = dir_ / "skeleton.zpk";
    const test::ToolRun run = test::RunTool({"skeleton", folder_, skeleton});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(test::ReadFile(skeleton).find(std::string("gametype ") + GetParam().gameType + "\r\n"),
              std::string::npos)
        << test::ReadFile(skeleton);
}

std::string TypeName(const ::testing::TestParamInfo<TypeCase>& info) {
    return std::string(demo::DemoTypeName(info.param.type));
}

INSTANTIATE_TEST_SUITE_P(Types, DemoTypeSet, ::testing::ValuesIn(kTypes), TypeName);

} // namespace
} // namespace velmora
