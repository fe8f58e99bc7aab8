// Whole frames of the real shareware data, pixel for pixel: a 2D screen, a
// fade at its middle step, the 3D view of the first map and views with
// actors and objects in front of walls, each reduced to a hash of its
// colours. Changes that only make drawing cheaper must leave every hash as
// it is; a change of the picture on purpose updates them.
#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "platform/modDirectX.h"
#include "render/modFading.h"
#include "render/modScreen.h"
#include "tests/support/EngineHarness.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace velmora {
namespace {

// FNV-1a over blue, green and red of every pixel (the fourth byte is not
// part of the picture).
std::uint64_t ColourHash(const std::vector<std::uint8_t>& bgra) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) {
            hash ^= bgra[i + c];
            hash *= 0x100000001B3ull;
        }
    return hash;
}

std::uint64_t BackBufferHash() {
    std::vector<std::uint8_t> pixels;
    ReadBackBuffer(pixels);
    return ColourHash(pixels);
}

// Writes a frame beside the test's output when a hash differs, for a look.
void SaveOnMismatch(bool same, const std::string& name) {
    if (!same && !SaveBackBufferPng(::testing::TempDir() + name))
        std::fprintf(stderr, "cannot save %s\n", name.c_str());
}

struct Size {
    int width;
    int height;
    std::uint64_t hash;
};

// The headless window is the back buffer itself; the framebuffer object
// that other windows use must draw the same frames.
enum class BackBuffer { Window, Framebuffer };

class FrameChecksumTest : public ::testing::TestWithParam<std::tuple<Size, BackBuffer>> {
  protected:
    void SetUp() override {
        VELMORA_REQUIRE_GAMEDATA(found, "wolf3d-shareware-1.4");
        VELMORA_REQUIRE_SCRIPT(foundScript, "WL1.zpk");
        folder = found;
        script = foundScript;
        if (std::get<1>(GetParam()) == BackBuffer::Framebuffer)
            ::setenv("VELMORA_BACK_BUFFER", "framebuffer", 1);
    }
    void TearDown() override {
        KeepPresentedFrames(false);
        ::unsetenv("VELMORA_BACK_BUFFER");
    }
    static Size Param() { return std::get<0>(GetParam()); }
    std::string folder;
    std::string script;
};

// The title picture and a centred line of the menu font, shown once: the
// window and the back buffer both hold it afterwards.
class TitleScreen : public FrameChecksumTest {};

TEST_P(TitleScreen, IsTheSamePicture) {
    const Size size = Param();
    test::HarnessOptions options;
    options.width = size.width;
    options.height = size.height;
    options.startLevel = false;
    test::EngineHarness h(folder, script, options);
    const GameDefinition& game = CurrentGame();
    KeepPresentedFrames(true);
    SetViewport(FullViewPort());
    DrawFullScreenPicture(game.PictureRoles[pt_title], -1);
    SetFont(game.FontRoles[ft_menu]);
    DrawString("Press a key to begin", 15, 0, 186, true);
    ShowScreen();
    const std::uint64_t shown = ColourHash(PresentedFrame());
    EXPECT_EQ(shown, size.hash) << std::hex << "0x" << shown;
    EXPECT_EQ(BackBufferHash(), size.hash);
    SaveOnMismatch(shown == size.hash, "title.png");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TitleScreen,
    ::testing::Combine(::testing::Values(Size{640, 400, 0x9506e71fdd627555ull},
                                         Size{1920, 1080, 0xa6c5b414563ef62dull}),
                       ::testing::Values(BackBuffer::Window, BackBuffer::Framebuffer)));

// The fade-in of the first map: the frame shown halfway through it.
class FadeIn : public FrameChecksumTest {};

TEST_P(FadeIn, ShowsTheSameMiddleStep) {
    const Size size = Param();
    test::HarnessOptions options;
    options.width = size.width;
    options.height = size.height;
    test::EngineHarness h(folder, script, options);
    KeepPresentedFrames(true);
    std::vector<std::uint64_t> steps;
    SetPresentObserver([&steps] {
        if (FadeRunning())
            steps.push_back(ColourHash(PresentedFrame()));
    });
    h.RunPasses(2);
    SetPresentObserver({});
    // 429 ms in steps of 14: 31 frames, the 16th at f = 210 / 429.
    ASSERT_EQ(steps.size(), 31u);
    EXPECT_EQ(steps[15], size.hash) << std::hex << "0x" << steps[15];
    // Each step shows a level of its own.
    EXPECT_NE(steps[15], steps[14]);
    EXPECT_NE(steps[15], steps[16]);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FadeIn,
    ::testing::Combine(::testing::Values(Size{640, 400, 0x6480f1bbc4627150ull}),
                       ::testing::Values(BackBuffer::Window, BackBuffer::Framebuffer)));

// The first frames of the first map once faded in: the 3D view, the weapon,
// the status bar and the frame-rate line.
class FirstMapView : public FrameChecksumTest {};

TEST_P(FirstMapView, IsTheSamePicture) {
    const Size size = Param();
    test::HarnessOptions options;
    options.width = size.width;
    options.height = size.height;
    test::EngineHarness h(folder, script, options);
    KeepPresentedFrames(true);
    h.RunPasses(3);
    ASSERT_FALSE(FadeRunning());
    const std::uint64_t shown = ColourHash(PresentedFrame());
    EXPECT_EQ(shown, size.hash) << std::hex << "0x" << shown;
    EXPECT_EQ(BackBufferHash(), size.hash);
    SaveOnMismatch(shown == size.hash, "firstmap.png");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FirstMapView,
    ::testing::Combine(::testing::Values(Size{640, 400, 0x61d656ebad69a65dull},
                                         Size{1920, 1080, 0x9307b9cc25c754a5ull}),
                       ::testing::Values(BackBuffer::Window, BackBuffer::Framebuffer)));

// Views with actors and static objects in front of walls, drawn where the
// camera is put (the actors are not run: only the drawing is under test),
// one of them through a damage flash's tint.
struct ViewPlace {
    const char* name;
    int map; // 0-based
    int skill;
    float x;
    float y;
    int angle;
    int actors; // drawn, and marked visible
};
constexpr ViewPlace FirstMapGuards{"first map, guards", 0, 3, 6.5f, 14.5f, 315, 6};
constexpr ViewPlace E1M9Statics{"E1M9, statics", 8, 2, 33.5f, 51.5f, 45, 0};

struct ActorView {
    const ViewPlace* place;
    bool flash;
    Size size;
};

class ActorsInView : public ::testing::TestWithParam<std::tuple<ActorView, BackBuffer>> {
  protected:
    void TearDown() override {
        ClearFlashes();
        UpdateFlash(0);
        KeepPresentedFrames(false);
        ::unsetenv("VELMORA_BACK_BUFFER");
    }
};

TEST_P(ActorsInView, IsTheSamePicture) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    const ActorView view = std::get<0>(GetParam());
    const ViewPlace& place = *view.place;
    SCOPED_TRACE(place.name);
    if (std::get<1>(GetParam()) == BackBuffer::Framebuffer)
        ::setenv("VELMORA_BACK_BUFFER", "framebuffer", 1);
    test::HarnessOptions options;
    options.width = view.size.width;
    options.height = view.size.height;
    options.map = place.map;
    options.skill = place.skill;
    test::EngineHarness h(folder, script, options);
    h.RunPasses(2); // faded in
    ASSERT_FALSE(FadeRunning());
    World& world = h.World();
    world.player.camera.PosX = place.x;
    world.player.camera.PosY = place.y;
    world.player.camera.Angle = place.angle;
    SetCamera(world);
    if (view.flash) {
        StartDamageFlash(20);
        UpdateFlash(0);
        ASSERT_NE(Ambient(), 0x00FFFFFFu);
    }
    KeepPresentedFrames(true);
    Hooks().Draw3DView();
    int actorsDrawn = 0;
    for (int a = 1; a <= world.actors.Count(); ++a)
        actorsDrawn += (world.actors.Actors[a].Flags & kActorVisible) ? 1 : 0;
    EXPECT_EQ(actorsDrawn, place.actors);
    const std::uint64_t shown = ColourHash(PresentedFrame());
    EXPECT_EQ(shown, view.size.hash) << std::hex << "0x" << shown;
    EXPECT_EQ(BackBufferHash(), view.size.hash);
    SaveOnMismatch(shown == view.size.hash,
                   "actors-" + std::to_string(place.map) + (view.flash ? "-flash" : "") + ".png");
}

INSTANTIATE_TEST_SUITE_P(
    Views, ActorsInView,
    ::testing::Combine(
        ::testing::Values(ActorView{&FirstMapGuards, false, {640, 400, 0xbbb3b2af67e5a499ull}},
                          ActorView{&FirstMapGuards, false, {1920, 1080, 0x108369ac6ac77f8dull}},
                          ActorView{&FirstMapGuards, true, {640, 400, 0x93e55211b6cc268cull}},
                          ActorView{&E1M9Statics, false, {640, 400, 0x847f3088ac78eeedull}}),
        ::testing::Values(BackBuffer::Window, BackBuffer::Framebuffer)));

// The program stops and starts the devices in the other back-buffer mode
// when the resolution or mode changes; games started in one process, one
// after the other in each mode, must draw the frames a fresh process does.
TEST(FrameChecksumSequence, BackBufferModesOneAfterTheOtherDrawTheSameFirstMapView) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    const std::uint64_t expected = 0x61d656ebad69a65dull; // FirstMapView at 640 x 400
    for (const char* mode : {"window", "framebuffer", "window"}) {
        SCOPED_TRACE(mode);
        ::setenv("VELMORA_BACK_BUFFER", mode, 1);
        {
            test::EngineHarness h(folder, script);
            KeepPresentedFrames(true);
            h.RunPasses(3);
            ASSERT_FALSE(FadeRunning());
            const std::uint64_t shown = ColourHash(PresentedFrame());
            EXPECT_EQ(shown, expected) << std::hex << "0x" << shown;
            EXPECT_EQ(BackBufferHash(), expected);
            KeepPresentedFrames(false);
        }
        ::unsetenv("VELMORA_BACK_BUFFER");
    }
}

} // namespace
} // namespace velmora
