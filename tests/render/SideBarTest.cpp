// The Catacomb games' bars on a small fixture at 640x400 (scale 2): the side
// bar's health and charge bars, the tile numbers and items of both games,
// the compass, the area name and message line, and the scroll screens.
#include "platform/modKeyBoard.h"
#include "platform/modSurfaces.h"
#include "render/modStatusBar.h"
#include "tests/render/ScreenFixture.h"

namespace velmora {
namespace {

using test::FixtureSource;

// Fixture chunks; a picture of one palette index tells where it landed, and
// the bars' pictures that grow by rows have one index per row.
constexpr int Bar = 40;          // 320 x 80 of index 50
constexpr int Side = 41;         // 64 x 120 of index 51
constexpr int FullCharge = 42;   // 16 x 40, row r index 150 + r
constexpr int NoCharge = 43;     // 16 x 40 of index 53
constexpr int Face = 44;         // 16 x 20, row r index 190 + r
constexpr int DeadFace = 45;     // 16 x 20 of index 54
constexpr int Compass = 46;      // 46..61: 24 x 8 of index 210 + frame
constexpr int GemBack = 62;      // 40 x 10 of index 55
constexpr int FirstGem = 63;     // 63..67: 8 x 8 of index 226 + n
constexpr int ScrollTop = 68;    // 80 x 10 of index 56
constexpr int FirstScroll = 69;  // 69..76: 80 x 60 of index 240 + n
constexpr int ScrollBottom = 77; // 80 x 10 of index 57

IndexedImage Filled(int width, int height, int index) {
    return {std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                      static_cast<std::uint8_t>(index)),
            width, height};
}

IndexedImage RowRamp(int width, int height, int first) {
    IndexedImage image = Filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(first + y);
    return image;
}

class SideBarTest : public test::ScreenTestBase {
  protected:
    SideBarTest() {
        source_.pictures[Bar] = Filled(320, 80, 50);
        source_.pictures[Side] = Filled(64, 120, 51);
        source_.pictures[FullCharge] = RowRamp(16, 40, 150);
        source_.pictures[NoCharge] = Filled(16, 40, 53);
        source_.pictures[Face] = RowRamp(16, 20, 190);
        source_.pictures[DeadFace] = Filled(16, 20, 54);
        for (int i = 0; i < 16; ++i)
            source_.pictures[Compass + i] = Filled(24, 8, 210 + i);
        source_.pictures[GemBack] = Filled(40, 10, 55);
        for (int n = 0; n < 5; ++n)
            source_.pictures[FirstGem + n] = Filled(8, 8, 226 + n);
        source_.pictures[ScrollTop] = Filled(80, 10, 56);
        for (int n = 0; n < 8; ++n)
            source_.pictures[FirstScroll + n] = Filled(80, 60, 240 + n);
        source_.pictures[ScrollBottom] = Filled(80, 10, 57);
        // Glyphs of the names and numbers drawn below (the fixture font has
        // 'A' 8, 'B' 8, 'C' 5 and lower case 6 wide).
        source_.SetGlyph('1', 4, true);
        source_.SetGlyph('2', 10, true);
        SizePictureTable(FixtureSource::First, 90);
        UseSideBar(true);
        game_.PictureRoles.fill(-1);
        game_.PictureRoles[pt_statusbar] = Bar;
        game_.PictureRoles[pt_sidebar] = Side;
        game_.PictureRoles[pt_fullcharge] = FullCharge;
        game_.PictureRoles[pt_nocharge] = NoCharge;
        game_.PictureRoles[pt_egaface] = Face;
        game_.PictureRoles[pt_egadeadface] = DeadFace;
        game_.PictureRoles[pt_compass] = Compass;
        game_.PictureRoles[pt_gemback] = GemBack;
        game_.PictureRoles[pt_firstgem] = FirstGem;
        game_.GameType = gt_catacomb3d;
        game_.Amounts[amtMaxHealth] = 100;
        game_.Episodes.resize(1);
        game_.Episodes[0].Maps.resize(1);
        game_.Episodes[0].Maps[0].AreaNames = 5;
        world_.definition = &game_;
        world_.map.MapWidth = 4;
        world_.map.MapHeight = 4;
        world_.map.MapPlanes.assign(3, std::vector<std::int32_t>(16, 0));
        world_.player.camera.TileX = 1;
        world_.player.camera.TileY = 2;
        world_.player.Health = 100;
        SetStatusBarGame(&game_, &world_);
    }
    ~SideBarTest() override {
        SetStatusBarGame(nullptr, nullptr);
        SetRealInputIgnored(false);
        SetWaitPollHooks({}, {});
    }

    // The bars placed as the picture cache places them: the status bar at
    // the bottom, the side bar (when used) at the top right edge.
    void UseSideBar(bool used) {
        ScreenRoles roles = Roles();
        roles.statusBarChunk = Bar;
        roles.sideBarChunk = used ? Side : -1;
        roles.tile8Chunk = FixtureSource::Tiles;
        SetScreenSource(&source_, roles);
        CachePicture(Bar, false);
        PlacePicture(Bar, 0, ScreenHeight() - Picture(Bar)->Height);
        if (used) {
            CachePicture(Side, false);
            PlacePicture(Side, ScreenWidth() - Picture(Side)->Width, 0);
        }
        SetupViewportsFromPictures();
    }

    // The palette index among [first, last] that a bar shows at its design
    // (x, y) once the canvases are copied; -1 for none of them.
    std::uint32_t Shown(int chunk, int x, int y) const {
        CopyStatusCanvases();
        const ScreenRect& rect = Picture(chunk)->DestRect;
        return At(rect.left + ScaleX(x), rect.top + ScaleY(y));
    }
    int ShownIndex(int chunk, int x, int y, int first = 0, int last = 255) const {
        const std::uint32_t colour = Shown(chunk, x, y);
        for (int i = first; i <= last; ++i)
            if (PaletteColour(i) == colour)
                return i;
        return -1;
    }
    int OnBar(int x, int y) const { return ShownIndex(Bar, x, y, 4, 255); }
    int OnSide(int x, int y) const { return ShownIndex(Side, x, y, 50, 255); }
    // The tile shown in the 8 x 8 cell at (x, y) of the status bar; -1 the bar.
    int TileAt(int x, int y) const {
        const int index = ShownIndex(Bar, x + 4, y + 4, 50, 134);
        return index == 50 ? -1 : index - 100;
    }
    void SetCell(int value) { world_.map.SetPlaneValue(0, world_.map.Cell(1, 2), value); }

    GameDefinition game_;
    World world_;
};

TEST_F(SideBarTest, TileNumbersEndAtXWithBlanksUpToTheirWidth) {
    struct Case {
        std::int32_t number;
        int width;
        std::vector<int> tiles; // left to right, the last one ending at x 120
    };
    const Case cases[] = {
        {7, 3, {9, 9, 32}}, {1234, 2, {28, 29}},     // the rightmost digits
        {0, 2, {9, 25}},    {305, -1, {28, 25, 30}}, // every digit, no blanks
        {-4, 2, {9, 25}},
    };
    for (const Case& c : cases) {
        TileNumber(120, 8, c.number, c.width);
        const int count = static_cast<int>(c.tiles.size());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(TileAt(120 - 8 * (count - i), 8), c.tiles[static_cast<std::size_t>(i)])
                << c.number << " tile " << i;
        EXPECT_EQ(TileAt(120, 8), -1) << c.number;
        // Each case's number covers the previous one's field at most; clear
        // the row for the next.
        SetStatusBarGame(&game_, &world_);
    }
}

TEST_F(SideBarTest, TrilogyItemsCountsAndPicturesInTheirPlaces) {
    game_.GameType = gt_catacombtrilogy;
    Player& player = world_.player;
    player.KeyCounts = {1, 2, 0, 12};
    player.Bolts = 3;
    player.Nukes = 10;
    player.Potions = 0;
    player.Scrolls = 0x21; // scrolls 0 and 5
    player.Gems = 0x12;    // gems 1 and 4
    player.Health = 57;
    for (const int item : {4, 10, 11, 12, 13, 18})
        DrawItem(item);
    DrawHealth();
    struct Case {
        int x;
        int y;
        int index; // 100 + tile for tiles
    };
    const Case cases[] = {
        {160, 30, 109}, {168, 30, 126},                                 // key kind 0: 1
        {184, 30, 109}, {192, 30, 125},                                 // kind 2: 0
        {160, 57, 126}, {168, 57, 127},                                 // kind 3: 12
        {184, 57, 109}, {192, 57, 127},                                 // kind 1: 2
        {136, 18, 109}, {144, 18, 128},                                 // bolts 3
        {136, 36, 126}, {144, 36, 125},                                 // nukes 10
        {136, 54, 109}, {144, 54, 125},                                 // potions 0
        {208, 31, 117}, {216, 31, 50},  {216, 39, 122},                 // scrolls 0 and 5 only
        {248, 51, 55},  {256, 53, 55},  {264, 53, 227}, {288, 53, 230}, // gems 1 and 4
        {72, 57, 109},  {80, 57, 130},  {88, 57, 132},                  // health 57
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(Bar, c.x + 4, c.y + 4), PaletteColour(c.index)) << c.x << "," << c.y;
    // The trilogy shows neither score nor level on its bar.
    const int items = StatusCanvasItemCount();
    player.Score = 1234;
    DrawScore();
    DrawLevel();
    EXPECT_EQ(StatusCanvasItemCount(), items);
}

TEST_F(SideBarTest, Catacomb3DScoreTilesAndLevelText) {
    world_.player.Score = 1234567;
    DrawScore();
    // Seven tiles, the last one ending at x 256.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TileAt(200 + 8 * i, 40), 26 + i) << i;
    EXPECT_EQ(TileAt(192, 40), -1);

    // The floor number as text at (5, 4): the old one is drawn over in the
    // bar's colour 4 before the new one.
    struct Case {
        int map;
        int inkUntil;    // design x the new text inks up to (exclusive)
        int erasedUntil; // and the old one up to, now colour 4
    };
    const Case cases[] = {{0, 9, 9}, {21, 25, 25}, {10, 13, 25}};
    for (const Case& c : cases) {
        world_.player.CurrentMap = c.map; // floors "1", "22", "11"
        DrawLevel();
        EXPECT_EQ(OnBar(5, 5), 14) << c.map;
        EXPECT_EQ(OnBar(c.inkUntil - 1, 13), 14) << c.map;
        if (c.erasedUntil > c.inkUntil) {
            EXPECT_EQ(OnBar(c.erasedUntil - 1, 5), 4) << c.map;
        }
        EXPECT_EQ(OnBar(c.erasedUntil, 5), 50) << c.map;
        EXPECT_EQ(OnBar(5, 14), 50) << c.map;
    }
    EXPECT_EQ(StatusBar().ShownLevelText, "11");
}

TEST_F(SideBarTest, HealthBarShowsTheFaceAsTallAsTheHealth) {
    // Placed at x = (64 - 16) / 2 = 24, y 24: 16 x 20 design pixels.
    struct Case {
        int health;
        int faceRows; // RoundEven(20 * health / 100)
    };
    for (const Case c :
         {Case{100, 20}, Case{50, 10}, Case{3, 1}, Case{2, 0}, Case{0, 0}, Case{-10, 0}}) {
        world_.player.Health = c.health;
        DrawHealth();
        for (int row = 0; row < 20; ++row)
            EXPECT_EQ(OnSide(25, 24 + row), row < c.faceRows ? 190 + row : 54)
                << c.health << " row " << row;
        EXPECT_EQ(OnSide(23, 30), 51);
        EXPECT_EQ(OnSide(40, 30), 51);
        EXPECT_EQ(OnSide(25, 44), 51);
    }
    // The face stands in for the faces a game without face pictures lacks.
    world_.player.Health = 50;
    DrawFace();
    EXPECT_EQ(OnSide(25, 24), 190);
    EXPECT_EQ(OnSide(25, 34), 54);
}

TEST_F(SideBarTest, ChargeBarGrowsFromTheBottomWithTheCharge) {
    // The empty bar at x 24, y 120 - 40 - 24 = 56 down to row 95.
    Player& player = world_.player;
    player.WeaponClock = 10000;
    struct Case {
        int charged; // ms; 0 none
        int fill;    // RoundEven(40 * charged / 2000)
    };
    for (const Case c : {Case{0, 0}, Case{1000, 20}, Case{2000, 40}, Case{500, 10}, Case{0, 0}}) {
        player.ChargeStart = c.charged > 0 ? player.WeaponClock - c.charged : 0;
        DrawChargeBar();
        // Rows 96 - fill .. 95 show the full bar's bottom rows.
        for (const int row : {56, 75, 76, 85, 86, 95}) {
            const int fromBottom = 95 - row;
            const int expected = fromBottom < c.fill ? 150 + 39 - fromBottom : 53;
            EXPECT_EQ(OnSide(25, row), expected) << c.charged << " row " << row;
        }
        EXPECT_EQ(OnSide(25, 96), 51);
        EXPECT_EQ(OnSide(25, 55), 51);
    }
    // However often it changed, the canvas holds the empty bar alone.
    EXPECT_EQ(SideCanvasItemCount(), 1);
}

TEST_F(SideBarTest, ASideBarChangeIsCopiedForTwoFrames) {
    const Viewport& view = FullViewPort();
    const ScreenRect& side = Picture(Side)->DestRect;
    const int x = side.left + ScaleX(25);
    const int y = side.top + ScaleY(24 + 15);
    auto frame = [&] {
        SetViewport(view);
        Clear(nullptr, 0);
        CopyStatusCanvases();
        return At(x, y);
    };
    EXPECT_EQ(frame(), 0u);
    world_.player.Health = 10;
    DrawHealth();
    world_.player.Health = 90;
    DrawHealth();
    EXPECT_EQ(StatusBar().StatusRedraw, 0) << "the status bar did not change";
    EXPECT_EQ(frame(), PaletteColour(190 + 15));
    EXPECT_EQ(frame(), PaletteColour(190 + 15));
    EXPECT_EQ(frame(), 0u);
    // The whole bar asks for both canvases.
    DrawAllStatus();
    EXPECT_EQ(StatusBar().SideRedraw, 2);
    EXPECT_EQ(StatusBar().StatusRedraw, 2);
}

TEST_F(SideBarTest, CompassFollowsTheAngle) {
    struct Case {
        int type;
        int angle;
        int x;
        int y;
        int frame;
    };
    // Catacomb 3-D: frame = ((461 - angle) mod 360) * 16 / 360, at the
    // bar's right edge; the trilogy: one picture at (248, 11).
    const Case cases[] = {
        {gt_catacomb3d, 90, 296, 0, 0},   {gt_catacomb3d, 0, 296, 0, 4},
        {gt_catacomb3d, 180, 296, 0, 12}, {gt_catacomb3d, 101, 296, 0, 0},
        {gt_catacomb3d, 102, 296, 0, 15}, {gt_catacombtrilogy, 200, 248, 11, 0},
    };
    for (const Case& c : cases) {
        game_.GameType = c.type;
        world_.player.camera.Angle = c.angle;
        RedrawStatusItem(StatusItem::Compass);
        EXPECT_EQ(OnBar(c.x + 1, c.y + 1), 210 + c.frame) << c.angle;
        EXPECT_EQ(OnBar(c.x + 23, c.y + 7), 210 + c.frame) << c.angle;
    }
    game_.GameType = gt_normal;
    const int items = StatusCanvasItemCount();
    DrawCompass();
    EXPECT_EQ(StatusCanvasItemCount(), items);
}

TEST_F(SideBarTest, AreaNameCentredOverTheViewOrTheScreen) {
    const std::vector<std::string> names = {"AB", "C"};
    struct Case {
        bool sideBar;
        int type;
        int centre;
        int y;
        int erase;
        int draw;
    };
    const Case cases[] = {
        {true, gt_catacomb3d, 160 - 32, 4, 4, 14},
        {false, gt_catacomb3d, 160, 4, 4, 14},
        {false, gt_catacombtrilogy, 160, 1, 8, 14},
        {true, gt_catacombtrilogy, 128, 1, 8, 14},
    };
    for (const Case& c : cases) {
        UseSideBar(c.sideBar);
        game_.GameType = c.type;
        SetStatusBarGame(&game_, &world_);
        SetCell(181);
        ShowAreaName(names);
        EXPECT_EQ(StatusBar().ShownAreaName, "AB");
        // "AB" is 16 wide: c - 8 .. c + 7.
        EXPECT_EQ(OnBar(c.centre - 8, c.y), c.draw) << c.centre;
        EXPECT_EQ(OnBar(c.centre + 7, c.y + 9), c.draw) << c.centre;
        EXPECT_EQ(OnBar(c.centre - 9, c.y), 50) << c.centre;
        EXPECT_EQ(OnBar(c.centre + 8, c.y), 50) << c.centre;
        // "C" (5 wide, 8 with its rounding: c - 4 .. c + 0) over "AB" erased.
        SetCell(182);
        ShowAreaName(names);
        EXPECT_EQ(OnBar(c.centre - 4, c.y), c.draw) << c.centre;
        EXPECT_EQ(OnBar(c.centre - 8, c.y), c.erase) << c.centre;
        EXPECT_EQ(OnBar(c.centre + 7, c.y), c.erase) << c.centre;
        // The same name again, or a warp lock: nothing is drawn.
        CopyStatusCanvases();
        CopyStatusCanvases();
        ShowAreaName(names);
        EXPECT_EQ(StatusBar().StatusRedraw, 0);
        SetCell(181);
        world_.player.WarpLock = true;
        ShowAreaName(names);
        world_.player.WarpLock = false;
        EXPECT_EQ(StatusBar().StatusRedraw, 0);
        EXPECT_EQ(StatusBar().ShownAreaName, "C");
        // A cell outside the names clears the line.
        SetCell(100);
        ShowAreaName(names);
        EXPECT_EQ(StatusBar().ShownAreaName, "");
        EXPECT_EQ(OnBar(c.centre - 4, c.y), c.erase) << c.centre;
    }
    // A map without area names shows none.
    game_.Episodes[0].Maps[0].AreaNames = -1;
    SetCell(181);
    ShowAreaName(names);
    EXPECT_EQ(StatusBar().ShownAreaName, "");
}

TEST_F(SideBarTest, MessageLineCentredOn155AndTheTimeStop) {
    ShowMessage("AB");
    EXPECT_EQ(OnBar(147, 69), 14);
    EXPECT_EQ(OnBar(162, 78), 14);
    EXPECT_EQ(OnBar(146, 69), 50);
    CopyStatusCanvases();
    CopyStatusCanvases();
    ShowMessage("AB");
    EXPECT_EQ(StatusBar().StatusRedraw, 0) << "an unchanged text is not drawn";
    // The time stop's line: "Time Stopped: " and the half seconds left; at
    // the end the line is drawn over in colour 8.
    // (The fixture font inks "ime" and "topped" of it: 64 wide from 123.)
    world_.player.TimeFreeze = 2600;
    ShowTimeStop();
    EXPECT_EQ(StatusBar().ShownMessage, "Time Stopped: 5");
    EXPECT_EQ(OnBar(123, 69), 14);
    EXPECT_EQ(OnBar(142, 69), 50);
    EXPECT_EQ(OnBar(147, 69), 14);
    world_.player.TimeFreeze = 0;
    RedrawStatusItem(StatusItem::TimeStop);
    EXPECT_EQ(StatusBar().ShownMessage, "");
    EXPECT_EQ(OnBar(123, 69), 8);
    EXPECT_EQ(OnBar(150, 69), 8);
}

TEST_F(SideBarTest, ScrollFillsTheScreenCentredOnTheView) {
    // The input has ended: each wait for a key ends at once.
    SetWaitPollHooks([] { return false; }, {});
    // Without scroll pictures nothing happens.
    SetViewport(FullViewPort());
    Clear(nullptr, PaletteColour(7));
    ShowScroll(2);
    EXPECT_EQ(At(10, 10), PaletteColour(7));
    game_.PictureRoles[pt_firstscroll] = FirstScroll;
    ShowScroll(2);
    EXPECT_EQ(At(10, 10), 0u);
    // The view is 512 x 240: centre x 128, so the pieces start at 88.
    struct Case {
        int x;
        int y;
        int index; // -1 black
    };
    const Case cases[] = {
        {88, 0, 240 + 2}, {167, 59, 240 + 2}, {87, 30, -1}, {168, 30, -1}, {100, 60, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(At(ScaleX(c.x), ScaleY(c.y)), c.index < 0 ? 0u : PaletteColour(c.index))
            << c.x << "," << c.y;
    // With a top and a bottom the scroll goes between them.
    game_.PictureRoles[pt_scrolltop] = ScrollTop;
    game_.PictureRoles[pt_scrollbottom] = ScrollBottom;
    ShowScroll(7);
    EXPECT_EQ(At(ScaleX(88), ScaleY(9)), PaletteColour(56));
    EXPECT_EQ(At(ScaleX(88), ScaleY(10)), PaletteColour(247));
    EXPECT_EQ(At(ScaleX(88), ScaleY(69)), PaletteColour(247));
    EXPECT_EQ(At(ScaleX(88), ScaleY(79)), PaletteColour(57));
    EXPECT_EQ(At(ScaleX(88), ScaleY(80)), 0u);
    // The bars come back over it.
    EXPECT_EQ(StatusBar().StatusRedraw, 2);
    EXPECT_EQ(StatusBar().SideRedraw, 2);
}

} // namespace
} // namespace velmora
