// velmora-data skeleton on the real sets and on data sets of the four game
// types written by the project's writers: the script guesses the type,
// passes the checker as written, and its first map loads with a 3D view.
#include "data/modGameMaps.h"
#include "platform/modDirectX.h"
#include "render/modScreen.h"
#include "script/ScriptCheck.h"
#include "script/ScriptDataLimits.h"
#include "script/modZPKScript.h"
#include "tests/support/EngineHarness.h"
#include "tests/tools/ToolRun.h"
#include "tools/demo/MakeDemo.h"
#include "tools/writers/DataSetWriter.h"

#include <functional>
#include <sstream>

namespace velmora {
namespace {

// VGA with a 40-row status bar: a Wolfenstein-like set.
DataSetContent NormalSet() {
    DataSetContent set = SampleDataSet(false);
    set.Graphics.Pictures.push_back({320, 40, std::vector<std::uint8_t>(320 * 40, 7)});
    return set;
}

// VGA whose first map sets its flat colours in the object plane, with a
// taller status bar.
DataSetContent BlakeStoneSet() {
    DataSetContent set = SampleDataSet(false);
    set.Graphics.Pictures.push_back({320, 48, std::vector<std::uint8_t>(320 * 48, 9)});
    std::vector<std::uint16_t>& objects = set.Maps.Maps[0].Planes[1];
    objects[5 * 64 + 5] = 0xFE00;
    objects[5 * 64 + 6] = 0x1D19;
    return set;
}

// The sample set's start (19 in plane 1) is a VGA one; EGA sets start on
// 1..4 in plane 2.
DataSetContent EgaSet() {
    DataSetContent set = SampleDataSet(true);
    set.Maps.Maps[0].Planes[2][2 * 64 + 2] = 1;
    return set;
}

// EGA with a side bar and a bottom bar.
DataSetContent Catacomb3DSet() {
    DataSetContent set = EgaSet();
    set.Graphics.Pictures.push_back({320, 56, std::vector<std::uint8_t>(320 * 56, 2)});
    set.Graphics.Pictures.push_back({64, 160, std::vector<std::uint8_t>(64 * 160, 3)});
    return set;
}

// EGA without a side bar or anything shaped like a status bar, and twelve
// maps: two episodes.
DataSetContent CatacombTrilogySet() {
    DataSetContent set = EgaSet();
    while (set.Maps.Maps.size() < 12)
        set.Maps.Maps.push_back(set.Maps.Maps[1]);
    return set;
}

struct SkeletonCase {
    const char* name;
    const char* realSet; // or a fixture:
    std::function<DataSetContent()> make;
    const char* gameType;
    std::vector<std::string> episodeLines; // in order
};

void PrintTo(const SkeletonCase& c, std::ostream* os) {
    *os << c.name;
}

class Skeleton : public ::testing::TestWithParam<SkeletonCase> {};

TEST_P(Skeleton, GuessesTheTypePassesTheCheckerAndShowsTheFirstMap) {
    const SkeletonCase& c = GetParam();
    test::TempDir dir;
    std::string folder = dir / "game";
    if (c.realSet) {
        folder = test::GameDataFolder(c.realSet);
        if (folder.empty())
            GTEST_SKIP() << "data set " << c.realSet << " not found";
    } else {
        std::filesystem::create_directory(folder);
        WriteDataSet(folder, c.make());
    }
    const std::string script = dir / "skeleton.zpk";
    const test::ToolRun run = test::RunTool({"skeleton", folder, script});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = test::ReadFile(script);
    EXPECT_NE(text.find(std::string("\r\ngametype ") + c.gameType + "\r\n"), std::string::npos)
        << text;
    std::size_t at = 0;
    for (const std::string& line : c.episodeLines) {
        at = text.find("\r\n" + line + "\r\n", at);
        EXPECT_NE(at, std::string::npos) << line;
    }
    // Every picture is listed once as a candidate.
    ScriptDataLimits limits;
    std::string error;
    ASSERT_TRUE(LoadScriptDataLimits(folder, limits, error)) << error;
    for (int chunk = limits.firstPictureChunk;
         chunk < limits.firstPictureChunk + limits.pictureCount; ++chunk)
        EXPECT_NE(text.find("\r\n;setpicture ROLE " + std::to_string(chunk) + "\r\n"),
                  std::string::npos)
            << chunk;

    std::ostringstream out;
    EXPECT_EQ(CheckScriptForGame(script, folder, out), 0) << out.str();
    EXPECT_EQ(out.str(), "");

    test::EngineHarness h(folder, script);
    ResetStats();
    h.RunPasses(1);
    EXPECT_GT(Stats().worldQuads, 0);
    EXPECT_GT(ViewPort3D().Height, 0);
    EXPECT_GT(h.World().player.camera.PosX, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, Skeleton,
    ::testing::Values(
        SkeletonCase{"WL1",
                     "wolf3d-shareware-1.4",
                     {},
                     "gt_normal",
                     {"episode 0 \"Episode 1\"", "; map 1: Wolf1 Map1, 64 x 64",
                      "; map 10: Wolf1 Secret, 64 x 64", "end"}},
        SkeletonCase{"SDM", "sod-demo", {}, "gt_normal", {"episode 0 \"Episode 1\"", "nummaps 2"}},
        SkeletonCase{
            "normal", nullptr, NormalSet, "gt_normal", {"episode 0 \"Episode 1\"", "nummaps 2"}},
        SkeletonCase{"demo",
                     nullptr,
                     [] { return demo::BuildNormalDemo().Data; },
                     "gt_normal",
                     {"episode 0 \"Episode 1\"", "nummaps 3", "; map 3: The Way Out, 64 x 64"}},
        SkeletonCase{"blakestone", nullptr, BlakeStoneSet, "gt_blakestone", {"nummaps 2"}},
        SkeletonCase{"catacomb3d", nullptr, Catacomb3DSet, "gt_catacomb3d", {"nummaps 2"}},
        SkeletonCase{
            "catacombtrilogy",
            nullptr,
            CatacombTrilogySet,
            "gt_catacombtrilogy",
            {"episode 0 \"Episode 1\"", "end", "episode 10 \"Episode 2\"", "nummaps 2", "end"}}),
    [](const ::testing::TestParamInfo<SkeletonCase>& param) {
        return std::string(param.param.name);
    });

} // namespace
} // namespace velmora
