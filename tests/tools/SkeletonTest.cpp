// The skeleton's game-type guess on written data sets that differ in one
// feature each.
#include "tools/Skeleton.h"

#include "script/GameDefinition.h"
#include "tests/support/TestSupport.h"
#include "tools/DataSetSession.h"
#include "tools/demo/MakeDemo.h"
#include "tools/writers/DataSetWriter.h"

#include <functional>

namespace velmora {
namespace {

// Fills the picture with a single colour, since the cases that add one differ in its dimensions
// and not its content.
IndexedPicture Plain(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 1)};
}

struct GuessCase {
    const char* name;
    bool ega;
    // Edits the sample set before it is written to disk, so each case describes only its
    // difference from that set.
    std::function<void(DataSetContent&)> change;
    int gameType;
    const char* reasonMentions;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const GuessCase& c, std::ostream* os) {
    *os << c.name;
}

class GameTypeGuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GameTypeGuessTest, DecidedByTheDataAndSaidWhy) {
    const GuessCase& c = GetParam();
    DataSetContent set = SampleDataSet(c.ega);
    c.change(set);
    test::TempDir dir;
    WriteDataSet(dir.Path().string(), set);
    // The guess takes no arguments and works on the data this session has opened, so the session
    // must be created first and stay alive until the guess is made. Being declared after dir, it
    // is also destroyed before it.
    const DataSetSession session(dir.Path().string());
    const GameTypeGuess guess = GuessGameType();
    EXPECT_EQ(guess.gameType, c.gameType);
    EXPECT_NE(guess.reason.find(c.reasonMentions), std::string::npos) << guess.reason;
}

// The sample sets' pictures are chunks 3.. (VGA) and 5.. (EGA): 320 x 200,
// 16 x 8, 64 x 64, then those added here.
INSTANTIATE_TEST_SUITE_P(
    Sets, GameTypeGuessTest,
    ::testing::Values(
        GuessCase{"VgaWithoutBar", false, [](DataSetContent&) {}, gt_normal, "VGA graphics"},
        GuessCase{"VgaBar40", false,
                  [](DataSetContent& s) { s.Graphics.Pictures.push_back(Plain(320, 40)); },
                  gt_normal, "320 x 40 status bar (chunk 6)"},
        GuessCase{"VgaBar48", false,
                  [](DataSetContent& s) { s.Graphics.Pictures.push_back(Plain(320, 48)); },
                  gt_blakestone, "48 rows tall (chunk 6)"},
        GuessCase{"VgaBar48And40", false,
                  [](DataSetContent& s) {
                      // The three sample pictures take chunks 3 to 5, so this one becomes chunk 6
                      // and the next chunk 7. The 40-row bar decides even though the 48-row one
                      // comes first.
                      s.Graphics.Pictures.push_back(Plain(320, 48));
                      s.Graphics.Pictures.push_back(Plain(320, 40));
                  },
                  gt_normal, "(chunk 7)"},
        GuessCase{"VgaFlatCodes", false,
                  [](DataSetContent& s) {
                      s.Graphics.Pictures.push_back(Plain(320, 40));
                      // One such code in the second map's plane 1 is enough to outweigh the 320 x
                      // 40 bar, which alone would give gt_normal.
                      s.Maps.Maps[1].Planes[1][3] = 0xFB00;
                  },
                  gt_blakestone, "floor and ceiling"},
        GuessCase{"DemoGame", false,
                  [](DataSetContent& s) { s = demo::BuildNormalDemo().Data; }, gt_normal,
                  "320 x 40 status bar (chunk 6)"},
        GuessCase{"EgaFramePieces", true,
                  [](DataSetContent& s) { s.Graphics.Pictures.push_back(Plain(8, 192)); },
                  gt_catacombtrilogy, "no side-bar"},
        GuessCase{"EgaSideBar", true,
                  [](DataSetContent& s) { s.Graphics.Pictures.push_back(Plain(64, 160)); },
                  gt_catacomb3d, "(chunk 8, 64 x 160)"}),
    [](const ::testing::TestParamInfo<GuessCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace velmora
