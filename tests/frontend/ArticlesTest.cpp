// The article layout on small texts with a fixed-width canvas: page
// families and counts, wrapping, margins narrowed by pictures, centred
// lines, the word limit and the skip to the next page.
#include "frontend/modArticles.h"
#include "core/modGlobal.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// Every character is 4 units wide and the font 10 high; pictures 100..199
// are 40 x 30.
class RecordingCanvas final : public ArticleCanvas {
public:
    // One recorded DrawText call. The list keeps the calls in drawing order, so the tests can
    // index it and compare pen positions as well as text.
    struct Word {
        std::string text;
        int colour;
        int x;
        int y;
    };
    std::vector<Word> words;
    // The chunk comes first, then the position as (x, y). Article commands give y before x, so
    // ^G8,240,100 is recorded as {100, {240, 8}}.
    std::vector<std::pair<int, std::pair<int, int>>> pictures;
    std::vector<std::string> log;
    // Stays -1 until SetFont is called. The font has no effect on the sizes reported below, so a
    // font command in a text cannot shift the positions a test expects.
    int font = -1;

    void SetFont(int chunk) override { font = chunk; }
    int FontHeight() override { return 10; }
    // A blank inside the text is as wide as a letter: "two words" measures 9 * 4 = 36. Empty text
    // reports failure, though both sizes are filled in.
    bool MeasureText(const std::string& text, int& width, int& height) override {
        width = 4 * static_cast<int>(text.size());
        height = 10;
        return !text.empty();
    }
    void DrawText(const std::string& text, int colour, int x, int y) override {
        words.push_back({text, colour, x, y});
    }
    // A chunk outside the range fails and leaves width and height untouched. The limits test
    // relies on this with its timed picture 7.
    bool PictureSize(int chunk, int& width, int& height) override {
        if (chunk < 100 || chunk >= 200)
            return false;
        width = 40;
        height = 30;
        return true;
    }
    void DrawPicture(int chunk, int x, int y) override { pictures.push_back({chunk, {x, y}}); }
    int FirstPictureChunk() override { return 100; }
    void Log(const std::string& line) override { log.push_back(line); }

    // The words of the text, without the page number line.
    std::vector<Word> TextWords() const {
        // Colour 79 is what tells the page number line from the article's words. An article under
        // test must not use ^C4F (79), or its words would be dropped here and taken for the page
        // line below.
        std::vector<Word> out;
        for (const Word& w : words)
            if (w.colour != 79)
                out.push_back(w);
        return out;
    }
    std::string Joined() const {
        // Drawing order is kept, with one blank between words and none in front, so the result
        // does not depend on where the page wraps.
        std::string out;
        for (const Word& w : TextWords())
            out += (out.empty() ? "" : " ") + w.text;
        return out;
    }
    std::string PageLine() const {
        for (const Word& w : words)
            if (w.colour == 79)
                return w.text;
        // With no page line drawn the result is empty, so a comparison with "pg 1 of 1" fails
        // instead of passing unnoticed.
        return {};
    }
};

// The border picture roles keep their defaults, which gives the full width of 320 that the margin
// sums in the tests start from.
ArticleRoles NoFrame(bool blake = false) {
    ArticleRoles roles;
    roles.font = 3;
    roles.blakeFamily = blake;
    return roles;
}

struct PageCase {
    const char* name;
    std::string text;
    bool blake;
    int family;
    int pages;
    // Counted from 1, as in the page number line.
    int page;
    std::string words; // the page's words in order
};

TEST(ArticleLayout, FamiliesPagesAndWhatEachPageShows) {
    // In the plain family a blank line ends a page: two blank lines give 2 pages, and the text
    // after the last one, "third", is not counted. In the Blake family ^EP ends a page, but a text
    // closed by ^XX without it still has one. A ^; hides the rest of its line, and reading goes on
    // with the next line.
    const PageCase cases[] = {
        {"paged: three pages", "^P\r\none\r\n^P\r\ntwo\r\n^P\r\nthree\r\n^E", false, af_paged, 3, 1,
         "one"},
        {"paged: the last page", "^P\r\none\r\n^P\r\ntwo\r\n^P\r\nthree\r\n^E", false, af_paged, 3, 3,
         "three"},
        {"plain: blank lines part the pages", "first page\r\n\r\nsecond page\r\n\r\nthird", false,
         af_plain, 2, 2, "second page"},
        {"plain: the first page ends at the blank line", "first page\r\n\r\nsecond", false,
         af_plain, 1, 1, "first page"},
        {"comment lines and ^; are skipped", "^P\r\n;not shown\r\nshown ^;hidden\r\nalso\r\n^E",
         false, af_paged, 1, 1, "shown also"},
        {"blake: pages end at ^EP", "page one^EP\r\npage two^EP", true, af_blake, 2, 2,
         "page two"},
        {"blake: ^XX without ^EP", "alone^XX", true, af_blake, 1, 1, "alone"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas per case keeps words of an earlier page out of Joined. It is declared
        // before the layout that draws on it, so it is also destroyed after it.
        RecordingCanvas canvas;
        ArticleLayout layout(c.text, NoFrame(c.blake), canvas);
        layout.Prepare();
        EXPECT_EQ(layout.Family(), c.family);
        EXPECT_EQ(layout.PageCount(), c.pages);
        // A failed ASSERT leaves the whole test, so the remaining cases are not run; the trace
        // above names the one that stopped it.
        ASSERT_TRUE(layout.DrawPage(c.page));
        EXPECT_EQ(canvas.Joined(), c.words);
        EXPECT_EQ(canvas.PageLine(),
                  "pg " + std::to_string(c.page) + " of " + std::to_string(c.pages));
    }
}

TEST(ArticleLayout, EmptyTextHasOnePageAndDrawsNothing) {
    RecordingCanvas canvas;
    ArticleLayout layout("", NoFrame(), canvas);
    layout.Prepare();
    // The count is 1 even with nothing to draw, so a caller learns that the page is empty from the
    // result of DrawPage, not from the count.
    EXPECT_EQ(layout.PageCount(), 1);
    EXPECT_FALSE(layout.DrawPage(1));
    // The raw list is checked, not TextWords, which also rules out a page number line.
    EXPECT_TRUE(canvas.words.empty());
}

TEST(ArticleLayout, WordsWrapAtTheRightMargin) {
    // No frame: W = 320, margins 8 .. 320; each word "abcdefghij" is 40 wide
    // plus a 7-unit space.
    std::string text = "^P\r\n";
    for (int i = 0; i < 8; ++i)
        text += "abcdefghij ";
    text += "\r\n^E";
    RecordingCanvas canvas;
    ArticleLayout layout(text, NoFrame(), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    const auto words = canvas.TextWords();
    // The text has a blank after the eighth word too; it must not produce a ninth, empty word.
    ASSERT_EQ(words.size(), 8u);
    // 8 + 6 * 47 = 290; the seventh word would end at 330 > 320.
    EXPECT_EQ(words[5].x, 8 + 5 * 47);
    EXPECT_EQ(words[5].y, 8);
    EXPECT_EQ(words[6].x, 8);
    // One font height of 10 below the first line at y 8.
    EXPECT_EQ(words[6].y, 18);
}

TEST(ArticleLayout, PictureOnTheRightNarrowsTheLinesItCovers) {
    // A 40 x 30 picture at x 240, y 8 covers lines 0..3 (y 8 .. 38 of 10-unit
    // lines): their right margin becomes 232.
    std::string text = "^P\r\n^G8,240,100\r\n";
    for (int i = 0; i < 12; ++i)
        text += "abcdefghij ";
    text += "\r\n^E";
    RecordingCanvas canvas;
    ArticleLayout layout(text, NoFrame(), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].first, 100);
    EXPECT_EQ(canvas.pictures[0].second, std::make_pair(240, 8));
    for (int line = 0; line <= 3; ++line)
        EXPECT_EQ(layout.RightMargin(line), 232) << line;
    EXPECT_EQ(layout.RightMargin(4), 320);
    for (const auto& w : canvas.TextWords()) {
        if (w.y < 38) {
            EXPECT_LE(w.x + 40, 232) << w.x << "," << w.y;
        }
    }
    // Four words fit before 232 (8 + 4 * 47 - 7 = 189; a fifth would end at 236).
    EXPECT_EQ(canvas.TextWords()[4].x, 8);
}

TEST(ArticleLayout, PictureOnTheLeftMovesTheLeftMargin) {
    const std::string text = "^P\r\n^G8,8,100\r\nword\r\n^E";
    RecordingCanvas canvas;
    ArticleLayout layout(text, NoFrame(), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    // The picture's x, its width and a gap of 8. A picture on the left half pushes the left margin
    // and leaves the right one to pictures on the other side.
    EXPECT_EQ(layout.LeftMargin(0), 8 + 40 + 8);
    ASSERT_EQ(canvas.TextWords().size(), 1u);
    EXPECT_EQ(canvas.TextWords()[0].x, 56);
}

TEST(ArticleLayout, CentredLineIsDrawnOnceAfterItsLastWord) {
    RecordingCanvas canvas;
    ArticleLayout layout("^CEtwo words\r\nnext^EP", NoFrame(true), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    const auto words = canvas.TextWords();
    // The centred line arrives as a single draw call, so there are two entries, not three. Its
    // inner blank is measured as a 4-unit character, not as the 7-unit gap between words drawn one
    // by one; otherwise the width would be 39 instead of 36.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "two words");
    // C = 160; "two words" is 36 wide.
    EXPECT_EQ(words[0].x, 160 - 18);
    // Centring ends with its line. The Blake family's left margin without a frame is 1, where
    // paged texts start at 8.
    EXPECT_EQ(words[1].text, "next");
    EXPECT_EQ(words[1].x, 1); // left-aligned again
}

TEST(ArticleLayout, ColoursAndBlakeDefaults) {
    RecordingCanvas canvas;
    // The colour is two hex digits with the text right behind them: ^C2Bred is the word "red" in
    // colour 0x2B.
    ArticleLayout paged("^P\r\n^C2Bred ^C0Aplain\r\n^E", NoFrame(), canvas);
    paged.Prepare();
    ASSERT_TRUE(paged.DrawPage(1));
    ASSERT_EQ(canvas.TextWords().size(), 2u);
    EXPECT_EQ(canvas.TextWords()[0].colour, 0x2B);
    EXPECT_EQ(canvas.TextWords()[1].colour, 0x0A);

    RecordingCanvas blakeCanvas;
    // The f of "first" is itself a hex digit, so reading more than two digits after ^FC would give
    // 0x33F instead of 0x33. ^HC44 sets the colour that ^HO switches on, which is why "lit" is
    // drawn in 0x44.
    ArticleLayout blake("^BC20^FC33first ^HC44^HOlit^HF^XX", NoFrame(true), blakeCanvas);
    blake.Prepare();
    ASSERT_TRUE(blake.DrawPage(1));
    EXPECT_EQ(blake.BackgroundColour(), 0x20);
    const auto words = blakeCanvas.TextWords();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].colour, 0x33);
    EXPECT_EQ(words[1].colour, 0x44);
    // A Blake text without ^FN is drawn in font 5, not in the role's font 3 that NoFrame sets.
    EXPECT_EQ(blakeCanvas.font, 5);
}

TEST(ArticleLayout, TextPastTheLastLineSkipsToTheNextPage) {
    // 18 lines fit ((184 - 0 - 0) / 10): the rest of page one is skipped.
    std::string text = "^P\r\n";
    for (int i = 1; i <= 25; ++i)
        text += "line" + std::to_string(i) + "\r\n";
    text += "^P\r\nnext\r\n^E";
    RecordingCanvas canvas;
    ArticleLayout layout(text, NoFrame(), canvas);
    layout.Prepare();
    EXPECT_EQ(layout.Frame().lines, 18);
    ASSERT_TRUE(layout.DrawPage(1));
    const auto words = canvas.TextWords();
    // 184 / 10 is 18 in whole lines. "line19" to "line25" are dropped, and "next" must not move
    // up, as it belongs to page two.
    ASSERT_EQ(words.size(), 18u);
    EXPECT_EQ(words.back().text, "line18");
}

TEST(ArticleLayout, LimitsStopTheProgram) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The first two texts are one character over their limits, 81 against 80 and 30001 against
    // 30000. The third names picture 7, for which the canvas has no size.
    const Case cases[] = {
        {"^P\r\n" + std::string(81, 'w') + "\r\n^E",
         "PageLayout: Word limit exceeded: " + std::string(81, 'w')},
        {std::string(30001, 'a'), "EndArt text is past the bomb point limit: 30000"},
        {"^P\r\n^T8,8,7,70\r\n^E", "Error loading timed picture: 7"},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        ArticleLayout layout(c.text, NoFrame(), canvas);
        // Both calls are inside the try because a stop may come from either one. Reaching
        // ADD_FAILURE means that neither threw.
        try {
            layout.Prepare();
            layout.DrawPage(1);
            ADD_FAILURE() << "no stop for " << c.message;
        } catch (const QuitRequest& quit) {
            EXPECT_EQ(std::string(quit.what()), c.message);
        }
    }
    RecordingCanvas canvas;
    // Exactly at the limit. The word is 80 * 4 = 320 wide and the margins leave 312, so it fits on
    // no line; the page must be drawn all the same.
    ArticleLayout eighty("^P\r\n" + std::string(80, 'w') + "\r\n^E", NoFrame(), canvas);
    eighty.Prepare();
    EXPECT_TRUE(eighty.DrawPage(1));
}

TEST(ArticleLayout, FrameFromTheBorderPictures) {
    RecordingCanvas canvas;
    ArticleRoles roles = NoFrame();
    roles.topPicture = 100;
    roles.leftPicture = 101;
    roles.rightPicture = 102;
    roles.bottomPicture = 103;
    ArticleLayout layout("^P\r\nword\r\n^E", roles, canvas);
    layout.Prepare();
    const ArticleFrame& f = layout.Frame();
    // The left and right pictures are 40 wide each, which leaves 240; the centre is half of that
    // width, not the screen's middle at 160. The top and bottom pictures take 30 each, so 124 / 10
    // gives 12 lines.
    EXPECT_EQ(f.width, 320 - 80);
    EXPECT_EQ(f.centre, 120);
    EXPECT_EQ(f.lines, (184 - 60) / 10);
    ASSERT_TRUE(layout.DrawPage(1));
    ASSERT_EQ(canvas.TextWords().size(), 1u);
    EXPECT_EQ(canvas.TextWords()[0].x, 48); // L + 8
    EXPECT_EQ(canvas.TextWords()[0].y, 38); // T + 8
    // One draw for each border picture.
    EXPECT_EQ(canvas.pictures.size(), 4u);
}

TEST(ArticleLayout, WolfPlacementCommands) {
    struct Case {
        const char* name;
        std::string line; // one line of a paged text
        int x;            // where "word" is drawn
        int y;
    };
    // ^L takes y before x and rounds y to a multiple of the font height counted from 0: 34 becomes
    // 30, although running text sits at 8, 18, 28. The tab moves on even from 8, which is already
    // a multiple of 8. The line break after ^L or ^B does not move the pen down.
    const Case cases[] = {
        {"^L moves the pen to a line and column", "^L30,100\r\nword", 100, 30},
        {"^L rounds to the nearest line", "^L34,20\r\nword", 20, 30},
        {"^> jumps to the middle, skipping one character", "^>xword", 160, 8},
        {"a tab moves to the next multiple of 8", "\tword", 16, 8},
        {"^B reads its box and draws nothing", "^B1,2,3,4\r\nword", 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCanvas canvas;
        ArticleLayout layout("^P\r\n" + c.line + "\r\n^E", NoFrame(), canvas);
        layout.Prepare();
        ASSERT_TRUE(layout.DrawPage(1));
        const auto words = canvas.TextWords();
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].text, "word");
        EXPECT_EQ(words[0].x, c.x);
        EXPECT_EQ(words[0].y, c.y);
        EXPECT_TRUE(canvas.pictures.empty());
    }
}

TEST(ArticleLayout, TimedPictureReservesItsAreaUndrawn) {
    // ^T y,x,picture,time: x 232 (a multiple of 8 below 256), y 0, on the
    // right half: lines 0..3 end at 224.
    RecordingCanvas canvas;
    ArticleLayout layout("^P\r\n^T8,240,100,70\r\nword\r\n^E", NoFrame(), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    EXPECT_TRUE(canvas.pictures.empty());
    // Column 240 gives a right margin of 232 with ^G but 224 with ^T. The reserved lines run from
    // 0 / 10 = 0 to 30 / 10 = 3.
    for (int line = 0; line <= 3; ++line)
        EXPECT_EQ(layout.RightMargin(line), 224) << line;
    EXPECT_EQ(layout.RightMargin(4), 320);
}

TEST(ArticleLayout, LogsBoxesAndUnknownCommands) {
    RecordingCanvas canvas;
    // Commands of the paged family have one letter, so ^Qword is the unknown Q followed by "word".
    // An unknown command is logged in text order and does not stop the page.
    ArticleLayout layout("^P\r\n^B1,2,3,4\r\n^Qword\r\n^E", NoFrame(), canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"Box command!", "Unknown ENDART Command: Q"}));
    RecordingCanvas blakeCanvas;
    // Blake commands have two letters, so the log names ZZ. ^BE is known and logs nothing, but it
    // parts "word" and "ok" into two words.
    ArticleLayout blake("^ZZword^BEok^XX", NoFrame(true), blakeCanvas);
    blake.Prepare();
    ASSERT_TRUE(blake.DrawPage(1));
    EXPECT_EQ(blakeCanvas.log, std::vector<std::string>{"Unknown ENDART Command: ZZ"});
    EXPECT_EQ(blakeCanvas.Joined(), "word ok");
}

TEST(ArticleLayout, BlakeAlignmentPicturesAndFonts) {
    // Right-aligned against the right margin W - 1 = 319, then left again.
    RecordingCanvas canvas;
    // ^PX and ^PY take three hex digits: 064 is 100 and 040 is 64. The picture thus lands at x 100
    // + 8 = 108 and y 64 - 8 + 8 = 64.
    ArticleLayout layout("^RJright\r\n^LJnext ^FN2^PX064^PY040^SH,9Dtail^XX", NoFrame(true),
                         canvas);
    layout.Prepare();
    ASSERT_TRUE(layout.DrawPage(1));
    const auto words = canvas.TextWords();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "right");
    EXPECT_EQ(words[0].x, 319 - 20);
    EXPECT_EQ(words[1].text, "next");
    EXPECT_EQ(words[1].x, 1);
    EXPECT_EQ(canvas.font, 3); // ^FN n: font chunk n + 1
    // ^SH picture 0x9D - 57 = 100 at (PX + 8, PY - 8 + 8), on the left half:
    // the left margin of the lines it covers moves past it.
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].first, 100);
    EXPECT_EQ(canvas.pictures[0].second, std::make_pair(108, 64));
    EXPECT_EQ(layout.LeftMargin(6), 108 + 40 + 8);
    EXPECT_EQ(layout.LeftMargin(9), 108 + 40 + 8);
    EXPECT_EQ(layout.LeftMargin(5), 1);
}

TEST(ShowArticle, PagingKeys) {
    struct Case {
        int page;
        int key;
        // The page to show next; 0 closes the article.
        int next;
    };
    // Three pages; scan codes: Enter 28, Right 205, Down 208, Page Down 209,
    // Up 200, Page Up 201, Left 203, Esc 1, Space 57.
    const Case cases[] = {
        {1, 28, 2},  {1, 205, 2}, {2, 208, 3}, {2, 209, 3}, {3, 205, 3}, {3, 200, 2},
        {2, 201, 1}, {2, 203, 1}, {1, 203, 1}, {2, 57, 2},  {2, 1, 0},   {3, 0, 0},
    };
    // Paging stops at both ends instead of wrapping round: 3 stays 3 and 1 stays 1. A key without
    // a meaning, such as Space, keeps the page, while Esc and key code 0 both close the article.
    for (const Case& c : cases)
        EXPECT_EQ(TurnPage(c.page, 3, c.key), c.next) << c.page << " key " << c.key;
}

} // namespace
} // namespace velmora
