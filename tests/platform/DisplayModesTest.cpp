#include "platform/DisplayModes.h"

#include "tests/support/TestSupport.h"

namespace velmora {
namespace {

TEST(GraphicModes, EachSizeOnceKeepingItsLastModeNumber) {
    const std::vector<DisplayModeInfo> modes = {
        {7, 640, 480, 60},  {3, 640, 480, 75},  {9, 800, 600, 60},
        {2, 1024, 768, 60}, {5, 1024, 768, 85}, {4, 640, 480, 60}, // not adjacent: a new entry
    };
    const GraphicModes list = BuildGraphicModes(modes);
    EXPECT_EQ(list.names, (std::vector<std::string>{"640x480", "800x600", "1024x768", "640x480"}));
    EXPECT_EQ(list.numbers, (std::vector<std::int32_t>{3, 9, 5, 4}));
    EXPECT_TRUE(BuildGraphicModes({}).names.empty());
}

TEST(GraphicModes, DriverWithoutModesOffersTheFixedSizes) {
    // The offscreen driver, which the tests run with, lists no modes.
    const GraphicModes list = GetGraphicModes();
    ASSERT_EQ(list.names.size(), list.numbers.size());
    ASSERT_FALSE(list.names.empty());
    EXPECT_EQ(list.names.front(), "640x400");
    EXPECT_EQ(list.names.back(), "1920x1080");
    EXPECT_TRUE(list.anySize); // and any other size will do
    DisplayModeInfo mode;
    ASSERT_TRUE(LookupGraphicMode(list.numbers.back(), mode));
    EXPECT_EQ(mode.width, 1920);
    EXPECT_EQ(mode.height, 1080);
    EXPECT_FALSE(LookupGraphicMode(-1, mode));
}

} // namespace
} // namespace velmora
