// The status bar of gt_normal games: numbers, the face, the keys and the
// canvas copies, first on a small fixture at 640x400, then against the
// pictures of the real shareware data at two screen sizes.
#include "app/frmGame.h"
#include "platform/modSurfaces.h"
#include "render/modStatusBar.h"
#include "tests/render/ScreenFixture.h"
#include "tests/support/EngineHarness.h"

#include <tuple>

namespace velmora {
namespace {

using test::FixtureSource;

// Fixture chunks: every picture is one palette index, so a canvas cell
// tells which picture landed there.
constexpr int Bar = 40;       // 320 x 40 of index 50
constexpr int Blank = 41;     // 8 x 16 of index 59
constexpr int Num0 = 42;      // 42..51: 8 x 16 of index 60 + digit
constexpr int FirstFace = 52; // 52..75: 24 x 32 of index 100 + n
constexpr int DeadFace = 76;
constexpr int KillerFace = 77;
constexpr int NoKey = 78; // 8 x 16 of index 130
constexpr int Key1 = 79;  // 131
constexpr int Key2 = 80;  // 132

IndexedImage Filled(int width, int height, int index) {
    return {std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height,
                                      static_cast<std::uint8_t>(index)),
            width, height};
}

class StatusBarTest : public test::ScreenTestBase {
  protected:
    StatusBarTest() {
        source_.pictures[Bar] = Filled(320, 40, 50);
        source_.pictures[Blank] = Filled(8, 16, 59);
        for (int d = 0; d < 10; ++d)
            source_.pictures[Num0 + d] = Filled(8, 16, 60 + d);
        for (int n = FirstFace; n <= KillerFace; ++n)
            source_.pictures[n] = Filled(24, 32, 100 + n - FirstFace);
        source_.pictures[NoKey] = Filled(8, 16, 130);
        source_.pictures[Key1] = Filled(8, 16, 131);
        source_.pictures[Key2] = Filled(8, 16, 132);
        ScreenRoles roles = Roles();
        roles.statusBarChunk = Bar;
        SetScreenSource(&source_, roles);
        SizePictureTable(FixtureSource::First, 90);
        CachePicture(Bar, false);
        PlacePicture(Bar, 0, ScreenHeight() - Picture(Bar)->Height);
        game_.GameType = gt_normal;
        game_.PictureRoles.fill(-1);
        game_.PictureRoles[pt_statusbar] = Bar;
        game_.PictureRoles[pt_blanknum] = Blank;
        game_.PictureRoles[pt_num0] = Num0;
        game_.PictureRoles[pt_firstface] = FirstFace;
        game_.PictureRoles[pt_deadface] = DeadFace;
        game_.PictureRoles[pt_nokey] = NoKey;
        game_.PictureRoles[pt_key1] = Key1;
        game_.PictureRoles[pt_key2] = Key2;
        world_.player.Health = 100;
        SetStatusBarGame(&game_, &world_);
    }
    ~StatusBarTest() override { SetStatusBarGame(nullptr, nullptr); }

    // The colour the bar shows at design (x, y) of the bar once the canvas
    // is copied (scale 2 at 640x400).
    std::uint32_t Shown(int x, int y) const {
        CopyStatusCanvases();
        const ScreenRect& bar = Picture(Bar)->DestRect;
        return At(bar.left + x * 2, bar.top + y * 2);
    }
    // The palette index of the given ones that the bar shows at (x, y), -1
    // for none of them.
    int ShownIndex(int x, int y, int first, int last) const {
        const std::uint32_t colour = Shown(x, y);
        for (int i = first; i <= last; ++i)
            if (PaletteColour(i) == colour)
                return i;
        return -1;
    }
    // The digit shown in the 8-wide number column, -1 blank, -2 other.
    int DigitAt(int column, int y) const {
        const int index = ShownIndex(column * 8 + 4, y + 8, 59, 69);
        if (index == 59)
            return -1;
        return index >= 60 ? index - 60 : -2;
    }
    std::uint32_t Colour(int index) const { return PaletteColour(index); }

    GameDefinition game_;
    World world_;
};

TEST_F(StatusBarTest, NumbersKeepTheirRightmostDigitsPaddedWithBlanks) {
    struct Case {
        std::int32_t score;
        std::array<int, 6> shown;
    };
    const Case cases[] = {
        {1234567, {2, 3, 4, 5, 6, 7}}, // seven digits: the last six
        {42, {-1, -1, -1, -1, 4, 2}},
        {0, {-1, -1, -1, -1, -1, 0}},
        {999999, {9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        world_.player.Score = c.score;
        DrawScore();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(DigitAt(6 + i, 16), c.shown[static_cast<std::size_t>(i)])
                << c.score << " column " << i;
        // The columns beside the field keep the bar.
        EXPECT_EQ(Shown(5 * 8 + 4, 20), Colour(50));
        EXPECT_EQ(Shown(12 * 8 + 4, 20), Colour(50));
    }
    // Health, lives, floor and ammo in their own fields.
    world_.player.Health = 7;
    world_.player.Lives = 12;
    world_.player.CurrentMap = 8;
    world_.player.Ammo = 99;
    DrawHealth();
    DrawLives();
    DrawLevel();
    DrawAmmo();
    EXPECT_EQ(DigitAt(21, 16), -1);
    EXPECT_EQ(DigitAt(22, 16), -1);
    EXPECT_EQ(DigitAt(23, 16), 7);
    EXPECT_EQ(DigitAt(14, 16), 2);
    EXPECT_EQ(DigitAt(2, 16), -1);
    EXPECT_EQ(DigitAt(3, 16), 9);
    EXPECT_EQ(DigitAt(27, 16), 9);
    EXPECT_EQ(DigitAt(28, 16), 9);
}

TEST_F(StatusBarTest, FaceFollowsHealthAndFrame) {
    struct Case {
        int gameType;
        int health;
        int frame;
        int face;
    };
    const Case cases[] = {
        {gt_normal, 100, 0, FirstFace},     {gt_normal, 100, 2, FirstFace + 2},
        {gt_normal, 85, 1, FirstFace + 1},  {gt_normal, 84, 0, FirstFace + 3},
        {gt_normal, 1, 0, FirstFace + 18},  {gt_normal, 1, 2, FirstFace + 20},
        {gt_blakestone, 100, 2, FirstFace}, {gt_blakestone, 1, 2, FirstFace + 3},
    };
    for (const Case& c : cases) {
        game_.GameType = c.gameType;
        world_.player.Health = c.health;
        EXPECT_EQ(FacePicture(game_, world_, c.frame), c.face) << c.gameType << " " << c.health;
    }
    // Drawn at column 17, y 4: 24 x 32 design pixels.
    game_.GameType = gt_normal;
    world_.player.Health = 1;
    StatusBar().FaceFrame = 1;
    DrawFace();
    EXPECT_EQ(Shown(17 * 8, 4), Colour(100 + 19));
    EXPECT_EQ(Shown(17 * 8 + 23, 35), Colour(100 + 19));
    EXPECT_EQ(Shown(17 * 8 + 24, 20), Colour(50));
    EXPECT_EQ(Shown(17 * 8 - 1, 20), Colour(50));
    // A pick-up face is drawn as given.
    DrawFace(KillerFace);
    EXPECT_EQ(Shown(17 * 8 + 4, 10), Colour(100 + KillerFace - FirstFace));
}

TEST_F(StatusBarTest, DeathFaceComesFromTheKillersClass) {
    game_.Classes.resize(2);
    game_.Classes[1].DeathFace = KillerFace; // class 0 has none
    world_.actors.Actors.resize(3);
    world_.actors.Actors[1].Class = 0;
    world_.actors.Actors[2].Class = 1;
    struct Case {
        int attacker;
        int face;
    };
    const Case cases[] = {{2, KillerFace}, {1, DeadFace}, {-1, DeadFace}, {7, DeadFace}};
    for (const Case& c : cases) {
        world_.player.Health = 0;
        world_.player.LastAttacker = c.attacker;
        EXPECT_EQ(FacePicture(game_, world_, 1), c.face) << c.attacker;
    }
    world_.player.Health = -20;
    world_.player.LastAttacker = 2;
    EXPECT_EQ(FacePicture(game_, world_, 0), KillerFace);
}

TEST_F(StatusBarTest, KeysShowHeldOrMissing) {
    const std::array<std::array<int, 2>, 4> shown{{{130, 130}, {131, 130}, {130, 132}, {131, 132}}};
    for (std::uint32_t keys = 0; keys < 4; ++keys) {
        world_.player.Keys = keys;
        DrawKeys();
        EXPECT_EQ(Shown(30 * 8 + 4, 4 + 8), Colour(shown[keys][0])) << keys;
        EXPECT_EQ(Shown(30 * 8 + 4, 20 + 8), Colour(shown[keys][1])) << keys;
    }
}

TEST_F(StatusBarTest, AChangeIsCopiedForTwoFramesHoweverOftenItHappened) {
    const Viewport& view = FullViewPort();
    const int barTop = Picture(Bar)->DestRect.top;
    // The score's last digit cell on the screen.
    const int x = ScaleX(11 * 8 + 4);
    const int y = barTop + ScaleY(16 + 8);
    auto frame = [&] {
        SetViewport(view);
        Clear(nullptr, 0);
        CopyStatusCanvases();
        return At(x, y);
    };
    EXPECT_EQ(frame(), 0u); // nothing changed yet
    world_.player.Score = 5;
    DrawScore();
    world_.player.Score = 6;
    DrawScore();
    EXPECT_EQ(frame(), PaletteColour(66));
    EXPECT_EQ(frame(), PaletteColour(66));
    EXPECT_EQ(frame(), 0u);
    // The whole bar asks for two copies too, even with nothing to change;
    // the canvas keeps one picture per place however often it changed.
    DrawAllStatus();
    // Score, health, lives, floor, ammo, keys and face.
    EXPECT_EQ(StatusCanvasItemCount(), 6 + 3 + 1 + 2 + 2 + 2 + 1);
    EXPECT_EQ(StatusBar().StatusRedraw, 2);
    EXPECT_EQ(frame(), PaletteColour(66));
    EXPECT_EQ(At(0, barTop), PaletteColour(50));
    EXPECT_EQ(At(0, barTop - 1), 0u);
}

TEST_F(StatusBarTest, FaceAnimatesOnItsTimerButNotDuringAPickupFace) {
    StatusBar().FaceTime = 100;
    UpdateFace(60);
    EXPECT_EQ(StatusBar().FaceTime, 40);
    EXPECT_EQ(StatusBar().StatusRedraw, 0);
    UpdateFace(60);
    EXPECT_GE(StatusBar().FaceTime, 250);
    EXPECT_LE(StatusBar().FaceTime, 255 * 5 + 250);
    EXPECT_GE(StatusBar().FaceFrame, 0);
    EXPECT_LE(StatusBar().FaceFrame, 2);
    EXPECT_EQ(StatusBar().StatusRedraw, 2);
    EXPECT_EQ(Shown(17 * 8 + 4, 10), Colour(100 + StatusBar().FaceFrame));
    // With no sound service playing it, a pick-up face gives way at once.
    StatusBar().PickupSound = 3;
    ResetFaceTime();
    UpdateFace(0);
    EXPECT_EQ(StatusBar().PickupSound, -1);
    EXPECT_GE(StatusBar().FaceTime, 250);
}

TEST_F(StatusBarTest, APickupFaceStaysWhileItsSoundPlays) {
    class Sounds final : public WorldServices {
      public:
        bool SoundNumberPlaying(int sound) override { return playing && sound == 7; }
        bool playing = true;
    } sounds;
    world_.services = &sounds;
    const int face = 17 * 8 + 4;
    ShowPickupFace(KillerFace, 7);
    EXPECT_EQ(Shown(face, 10), Colour(100 + KillerFace - FirstFace));
    // However long the sound plays, the face neither animates nor gives way.
    UpdateFace(5000);
    EXPECT_EQ(StatusBar().PickupSound, 7);
    EXPECT_EQ(Shown(face, 10), Colour(100 + KillerFace - FirstFace));
    // Once it ends, the face by health comes back at once.
    sounds.playing = false;
    UpdateFace(0);
    EXPECT_EQ(StatusBar().PickupSound, -1);
    EXPECT_NE(ShownIndex(face, 10, 100, 102), -1);
    world_.services = &World::NullServices();
}

TEST_F(StatusBarTest, Catacomb3DItemsAreTilesOnePerUnitOfTheMaximum) {
    // The fixture atlas: tile t is all index 100 + t; tile 9 is the blank.
    // A bar as tall as Catacomb 3-D's.
    source_.pictures[Bar] = Filled(320, 56, 50);
    Picture(Bar)->Surface.reset();
    CachePicture(Bar, false);
    PlacePicture(Bar, 0, ScreenHeight() - Picture(Bar)->Height);
    ScreenRoles roles = Roles();
    roles.tile8Chunk = FixtureSource::Tiles;
    SetScreenSource(&source_, roles);
    game_.GameType = gt_catacomb3d;
    game_.Amounts[amtMaxBolts] = 4;
    game_.Amounts[amtMaxNukes] = 3;
    game_.Amounts[amtMaxPotions] = 2;
    world_.player.Bolts = 2;
    world_.player.Nukes = 0;
    world_.player.Potions = 9; // more than the maximum: the row stays its length
    world_.player.KeyCounts = {1, 0, 0, 3};
    world_.player.Scrolls = 0x81;
    for (const int item : {4, 10, 11, 12, 13})
        DrawItem(item);
    struct Case {
        int x;
        int y;
        int tile; // -1: the bar
    };
    const Case cases[] = {
        {56, 20, 10},  {64, 20, 10}, {72, 20, 9},  {80, 20, 9},   {88, 20, -1}, // bolts
        {56, 30, 9},   {72, 30, 9},  {80, 30, -1},                              // nukes
        {56, 40, 12},  {64, 40, 12}, {72, 40, -1},                              // potions
        {192, 20, 13}, {200, 20, 9}, {208, 20, 9}, {216, 20, 16},               // keys
        {192, 30, 17}, {200, 30, 9}, {240, 30, 9}, {248, 30, 24},               // scrolls
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.x + 4, c.y + 4), Colour(c.tile < 0 ? 50 : 100 + c.tile))
            << c.x << "," << c.y;
    // A unit used up turns its tile blank.
    world_.player.Bolts = 1;
    RedrawStatusItem(StatusItem::Bolts);
    EXPECT_EQ(ShownIndex(64 + 4, 24, 109, 110), 109);
}

// The bar of the first map of the shareware set, pixel for pixel in its
// rectangle, against its own pictures scaled as the toolkit scales them.
class RealStatusBar : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RealStatusBar, MatchesTheBarAndDigitPictures) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::HarnessOptions options;
    options.width = std::get<0>(GetParam());
    options.height = std::get<1>(GetParam());
    test::EngineHarness h(folder, script, options);
    h.RunPasses(2);
    Player& player = h.World().player;
    player.Score = 1234567;
    player.Keys = 2;
    Hooks().DrawScore();
    Hooks().DrawKeys();
    h.RunPasses(3);

    const GameDefinition& game = CurrentGame();
    const auto role = [&](PictureRole r) { return game.PictureRoles[r]; };
    const PictureEntry* barEntry = Picture(role(pt_statusbar));
    ASSERT_NE(barEntry, nullptr);
    const ScreenRect rect = barEntry->DestRect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    ASSERT_EQ(width, ScaleX(320));
    ASSERT_EQ(height, ScaleY(40));

    std::vector<std::uint8_t> expected(static_cast<std::size_t>(width) * height);
    const auto paste = [&](int chunk, int x, int y) {
        IndexedImage image;
        ASSERT_TRUE(ScreenSource()->LoadPicture(chunk, image)) << chunk;
        const int w = ScaleX(image.width);
        const int hgt = ScaleY(image.height);
        const std::vector<std::uint8_t> scaled =
            ScalePixels(image.pixels, image.width, image.height, w, hgt);
        for (int j = 0; j < hgt; ++j)
            for (int i = 0; i < w; ++i) {
                const int cx = ScaleX(x) + i;
                const int cy = ScaleY(y) + j;
                if (cx < width && cy < height)
                    expected[static_cast<std::size_t>(cy) * width + cx] =
                        scaled[static_cast<std::size_t>(j) * RowStrideFor(w) + i];
            }
    };
    const auto digit = [&](int column, int d) {
        paste(d < 0 ? role(pt_blanknum) : role(pt_num0) + d, column * 8, 16);
    };
    paste(role(pt_statusbar), 0, 0);
    digit(2, -1); // floor 1
    digit(3, 1);
    for (int i = 0; i < 6; ++i) // score 1234567: its last six digits
        digit(6 + i, i + 2);
    digit(14, 3); // lives
    digit(21, 1); // health 100
    digit(22, 0);
    digit(23, 0);
    digit(27, -1); // ammo 8
    digit(28, 8);
    paste(FacePicture(game, h.World(), StatusBar().FaceFrame), 17 * 8, 4);
    paste(role(pt_nokey), 30 * 8, 4);
    paste(role(pt_key2), 30 * 8, 20);
    paste(game.Weapons[static_cast<std::size_t>(player.CurrentWeapon)].StatusBarPicture, 32 * 8, 8);

    const std::vector<std::uint8_t> frame = h.ReadPixels();
    int wrong = 0;
    for (int y = 0; y < height && wrong < 5; ++y)
        for (int x = 0; x < width && wrong < 5; ++x) {
            const std::uint8_t* p =
                frame.data() +
                (static_cast<std::size_t>(rect.top + y) * ScreenWidth() + rect.left + x) * 4;
            const std::uint32_t shown = (p[2] << 16) | (p[1] << 8) | p[0];
            const std::uint32_t want =
                PaletteColour(expected[static_cast<std::size_t>(y) * width + x]);
            if (shown != want) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << shown << " not "
                              << want;
                ++wrong;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealStatusBar,
                         ::testing::Values(std::make_tuple(640, 400), std::make_tuple(1920, 1080)));

// Once the bar is on the screen, a copy covers only the places of what
// changed in the last two (the face is drawn again every pass): a mark
// elsewhere on the bar stays until the whole bar is asked for, and the
// places copied build the bar a whole copy draws, pixel for pixel.
class RealStatusBarChanges : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RealStatusBarChanges, AreCopiedWhereTheyLandAndBuildTheWholeBar) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::HarnessOptions options;
    options.width = std::get<0>(GetParam());
    options.height = std::get<1>(GetParam());
    test::EngineHarness h(folder, script, options);
    h.RunPasses(4);
    const ScreenRect bar = Picture(CurrentGame().PictureRoles[pt_statusbar])->DestRect;
    const ScreenRect mark{bar.left + 1, bar.top + 1, bar.left + 4, bar.top + 4};
    FillRects(std::span(&mark, 1), 0x00FF00FF);
    const auto barPixels = [&] {
        const std::vector<std::uint8_t> frame = h.ReadPixels();
        std::vector<std::uint8_t> rows;
        for (int y = bar.top; y < bar.bottom; ++y) {
            const auto row =
                frame.begin() + (static_cast<std::ptrdiff_t>(y) * ScreenWidth() + bar.left) * 4;
            rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(bar.Width()) * 4);
        }
        return rows;
    };
    Player& player = h.World().player;
    const std::pair<int, int> changes[] = {{1234567, 7}, {42, 100}, {0, 3}};
    for (const auto& [score, health] : changes) {
        player.Score = score;
        player.Health = health;
        player.Ammo += 11;
        player.Keys ^= 3;
        Hooks().DrawScore();
        Hooks().RedrawStatusItem(StatusItem::Health);
        Hooks().RedrawStatusItem(StatusItem::Ammo);
        Hooks().DrawKeys();
        h.RunPasses(1);
    }
    h.RunPasses(2);
    // A digit over the face's right half and the ammo drawn the copy after:
    // the face straddles the edges of what the second copy covers.
    DrawStatusPic(CurrentGame().PictureRoles[pt_num0] + 8, 150, 20);
    CopyStatusCanvases();
    Hooks().RedrawStatusItem(StatusItem::Ammo);
    CopyStatusCanvases();
    CopyStatusCanvases();
    EXPECT_EQ(h.Pixel(mark.left, mark.top), 0xFF00FFu);
    const std::vector<std::uint8_t> copiedInPlaces = barPixels();

    RedrawStatusBars();
    SetViewport(FullViewPort());
    Clear(nullptr, 0);
    CopyStatusCanvases();
    EXPECT_NE(h.Pixel(mark.left, mark.top), 0xFF00FFu);
    FillRects(std::span(&mark, 1), 0x00FF00FF);
    EXPECT_TRUE(copiedInPlaces == barPixels());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealStatusBarChanges,
                         ::testing::Values(std::make_tuple(640, 400), std::make_tuple(1920, 1080)));

} // namespace
} // namespace velmora
