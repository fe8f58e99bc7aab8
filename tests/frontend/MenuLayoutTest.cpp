// The menus' layout arithmetic in the 320 x 200 design space, on a fixture
// font whose every character is 6 units wide and whose lines are 10 high.
#include "frontend/MenuDrawing.h"
#include "render/modScreen.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

void UseFixtureFont() {
    FontRecord font;
    font.height = 10;
    font.widths.fill(6);
    SetCurrentFont(font);
}

Menu MenuOf(std::vector<std::string> texts) {
    Menu menu;
    for (const std::string& text : texts) {
        MenuItem item;
        item.Text = text;
        menu.Items.push_back(item);
    }
    return menu;
}

TEST(MenuLayout, BoxCentredOnTheWidestTextAndTheValueColumnOnTheRight) {
    UseFixtureFont();
    struct Case {
        int width;       // LayoutMenu's w
        const char* sample;
        int align;       // LayoutValueColumn's
        int boxX, boxY, itemsX, itemsY, valueX, valueWidth;
    };
    // Items "ab" (12) and "abcd" (24): w = 24, box x = 138, box y = 85.
    const Case cases[] = {
        // No value column.
        {0, nullptr, 0, 138, 85, 148, 90, 0, 0},
        // A fixed width instead of the widest text.
        {200, nullptr, 0, 50, 85, 60, 90, 0, 0},
        // "mouse0" is 36, aligned up to 40: f = 25.
        {0, "mouse0", 10, 113, 85, 123, 90, 157, 40},
        // Unaligned: v = 36, f = 23.
        {0, "mouse0", -1, 115, 85, 125, 90, 159, 36},
        // Align 0 still rounds to a multiple of 4: "abcde" is 30 -> 32, f = 21.
        {0, "abcde", 0, 117, 85, 127, 90, 161, 32},
    };
    for (const Case& c : cases) {
        MenuAt(mnSound) = MenuOf({"ab", "abcd"});
        LayoutMenu(mnSound, c.width);
        if (c.sample != nullptr)
            LayoutValueColumn(mnSound, c.sample, c.align);
        const Menu& m = MenuAt(mnSound);
        const std::string what = std::to_string(c.width) + " " + (c.sample ? c.sample : "-") +
                                 " " + std::to_string(c.align);
        EXPECT_EQ(m.BoxX, c.boxX) << what;
        EXPECT_EQ(m.BoxY, c.boxY) << what;
        EXPECT_EQ(m.ItemsX, c.itemsX) << what;
        EXPECT_EQ(m.ItemsY, c.itemsY) << what;
        EXPECT_EQ(m.ValueX, c.valueX) << what;
        EXPECT_EQ(m.ValueWidth, c.valueWidth) << what;
    }
}

TEST(MenuLayout, TextsMeasureByTheirWidestLineAndTheirLineCount) {
    UseFixtureFont();
    EXPECT_EQ(MenuTextWidth("ab\nabcd"), 24);
    EXPECT_EQ(MenuTextHeight("ab\nabcd"), 20);
    EXPECT_EQ(MenuTextHeight("Dost thou wish to\nleave with such hasty\nabandon?"), 30);
    // A two-line item lays its menu out by its wider line.
    MenuAt(mnEpisode) = MenuOf({"Episode 1\nab"});
    LayoutMenu(mnEpisode, 0);
    EXPECT_EQ(MenuAt(mnEpisode).BoxX, (300 - 54) / 2);
}

TEST(MenuCursor, SkipsDisabledItemsWrapsAndJumpsByLetter) {
    Menu menu = MenuOf({"New Game", "Save Game", "Quit", "", "Query"});
    menu.Items[1].Enabled = false;
    menu.Items[3].Enabled = false;
    EXPECT_EQ(NextEnabledItem(menu, 0, 1), 2);  // over the disabled item
    EXPECT_EQ(NextEnabledItem(menu, 2, 1), 4);  // over the empty line
    EXPECT_EQ(NextEnabledItem(menu, 4, 1), 0);  // from the last to the first
    EXPECT_EQ(NextEnabledItem(menu, 0, -1), 4); // from the first to the last
    menu.Selected = 0;
    EXPECT_EQ(ItemByLetter(menu, 'Q'), 2);
    menu.Selected = 2;
    EXPECT_EQ(ItemByLetter(menu, 'Q'), 4); // the next one after the current
    menu.Selected = 4;
    EXPECT_EQ(ItemByLetter(menu, 'Q'), 2); // wrapping
    EXPECT_EQ(ItemByLetter(menu, 'S'), 4); // only a disabled "S" item: no change
    Menu single = MenuOf({"New Game", "Quit"});
    single.Selected = 1;
    EXPECT_EQ(ItemByLetter(single, 'Q'), 1); // the only Q item stays selected
    Menu none = MenuOf({"A"});
    none.Items[0].Enabled = false;
    EXPECT_EQ(NextEnabledItem(none, 0, 1), 0);
}

} // namespace
} // namespace velmora
