/*
 * Checks how the damage and bonus flashes turn their remaining time into a tint. A test starts a
 * flash, takes time off it with UpdateFlash, then reads the ambient colour and the time left. That
 * state lives outside the fixture, so the constructor resets flashes, tint and clear colours
 * before each test.
 */
#include "platform/modDirectX.h"
#include "render/modFading.h"
#include "tests/support/TestSupport.h"

namespace velmora {
namespace {

std::array<int, 3> Tint() {
    const std::uint32_t a = Ambient();
    return {static_cast<int>((a >> 16) & 0xFF), static_cast<int>((a >> 8) & 0xFF),
            static_cast<int>(a & 0xFF)};
}

class FlashTest : public ::testing::Test {
protected:
    FlashTest() {
        ClearFlashes();
        SetTint(255, 255, 255);
        SetClearColours(0xFF808080, 0xFF404040);
    }
};

TEST_F(FlashTest, DamageFlashLevelsAndDuration) {
    StartDamageFlash(5);
    EXPECT_EQ(DamageTime(), 71);
    UpdateFlash(20);
    EXPECT_EQ(Tint(), (std::array<int, 3>{255, 224, 224}));
    EXPECT_EQ(DamageTime(), 51);
    // The clear colours are tinted by the same factors.
    EXPECT_EQ(ClearColours()[0], 0xFF807070u);
    // 0x40 is 64, and 64 x 224 / 255 gives 56, or 0x38; red has the factor 255 and stays 0x40.
    EXPECT_EQ(ClearColours()[1], 0xFF403838u);
    ClearFlashes();
    StartDamageFlash(100); // 1429 ms: level capped at 6
    UpdateFlash(10);
    EXPECT_EQ(Tint(), (std::array<int, 3>{255, 64, 64}));
    StartDamageFlash(0);
    UpdateFlash(2000);
    UpdateFlash(10);
    EXPECT_EQ(Tint(), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(ClearColours()[0], 0xFF808080u);
}

TEST_F(FlashTest, BonusFlashFadesThroughThreeLevels) {
    StartBonusFlash();
    std::vector<std::array<int, 3>> tints;
    // Timer at each pass: 258, 208, 158, 108, 58, 8, 0.
    for (int pass = 0; pass < 7; ++pass) {
        // The tint comes from the time held before the pass takes its 50 ms off: the sixth pass
        // still shows level 1 with 8 ms left, and the seventh, starting at 0, is white.
        UpdateFlash(50);
        tints.push_back(Tint());
    }
    const std::array<int, 3> l3{255, 253, 217};
    const std::array<int, 3> l2{255, 254, 230};
    const std::array<int, 3> l1{255, 254, 243};
    const std::vector<std::array<int, 3>> expected = {l3, l3, l2, l2, l1, l1, {255, 255, 255}};
    EXPECT_EQ(tints, expected);
    EXPECT_EQ(BonusTime(), 0);
}

TEST_F(FlashTest, DamageTakesPrecedenceOverBonus) {
    StartBonusFlash();
    StartDamageFlash(20);
    UpdateFlash(10);
    EXPECT_EQ(Tint(), (std::array<int, 3>{255, 160, 160})); // level RoundEven(286 / 143 + 1) = 3
    EXPECT_EQ(BonusTime(), 248); // the bonus timer still runs
}

} // namespace
} // namespace velmora
