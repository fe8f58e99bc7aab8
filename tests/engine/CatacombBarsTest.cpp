// The Catacomb 3-D bars through the real engine on an EGA data set written
// with the project's writers: the side bar's health and charge bars pixel
// for pixel at two screen sizes, the view beside and above the bars, the
// area name following the player, and the number keys reading scrolls.
#include "app/frmGame.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "render/modScreen.h"
#include "render/modStatusBar.h"
#include "script/ScriptDataLimits.h"
#include "tests/support/EngineHarness.h"
#include "tools/writers/DataSetWriter.h"

#include <cstdlib>
#include <tuple>

namespace velmora {
namespace {

constexpr int kUp = 200;
constexpr int kWidth = 8;
constexpr int kHeight = 12;

// Pictures added after the sample set's three; their chunks follow its.
enum AddedPicture {
    BarPicture,
    SidePicture,
    FacePicture,
    DeadFacePicture,
    FullChargePicture,
    NoChargePicture,
    FirstScrollPicture,                      // three scrolls
    CompassPicture = FirstScrollPicture + 3, // sixteen frames
    AddedCount = CompassPicture + 16
};

// Two EGA colours in a grid (every eighth column and fourth row the second),
// so that a picture scaled or placed wrongly shows.
IndexedPicture Grid(int width, int height, int colour, int line) {
    IndexedPicture picture{width, height,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(x % 8 == 0 || y % 4 == 0 ? line : colour);
    return picture;
}

// A corridor running north (x 2..4): the south half is the "Cellar" (area
// code 181), the north half the "Great Hall" (182); the player starts at
// its south end facing north.
MapContent BarsMap() {
    MapContent map;
    map.Name = "Bars";
    map.Width = kWidth;
    map.Height = kHeight;
    std::vector<std::uint16_t> walls(kWidth * kHeight, 1), objects(kWidth * kHeight, 0),
        info(kWidth * kHeight, 0);
    for (int y = 1; y < kHeight - 1; ++y)
        for (int x = 2; x <= 4; ++x)
            walls[static_cast<std::size_t>(y * kWidth + x)] = y >= 6 ? 181 : 182;
    info[static_cast<std::size_t>(10 * kWidth + 3)] = 1; // the start, facing north
    map.Planes = {walls, objects, info};
    return map;
}

struct BarsSet {
    std::string folder;
    std::string script;
    int first = 0; // chunk of the first added picture
};

BarsSet WriteBarsSet(const test::TempDir& dir) {
    DataSetContent set = SampleDataSet(true);
    set.Maps.Maps[0] = BarsMap();
    std::vector<IndexedPicture>& pictures = set.Graphics.Pictures;
    const int sampleCount = static_cast<int>(pictures.size());
    pictures.resize(static_cast<std::size_t>(sampleCount + AddedCount));
    const auto add = [&](int which, int width, int height, int colour, int line) {
        pictures[static_cast<std::size_t>(sampleCount + which)] = Grid(width, height, colour, line);
    };
    // A red status bar (no yellow: the colour of its texts; red 4 as the
    // texts are erased in), a blue side bar, a yellow face over a red dead
    // one, a green charge over a grey empty bar.
    add(BarPicture, 320, 56, 4, 12);
    add(SidePicture, 64, 144, 1, 3);
    add(FacePicture, 16, 24, 14, 6);
    add(DeadFacePicture, 16, 24, 4, 12);
    add(FullChargePicture, 16, 48, 10, 2);
    add(NoChargePicture, 16, 48, 8, 0);
    for (int n = 0; n < 3; ++n)
        add(FirstScrollPicture + n, 96, 80, 7, 8 + n);
    for (int n = 0; n < 16; ++n)
        add(CompassPicture + n, 24, 16, 0, 1 + n % 15);
    BarsSet out;
    out.folder = dir / "game";
    std::filesystem::create_directory(out.folder);
    WriteDataSet(out.folder, set);

    ScriptDataLimits limits;
    std::string error;
    if (!LoadScriptDataLimits(out.folder, limits, error))
        throw std::runtime_error(error);
    out.first = limits.firstPictureChunk + sampleCount;
    // The tiles are the first chunk after the masked pictures; the area
    // names the fourth.
    const int tiles = limits.firstPictureChunk + limits.pictureCount + limits.maskedPictureCount;
    const auto role = [&](const char* name, int which) {
        return std::string("setpicture ") + name + " " + std::to_string(out.first + which) + "\r\n";
    };
    out.script = dir / "bars.zpk";
    test::WriteFile(
        out.script,
        "gameinfo\r\nnointermission\r\ngametype gt_catacomb3d\r\n" +
            role("pt_statusbar", BarPicture) + role("pt_sidebar", SidePicture) +
            role("pt_egaface", FacePicture) + role("pt_egadeadface", DeadFacePicture) +
            role("pt_fullcharge", FullChargePicture) + role("pt_nocharge", NoChargePicture) +
            role("pt_firstscroll", FirstScrollPicture) + role("pt_compass", CompassPicture) +
            "setpicture pt_tile8 " + std::to_string(tiles) + "\r\nend\r\n" +
            "episode 0 \"Episode One\"\r\nnummaps 2\r\nmapareanames 1 " +
            std::to_string(tiles + 3) + "\r\nend\r\n" + "walls\r\naddwall 1 7 7\r\nend\r\n");
    return out;
}

// The palette indices a canvas shows, built from the data's own pictures
// scaled as the toolkit scales them: picture rows from design row sourceTop,
// rows of them (-1: all), at design (x, y) of the canvas.
class ExpectedCanvas {
  public:
    ExpectedCanvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
    void Paste(int chunk, int x, int y, int sourceTop = 0, int rows = -1) {
        IndexedImage image;
        ASSERT_TRUE(ScreenSource()->LoadPicture(chunk, image)) << chunk;
        const int w = ScaleX(image.width);
        const int h = ScaleY(image.height);
        const std::vector<std::uint8_t> scaled =
            ScalePixels(image.pixels, image.width, image.height, w, h);
        const int top = ScaleY(sourceTop);
        const int bottom = rows < 0 ? h : std::min(h, top + ScaleY(rows));
        for (int j = top; j < bottom; ++j)
            for (int i = 0; i < w; ++i) {
                const int cx = ScaleX(x) + i;
                const int cy = ScaleY(y) + j - top;
                if (cx < width_ && cy < height_)
                    pixels_[static_cast<std::size_t>(cy) * width_ + cx] =
                        scaled[static_cast<std::size_t>(j) * RowStrideFor(w) + i];
            }
    }
    // Reports the first few pixels of the frame's rectangle that differ.
    void Compare(const std::vector<std::uint8_t>& frame, const ScreenRect& rect) const {
        int wrong = 0;
        for (int y = 0; y < height_ && wrong < 5; ++y)
            for (int x = 0; x < width_ && wrong < 5; ++x) {
                const std::uint8_t* p =
                    frame.data() +
                    (static_cast<std::size_t>(rect.top + y) * ScreenWidth() + rect.left + x) * 4;
                const std::uint32_t shown = (p[2] << 16) | (p[1] << 8) | p[0];
                const std::uint32_t want =
                    PaletteColour(pixels_[static_cast<std::size_t>(y) * width_ + x]);
                if (shown != want) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown << " not "
                                  << want;
                    ++wrong;
                }
            }
    }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

class CatacombSideBar : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CatacombSideBar, HealthAndChargeMatchTheirPicturesBesideTheView) {
    test::TempDir dir;
    const BarsSet set = WriteBarsSet(dir);
    test::HarnessOptions options;
    options.width = std::get<0>(GetParam());
    options.height = std::get<1>(GetParam());
    test::EngineHarness h(set.folder, set.script, options);
    ASSERT_EQ(CurrentGame().GameType, gt_catacomb3d);
    h.RunPasses(2);
    Player& player = h.World().player;
    player.Health = 50;
    player.WeaponClock = 5000;
    player.ChargeStart = 4000; // half the full charge
    Hooks().RedrawStatusItem(StatusItem::Health);
    Hooks().RedrawStatusItem(StatusItem::Charge);
    h.RunPasses(2);

    const PictureEntry* side = Picture(set.first + SidePicture);
    const PictureEntry* bar = Picture(set.first + BarPicture);
    ASSERT_NE(side, nullptr);
    ASSERT_NE(bar, nullptr);
    const ScreenRect rect = side->DestRect;
    // The side bar at the top right, the status bar at the bottom, the view
    // in what they leave.
    EXPECT_EQ(rect.right, ScreenWidth());
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right - rect.left, ScaleX(64));
    EXPECT_EQ(bar->DestRect.bottom, ScreenHeight());
    EXPECT_EQ(ViewPort3D().Width, rect.left);
    EXPECT_EQ(ViewPort3D().Height, bar->DestRect.top);

    // x = (64 - 16) / 2 = 24: the face's top RoundEven(24 * 50 / 100) = 12
    // rows over the dead face at (24, 24); the charge bar's bottom
    // RoundEven(48 * 1000 / 2000) = 24 rows over the empty bar at
    // (24, 144 - 48 - 24).
    ExpectedCanvas expected(rect.right - rect.left, rect.bottom - rect.top);
    expected.Paste(set.first + SidePicture, 0, 0);
    expected.Paste(set.first + DeadFacePicture, 24, 24);
    expected.Paste(set.first + FacePicture, 24, 24, 0, 12);
    expected.Paste(set.first + NoChargePicture, 24, 72);
    expected.Paste(set.first + FullChargePicture, 24, 144 - 24 - 24, 24, 24);
    expected.Compare(h.ReadPixels(), rect);

    // The compass frame for the angle (facing north: frame 0) at the status
    // bar's top right corner.
    ASSERT_EQ(player.camera.Angle, 90);
    ExpectedCanvas compass(ScaleX(24), ScaleY(16));
    compass.Paste(set.first + CompassPicture, 0, 0);
    const ScreenRect barRect = bar->DestRect;
    compass.Compare(h.ReadPixels(), {barRect.left + ScaleX(296), barRect.top,
                                     barRect.left + ScaleX(320), barRect.top + ScaleY(16)});
}

INSTANTIATE_TEST_SUITE_P(Sizes, CatacombSideBar,
                         ::testing::Values(std::make_tuple(640, 400), std::make_tuple(1920, 1080)));

// At 1280 x 800, with some items held; VELMORA_SCREENSHOTS=folder keeps the
// pictures for a look.
TEST(CatacombBars, TheAreaNameFollowsThePlayerCentredOverTheView) {
    test::TempDir dir;
    const BarsSet set = WriteBarsSet(dir);
    test::HarnessOptions options;
    options.width = 1280;
    options.height = 800;
    test::EngineHarness h(set.folder, set.script, options);
    World& world = h.World();
    const char* keep = std::getenv("VELMORA_SCREENSHOTS");
    const auto shoot = [&](const std::string& name) {
        if (keep)
            h.SavePng(std::string(keep) + "/" + name + ".png");
    };
    h.RunPasses(2);
    EXPECT_EQ(StatusBar().ShownAreaName, "Cellar");
    Player& player = world.player;
    player.Bolts = 3;
    player.Potions = 1;
    player.Scrolls = 0x05;
    player.KeyCounts = {1, 0, 2, 0};
    player.Score = 4250;
    player.Health = 75;
    Hooks().DrawAllStatus();
    h.RunPasses(2);
    shoot("catacomb-cellar");
    h.Press(kUp);
    ASSERT_TRUE(h.RunUntil([&] { return player.camera.TileY <= 4; }, 400))
        << "stopped at row " << player.camera.TileY;
    h.Release(kUp);
    player.ChargeStart = player.WeaponClock - 1500;
    Hooks().RedrawStatusItem(StatusItem::Charge);
    h.RunPasses(2);
    shoot("catacomb-great-hall");
    EXPECT_EQ(StatusBar().ShownAreaName, "Great Hall");

    // Yellow ink (colour 14) on the bar's rows 4 on, inside the name's width
    // centred on 160 - 64 / 2, and nowhere else on those rows between the
    // floor number (x 5 on) and the compass (x 296 on).
    SetFont(CurrentGame().FontRoles[ft_endart]);
    const int width = (TextWidth("Great Hall") + 3) / 4 * 4;
    const int left = 128 - width / 2;
    const ScreenRect bar = Picture(set.first + BarPicture)->DestRect;
    int inside = 0;
    int outside = 0;
    for (int y = bar.top + ScaleY(4); y < bar.top + ScaleY(4 + CurrentFont().height); ++y)
        for (int x = bar.left + ScaleX(16); x < bar.left + ScaleX(296); ++x) {
            if (h.Pixel(x, y) != PaletteColour(14))
                continue;
            const bool within = x >= bar.left + ScaleX(left) && x < bar.left + ScaleX(left + width);
            ++(within ? inside : outside);
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(CatacombBars, NumberKeysReadTheScrollsThePlayerHas) {
    test::TempDir dir;
    const BarsSet set = WriteBarsSet(dir);
    test::EngineHarness h(set.folder, set.script);
    h.RunPasses(2);
    h.World().player.Scrolls = 0x04; // scroll 2 only
    std::vector<int> shown;
    std::vector<std::uint8_t> frame;
    const std::function<void(int)> show = Hooks().ShowScroll;
    ASSERT_TRUE(show);
    Hooks().ShowScroll = [&](int n) {
        shown.push_back(n);
        // A key pressed while the scroll waits (its first poll clears the
        // keys, the next ones look for a key) ends it.
        h.AtPoll(2, [&] { h.Press(37); });
        KeepPresentedFrames(true);
        show(n);
        frame = PresentedFrame();
        KeepPresentedFrames(false);
    };
    struct Case {
        int key; // scan code of the number key
        std::vector<int> shown;
    };
    const Case cases[] = {{3, {}}, {4, {2}}, {9, {2}}};
    for (const Case& c : cases) {
        h.Press(c.key);
        h.RunPasses(1);
        h.Release(c.key);
        h.Release(37);
        h.RunPasses(1);
        EXPECT_EQ(shown, c.shown) << c.key;
    }
    // The scroll stood on black, centred on the 3D view (512 wide: centre
    // 128, the 96-wide scroll from 80).
    ASSERT_FALSE(frame.empty());
    const auto at = [&](int x, int y) {
        const std::uint8_t* p =
            frame.data() + (static_cast<std::size_t>(y) * ScreenWidth() + x) * 4;
        return static_cast<std::uint32_t>((p[2] << 16) | (p[1] << 8) | p[0]);
    };
    IndexedImage scroll;
    ASSERT_TRUE(ScreenSource()->LoadPicture(set.first + FirstScrollPicture + 2, scroll));
    for (const int y : {0, 40, 79})
        for (const int x : {0, 50, 95})
            EXPECT_EQ(at(ScaleX(80 + x), ScaleY(y)),
                      PaletteColour(scroll.pixels[static_cast<std::size_t>(y * 96 + x)]))
                << x << "," << y;
    EXPECT_EQ(at(ScaleX(79), ScaleY(40)), 0u);
    EXPECT_EQ(at(ScaleX(176), ScaleY(40)), 0u);
    EXPECT_EQ(at(ScreenWidth() - 1, ScreenHeight() - 1), 0u);

    // A scroll picked up is shown at once, and its key reads it from then on.
    GiveScroll(h.World(), 0);
    EXPECT_EQ(shown, (std::vector<int>{2, 0}));
    h.Press(2);
    h.RunPasses(1);
    h.Release(2);
    h.Release(37);
    h.RunPasses(1);
    EXPECT_EQ(shown, (std::vector<int>{2, 0, 0}));
}

// After a pause the view is drawn again over the paused picture: both bars
// are marked for their two copies, as a change to them would mark them.
TEST(CatacombBars, ThePauseMarksBothBarsForTheirTwoCopies) {
    test::TempDir dir;
    const BarsSet set = WriteBarsSet(dir);
    test::EngineHarness h(set.folder, set.script);
    h.RunPasses(3);
    // A pass draws what was marked and lowers the counters.
    ASSERT_LT(StatusBar().StatusRedraw, 2);
    ASSERT_LT(StatusBar().SideRedraw, 2);
    h.Tap(197);                       // Pause
    h.AtPoll(5, [&h] { h.Tap(16); }); // Q ends it
    h.RunPasses(1);
    EXPECT_EQ(StatusBar().StatusRedraw, 2);
    EXPECT_EQ(StatusBar().SideRedraw, 2);
}

} // namespace
} // namespace velmora
