// The first frame of each demo set that the tests make (Blake Stone and the
// two Catacomb types) at 1280x800: walls drawn with their textures, not in
// flat colours, between the ceiling and floor colours the map asks for, and
// the game type's bars in place.
#include "app/frmGame.h"
#include "platform/modDirectX.h"
#include "platform/modSurfaces.h"
#include "render/modPalette.h"
#include "script/GameDefinition.h"
#include "tests/support/EngineHarness.h"
#include "tools/demo/MakeDemo.h"

#include <set>

namespace velmora {
namespace {

struct ViewCase {
    demo::DemoType type;
    int gameType;
};

class DemoTypeView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(DemoTypeView, FirstMapShowsTexturedWallsBetweenItsFlats) {
    test::TempDir dir;
    const demo::DemoSet set = demo::BuildDemo(GetParam().type);
    const std::string folder = dir / "set";
    const std::string script = dir / "demo.zpk";
    demo::WriteDemo(set, folder, script);
    test::HarnessOptions options;
    options.width = 1280;
    options.height = 800;
    test::EngineHarness h(folder, script, options);
    ASSERT_EQ(CurrentGame().GameType, GetParam().gameType);
    h.RunPasses(2);

    const Viewport& view = ViewPort3D();
    const MapSettings& map = CurrentGame().Episodes[0].Maps[0];
    if (GetParam().gameType == gt_blakestone) {
        // The deck sets its flats from its info plane: ceiling in the high
        // byte, floor in the low byte of the value after the marker.
        const std::uint16_t flats = set.Data.Maps.Maps[0].Planes[1][1];
        EXPECT_EQ(map.CeilingColor, flats >> 8);
        EXPECT_EQ(map.FloorColor, flats & 0xFF);
    }
    // (Right of the frame counter in the top-left corner.)
    EXPECT_EQ(h.Pixel(view.X + view.Width / 2, view.Y + 2), PaletteColour(map.CeilingColor));
    EXPECT_EQ(h.Pixel(view.X + 4, view.Y + view.Height - 2), PaletteColour(map.FloorColor));
    // The start room's far wall fills the left quarter of the view's upper
    // middle, where nothing stands before it: along a row a textured wall
    // changes colour again and again, a flat one only at its edges.
    std::set<std::uint32_t> colours;
    int changes = 0;
    const int row = view.Y + view.Height * 9 / 20;
    for (int x = view.X; x < view.X + view.Width / 4; ++x) {
        colours.insert(h.Pixel(x, row));
        changes += x > view.X && h.Pixel(x, row) != h.Pixel(x - 1, row) ? 1 : 0;
    }
    EXPECT_GE(colours.size(), 3u) << "the walls look flat";
    EXPECT_GE(changes, 20) << "the walls look flat";
    // The view ends where the bars begin: the status bar below, and on
    // Catacomb 3-D the side bar at the right.
    EXPECT_EQ(view.Y + view.Height,
              Picture(CurrentGame().PictureRoles[pt_statusbar])->DestRect.top);
    const int sideBar = CurrentGame().PictureRoles[pt_sidebar];
    if (GetParam().gameType == gt_catacomb3d)
        EXPECT_EQ(view.X + view.Width, Picture(sideBar)->DestRect.left);
    else
        EXPECT_EQ(view.Width, 1280);
}

// Every picture the maps can show has its texture: walls, door leaves and
// sides, objects, and each of the eight views of a turning actor's states
// (on EGA sets only the pictures the script names become textures).
TEST_P(DemoTypeView, EveryPictureTheMapsShowHasATexture) {
    test::TempDir dir;
    const demo::DemoSet set = demo::BuildDemo(GetParam().type);
    demo::WriteDemo(set, dir / "set", dir / "demo.zpk");
    test::EngineHarness h(dir / "set", dir / "demo.zpk");
    const GameDefinition& game = CurrentGame();
    const auto expectTexture = [](int index, const std::string& what) {
        EXPECT_NE(WallSpriteTexture(index), nullptr) << what << " (" << index << ")";
    };
    for (const WallDef& wall : game.WallDefs) {
        for (const int frame : wall.NorthSouthFrames)
            expectTexture(frame, "wall " + std::to_string(wall.Code));
        for (const int frame : wall.EastWestFrames)
            expectTexture(frame, "wall " + std::to_string(wall.Code));
    }
    for (const DoorDef& door : game.DoorDefs)
        for (const int texture : {door.HorizontalNorth, door.HorizontalSouth, door.VerticalWest,
                                  door.VerticalEast, door.SideNorthSouth, door.SideEastWest})
            expectTexture(texture, "door " + std::to_string(door.Code));
    for (const ObjectDef& object : game.ObjectDefs)
        if (object.MapCode != -1)
            expectTexture(object.Sprite, "object " + std::to_string(object.MapCode));
    for (std::size_t c = FirstScriptClass; c < game.Classes.size(); ++c)
        for (const auto& states : game.Classes[c].States)
            for (const ActorState& state : states)
                for (int view = 0; view < (state.Rotate ? 8 : 1); ++view)
                    expectTexture(state.Sprite + view,
                                  game.Classes[c].Name + " view " + std::to_string(view));
}

std::string TypeName(const ::testing::TestParamInfo<ViewCase>& info) {
    return std::string(demo::DemoTypeName(info.param.type));
}

INSTANTIATE_TEST_SUITE_P(Types, DemoTypeView,
                         ::testing::Values(ViewCase{demo::DemoType::BlakeStone, gt_blakestone},
                                           ViewCase{demo::DemoType::Catacomb3d, gt_catacomb3d},
                                           ViewCase{demo::DemoType::CatacombTrilogy,
                                                    gt_catacombtrilogy}),
                         TypeName);

} // namespace
} // namespace velmora
