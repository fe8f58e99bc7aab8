// The demo sets of the Blake Stone and the two Catacomb game types: their
// masked pictures read back as make-demo wrote them (DemoRoundTripTest
// reads back the rest), each script passes the checker against its set, the
// scripts kept in tests/demo/ are the ones make-demo writes, and the
// skeleton tool tells each set's game type from its data.
#include "data/modVGAGraph.h"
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

// The general round trip (DemoRoundTripTest) leaves out the masked pictures
// that only EGA sets have: the Catacomb sets' hand.
TEST_P(DemoTypeSet, MaskedPicturesReadBackAsWritten) {
    ASSERT_TRUE(test::OpenDataSet(folder_));
    const GraphicsContent& g = set_.Data.Graphics;
    const GraphicsState& graphics = Graphics();
    ASSERT_EQ(graphics.MaskedCount, static_cast<int>(g.MaskedPictures.size()));
    for (int i = 0; i < graphics.MaskedCount; ++i) {
        IndexedPicture picture;
        ASSERT_TRUE(LoadVGAGRAPHMaskPicture(graphics.FirstMaskedChunk + i, picture));
        const MaskedPictureContent& expected = g.MaskedPictures[static_cast<std::size_t>(i)];
        ASSERT_EQ(picture.Width, expected.Picture.Width);
        ASSERT_EQ(picture.Pixels.size(), expected.Picture.Pixels.size());
        for (std::size_t p = 0; p < picture.Pixels.size(); ++p)
            ASSERT_EQ(picture.Pixels[p], expected.Mask[p] != 0 ? 5 : expected.Picture.Pixels[p])
                << "masked picture " << i << " pixel " << p;
    }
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
    EXPECT_NE(
        test::ReadFile(skeleton).find(std::string("gametype ") + GetParam().gameType + "\r\n"),
        std::string::npos)
        << test::ReadFile(skeleton);
}

std::string TypeName(const ::testing::TestParamInfo<TypeCase>& info) {
    return std::string(demo::DemoTypeName(info.param.type));
}

INSTANTIATE_TEST_SUITE_P(Types, DemoTypeSet, ::testing::ValuesIn(kTypes), TypeName);

} // namespace
} // namespace velmora
