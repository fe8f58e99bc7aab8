#include "core/modGlobal.h"
#include "core/Services.h"
#include "platform/modKeyBoard.h"
#include "tests/render/ScreenFixture.h"

namespace velmora {
namespace {

using test::FixtureSource;

class ScreenTest : public test::ScreenTestBase {};

TEST_F(ScreenTest, PictureLandsScaledInItsColours) {
    DrawPicture(FixtureSource::SmallPicture, 10, 20);
    // 4 x 2 design pixels at scale 2 from (20, 40).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(20 + x, 40 + y), PaletteColour(1 + (y / 2) * 4 + x / 2)) << x << "," << y;
    EXPECT_EQ(At(19, 40), 0u);
    EXPECT_EQ(At(28, 40), 0u);
    EXPECT_EQ(At(20, 44), 0u);
    // Cached once, drawn twice.
    DrawPicture(FixtureSource::SmallPicture, 0, 0);
    EXPECT_EQ(source_.loads[FixtureSource::SmallPicture], 1);
    EXPECT_EQ(At(0, 0), PaletteColour(1));
    DrawPicture(-1, 0, 0);
}

TEST_F(ScreenTest, MissingPictureQuits) {
    try {
        DrawPicture(FixtureSource::SmallPicture + 5, 0, 0);
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        EXPECT_STREQ(quit.what(), "Error caching VGAGRAPH: 15");
    }
}

TEST_F(ScreenTest, TextMeasuresAndDrawsInCells) {
    EXPECT_EQ(TextWidth("AB\r\nC"), 16);
    EXPECT_EQ(TextHeight("AB\r\nC"), 20);
    int w = -7;
    int h = -7;
    DrawString("", 5, 0, 0, w, h, false);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(h, -7);
    DrawString("D", 15, 0, 50, w, h, true);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 10);
    // Centred: starts at design x 110.
    EXPECT_EQ(At(220, 100), PaletteColour(15));
    EXPECT_EQ(At(219, 100), 0u);
    EXPECT_EQ(At(419, 119), PaletteColour(15));
    EXPECT_EQ(At(420, 119), 0u);
    EXPECT_EQ(At(419, 120), 0u);
    // "\n" breaks lines as CR LF does; the second line's rows past its own
    // width are left alone.
    DrawString("AB\nC", 14, 0, 0, w, h, false);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(At(31, 19), PaletteColour(14));
    EXPECT_EQ(At(9, 39), PaletteColour(14));
    EXPECT_EQ(At(10, 39), 0u);
}

class LargeScreenTest : public test::ScreenTestBase {
protected:
    LargeScreenTest() : ScreenTestBase(1920, 1080) {}
};

TEST_F(LargeScreenTest, TextCellsAboveScaleFour) {
    // Scale 6 x 5.4: a cell covers ScaleX(1) x ScaleY(1) = 6 x 5 pixels.
    DrawString("x", 15, 10, 10, false);
    const int left = ScaleX(10);
    const int top = ScaleY(10);
    EXPECT_EQ(left, 60);
    EXPECT_EQ(top, 54);
    EXPECT_EQ(At(left, top), PaletteColour(15));
    EXPECT_EQ(At(left + 5, top + 4), PaletteColour(15));
    EXPECT_EQ(At(left + 6, top), 0u);
    EXPECT_EQ(At(left, top + 5), 0u);
}

TEST_F(ScreenTest, BarRoundsItsWidthAndDrawsItsBorder) {
    DrawBar(10, 10, 5, 3, 7, 8);
    // 8 x 3 design pixels at scale 2.
    EXPECT_EQ(At(20, 20), PaletteColour(8));
    EXPECT_EQ(At(22, 22), PaletteColour(7));
    EXPECT_EQ(At(33, 23), PaletteColour(7));
    EXPECT_EQ(At(34, 22), PaletteColour(8));
    EXPECT_EQ(At(35, 25), PaletteColour(8));
    EXPECT_EQ(At(36, 22), 0u);
    EXPECT_EQ(At(22, 24), PaletteColour(8));
    DrawBar(0, 100, 4, 3, 9, -1); // border -1: all fill
    EXPECT_EQ(At(0, 200), PaletteColour(9));
}

TEST_F(ScreenTest, MessageBoxGeometryAndTiles) {
    SetupViewports(640, 400);
    SetViewport(FullViewPort());
    int ix = 0;
    int iy = 0;
    // 101 x 10 with extra 0: box 120 x 32 around the view's centre (160, 100).
    DrawMessageBox("W", 0, ix, iy);
    EXPECT_EQ(ix, 210);
    EXPECT_EQ(iy, 95);
    const int x0 = 100;
    const int y0 = 84;
    auto tileAt = [this](int x, int y) { return At(ScaleX(x), ScaleY(y)); };
    EXPECT_EQ(tileAt(x0, y0), PaletteColour(100));
    EXPECT_EQ(tileAt(x0 + 8, y0), PaletteColour(101));
    EXPECT_EQ(tileAt(x0 + 104, y0 + 7), PaletteColour(101));
    EXPECT_EQ(tileAt(x0 + 112, y0), PaletteColour(102));
    EXPECT_EQ(tileAt(x0, y0 + 8), PaletteColour(103));
    EXPECT_EQ(tileAt(x0 + 112, y0 + 16), PaletteColour(104));
    EXPECT_EQ(tileAt(x0, y0 + 24), PaletteColour(105));
    EXPECT_EQ(tileAt(x0 + 8, y0 + 24), PaletteColour(106));
    EXPECT_EQ(tileAt(x0 + 112, y0 + 31), PaletteColour(107));
    // The interior takes the first pixel of the first row's last tile.
    EXPECT_EQ(MessageFillColour(), 104);
    EXPECT_EQ(tileAt(x0 + 60, y0 + 16), PaletteColour(104));
    EXPECT_EQ(At(ScaleX(x0) - 1, ScaleY(y0)), 0u);
    EXPECT_EQ(At(ScaleX(x0 + 120), ScaleY(y0)), 0u);
    EXPECT_EQ(At(ScaleX(x0), ScaleY(y0 + 32)), 0u);
}

// A message box over a picture, once its pictures and its text are on the
// device: one draw each for the picture, the frame's tiles, the box's inside
// and its text, with no pixels sent to the device.
TEST_F(ScreenTest, MessageBoxFrameDrawsOneBatchPerTextureAndUploadsNothing) {
    SetupViewports(640, 400);
    SetViewport(FullViewPort());
    int ix = 0;
    int iy = 0;
    DrawFullScreenPicture(FixtureSource::FullScreen, -1);
    DrawMessageBox("Are you sure?", 0, ix, iy);
    ResetStats();
    DrawFullScreenPicture(FixtureSource::FullScreen, -1);
    DrawMessageBox("Are you sure?", 0, ix, iy);
    EXPECT_EQ(Stats().drawCalls, 4);
    EXPECT_EQ(Stats().uploads, 0);
    EXPECT_EQ(Stats().presents, 1);
}

TEST_F(ScreenTest, FullScreenPicturesAndTheirLowerHalves) {
    DrawFullScreenPicture(FixtureSource::FullScreen, -1);
    EXPECT_EQ(At(639, 399), PaletteColour(3));
    EXPECT_EQ(source_.loads.count(FixtureSource::FullScreen + 1), 0u);
    DrawFullScreenPicture(FixtureSource::UpperHalf, -1);
    EXPECT_EQ(At(0, 199), PaletteColour(1));
    EXPECT_EQ(At(0, 200), PaletteColour(2));
    EXPECT_EQ(At(639, 399), PaletteColour(2));
    DrawFullScreenPicture(-1, -1);
    EXPECT_EQ(At(320, 200), PaletteColour(4));
}

TEST_F(ScreenTest, FullScreenPictureWithItsOwnPalette) {
    DrawFullScreenPicture(FixtureSource::FullScreen, FixtureSource::RedPalette);
    EXPECT_EQ(At(10, 10), 0x00FC0000u);
    EXPECT_EQ(CurrentPaletteChunk(), -1);
    EXPECT_EQ(Picture(FixtureSource::FullScreen)->PaletteChunk, FixtureSource::RedPalette);
    // Asked for under the game palette again, it is rebuilt.
    DrawFullScreenPicture(FixtureSource::FullScreen, -1);
    EXPECT_EQ(At(10, 10), PaletteColour(3));
    EXPECT_EQ(source_.loads[FixtureSource::FullScreen], 2);
}

TEST_F(ScreenTest, BothHalvesOfAScreenFollowItsPalette) {
    DrawFullScreenPicture(FixtureSource::UpperHalf, FixtureSource::RedPalette);
    EXPECT_EQ(At(10, 10), 0x00FC0000u);
    EXPECT_EQ(At(10, 390), 0x00FC0000u);
    DrawFullScreenPicture(FixtureSource::UpperHalf, -1);
    EXPECT_EQ(At(10, 10), PaletteColour(1));
    EXPECT_EQ(At(10, 390), PaletteColour(2));
}

TEST(FadeTables, Arithmetic) {
    EXPECT_EQ(FadeOutValue(200, 0, 0.5f), 100);
    EXPECT_EQ(FadeOutValue(10, 255, 0.3f), 83);  // 10 + Trunc(73.5)
    EXPECT_EQ(FadeOutValue(201, 0, 0.5f), 101);  // Trunc(-100.5) = -100
    EXPECT_EQ(FadeOutValue(77, 77, 0.9f), 77);
    EXPECT_EQ(FadeInValue(255, 0.5f), 128);      // 127.5 to even
    EXPECT_EQ(FadeInValue(5, 0.5f), 2);          // 2.5 to even
    EXPECT_EQ(FadeInValue(255, 1.0f), 255);
    // 3 ms of 429: f is just below 1/143, so f x -143 is just above -1 and
    // truncates to 0; rounded to a float first it would be -1.
    const float f = 3.0f / 429.0f;
    EXPECT_EQ(FadeOutValue(143, 0, f), 143);
    EXPECT_EQ(FadeOutValue(112, 255, f), 112);
}

TEST_F(ScreenTest, FadesWithoutTimeJumpToTheirEnd) {
    FakeClock clock(5000, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    VL_FadeIn(30); // not faded out: nothing
    EXPECT_FALSE(FadedOut());
    DrawPicture(FixtureSource::SmallPicture, 0, 0);
    VL_FadeOut(0x40, 0x20, 0x10, 0);
    EXPECT_TRUE(FadedOut());
    // Byte 0 is blue.
    EXPECT_EQ(At(0, 0), 0x00102040u);
    ResetStats();
    DrawPicture(FixtureSource::SmallPicture, 0, 0);
    ShowScreen();
    EXPECT_EQ(Stats().presents, 0); // drawn, not shown while faded out
    VL_FadeIn(0);
    EXPECT_FALSE(FadedOut());
    EXPECT_EQ(At(0, 0), PaletteColour(1));
    EXPECT_EQ(At(639, 399), 0x00102040u);
}

TEST_F(ScreenTest, FadeOutStepsWithTheClock) {
    FakeClock clock(0, 0);
    const ScopedServices services({&clock, nullptr, nullptr});
    // What the window was last shown: the fade leaves the back buffer alone.
    std::vector<std::uint32_t> seen;
    KeepPresentedFrames(true);
    SetPollHook([&] {
        seen.push_back(test::PixelAt(PresentedFrame(), 640, 0, 0));
        EXPECT_EQ(BackBufferPixel(0, 0), 0x00C8C8C8u);
        clock.Advance(100);
    });
    SetViewport(FullViewPort());
    Clear(nullptr, 0x00C8C8C8); // 200 in every component
    ShowScreen();
    VL_FadeOutBlack(); // 429 ms
    SetPollHook({});
    // Frames at 0, 100, 200, 300 and 400 ms, then the final black.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], 0x00C8C8C8u);
    EXPECT_EQ(seen[1], 0x00C8C8C8u); // f = 0
    EXPECT_EQ(seen[2], 0x009A9A9Au); // 200 - Trunc(0.2331 * 200) = 154
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(test::PixelAt(PresentedFrame(), 640, 5, 5), 0u);
    KeepPresentedFrames(false);
    EXPECT_TRUE(FadedOut());
    VL_FadeIn(0);
}

// Scripted keys: each pass of the input loop takes the next step.
class KeyScript {
public:
    explicit KeyScript(std::vector<int> keys) : keys_(std::move(keys)) {
        SetPollHook([this] {
            if (next_ < keys_.size()) {
                PushKeyEvent(keys_[next_], true);
                PushKeyEvent(keys_[next_], false);
                ++next_;
            }
            clock_.Advance(10);
        });
    }
    ~KeyScript() { SetPollHook({}); }
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

private:
    std::vector<int> keys_;
    std::size_t next_ = 0;
    FakeClock clock_;
    ScopedServices services_{{&clock_, nullptr, nullptr}};
};

TEST_F(ScreenTest, LineInputLimitsAndEscape) {
    {
        // Esc is ignored when not allowed; the fourth character is refused.
        const KeyScript script({1, 30, 48, 46, 32, 28});
        std::string out;
        EXPECT_TRUE(LineInput(10, 10, out, "", false, 3, 0, 15));
        EXPECT_EQ(out, "abc");
    }
    {
        // Editing: Home, Delete, End, Backspace.
        const KeyScript script({199, 211, 207, 14, 44, 28});
        std::string out;
        EXPECT_TRUE(LineInput(10, 10, out, "wxy", true, 0, 0, 15));
        EXPECT_EQ(out, "xz");
    }
    {
        const KeyScript script({30, 1});
        std::string out = "kept";
        EXPECT_FALSE(LineInput(10, 10, out, "", true, 0, 0, 15));
        EXPECT_EQ(out, "kept");
    }
}

TEST_F(ScreenTest, PromptInputAnswersOrCancels) {
    SetupViewports(640, 400);
    {
        const KeyScript script({16, 17, 18, 19, 28}); // q w e r, Enter
        EXPECT_EQ(PromptInput("Name?", 3), "qwe");
    }
    {
        const KeyScript script({16, 1});
        EXPECT_EQ(PromptInput("Name?", 3), "");
    }
}

TEST_F(ScreenTest, TypingEndsUnconfirmedWhenTheProgramIsAskedToEnd) {
    SetupViewports(640, 400);
    int passes = 0;
    SetPollHook([&passes] {
        ++passes;
        if (passes == 2)
            PushKeyEvent(16, true);
        if (passes == 3)
            PushQuitEvent();
        if (passes >= 40) // Enter ends the typing if the request is ignored
            PushKeyEvent(28, passes % 2 == 0);
    });
    EXPECT_EQ(PromptInput("Name?", 3), "");
    std::string out = "kept";
    EXPECT_FALSE(LineInput(10, 10, out, "", false, 0, 0, 15));
    SetPollHook({});
    EXPECT_EQ(out, "kept");
    EXPECT_LT(passes, 40);
}

} // namespace
} // namespace velmora
