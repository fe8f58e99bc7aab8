// The Catacomb rules through the real engine on a small data set written
// with the project's data writers: the player picks up a key, a chest and a
// bolt, walks through a key wall three cells wide that one key opens whole,
// and breaks a weak wall with a burst of bolts.
#include "tests/support/EngineHarness.h"
#include "tools/writers/DataSetWriter.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr int kUp = 200;
constexpr int kBoltKey = 48; // B
constexpr int kWidth = 8;
constexpr int kHeight = 16;
constexpr int kKeyWallRow = 9;
constexpr int kWeakWallRow = 4;

// A corridor three cells wide running north (x 2..4), walls of code 1
// around; the player at its south end facing north with a key, a chest and
// a bolt ahead, then a key wall (code 5) and further on a weak wall (code 4).
MapContent CatacombMap() {
    MapContent map;
    map.Name = "Catacomb";
    map.Width = kWidth;
    map.Height = kHeight;
    std::vector<std::uint16_t> walls(kWidth * kHeight, 1), objects(kWidth * kHeight, 0),
        info(kWidth * kHeight, 0);
    auto at = [](int x, int y) { return static_cast<std::size_t>(y * kWidth + x); };
    for (int y = 1; y < kHeight - 1; ++y)
        for (int x = 2; x <= 4; ++x)
            walls[at(x, y)] = 107;
    for (int x = 2; x <= 4; ++x) {
        walls[at(x, kKeyWallRow)] = 5;
        walls[at(x, kWeakWallRow)] = 4;
    }
    objects[at(3, 14)] = 19; // the player, facing north
    objects[at(3, 13)] = 200; // key 1
    objects[at(3, 12)] = 201; // chest
    objects[at(3, 11)] = 202; // bolt
    map.Planes = {walls, objects, info};
    return map;
}

std::string CatacombScript() {
    return "gameinfo\r\nnointermission\r\ngametype gt_catacomb3d\r\nsetpicture pt_statusbar 3\r\n"
           "setpicture pt_tile8 6\r\nend\r\n"
           "episode 0 \"Episode One\"\r\nnummaps 2\r\nend\r\n"
           "projectile Bolt\r\nspeed 9000\r\nsetdamage 10 5\r\n"
           "addstate s_projectile 0 false 3\r\naddstate s_boom 1 false 5\r\nend\r\n"
           "weapon Hand\r\ninitialframe 2\r\nstartweapon\r\nprojectileclass Bolt\r\n"
           "attackinfo 1 6 at_none\r\nattackinfo 0 6 at_magicthrow\r\nend\r\n"
           "objects\r\naddtype key oc_key 1\r\naddtype chest oc_chest 1\r\n"
           "addtype bolt oc_bolts 1\r\naddobject 200 0 key\r\naddobject 201 1 chest\r\n"
           "addobject 202 2 bolt\r\nend\r\n"
           "walls\r\naddwall 1 0 0\r\naddwall 4 1 1 wf_weak\r\naddwall 5 2 2 wf_key 1\r\nend\r\n";
}

TEST(WrittenSetCatacomb, AKeyOpensTheWholeKeyWallAndBoltsBreakTheWeakWall) {
    test::TempDir dir;
    DataSetContent set = SampleDataSet(false);
    set.Maps.Maps[0] = CatacombMap();
    WriteDataSet(dir.Path().string(), set);
    const std::string script = dir / "catacomb.zpk";
    test::WriteFile(script, CatacombScript());
    test::HarnessOptions options;
    options.skill = 1;
    test::EngineHarness h(dir.Path().string(), script, options);
    World& world = h.World();
    h.RunPasses(1);
    ASSERT_EQ(world.player.camera.TileY, 14);
    const LevelMap& map = world.map;
    auto blocker = [&](int x, int y) { return map.Blocker[map.Cell(x, y)]; };
    ASSERT_EQ(blocker(1, kWeakWallRow), 1);

    h.Press(kUp);
    ASSERT_TRUE(h.RunUntil([&] { return world.player.camera.TileY <= 5; }, 600))
        << "stopped at row " << world.player.camera.TileY;
    h.RunPasses(30);
    h.Release(kUp);
    EXPECT_EQ(world.player.camera.TileY, kWeakWallRow + 1) << "the weak wall holds the player";
    for (int x = 2; x <= 4; ++x)
        EXPECT_EQ(blocker(x, kKeyWallRow), 0) << "key wall cell " << x;
    EXPECT_EQ(world.player.Keys, 0u) << "one key spent";
    ASSERT_GE(world.player.Bolts, 1);
    const int bolts = world.player.Bolts;

    h.Tap(kBoltKey);
    ASSERT_TRUE(h.RunUntil([&] { return blocker(3, kWeakWallRow) == 0; }, 200));
    for (int x = 2; x <= 4; ++x)
        EXPECT_EQ(blocker(x, kWeakWallRow), 0) << "weak wall cell " << x;
    EXPECT_EQ(blocker(1, kWeakWallRow), 1) << "the plain wall beside it stays";
    EXPECT_EQ(world.player.Bolts, bolts - 1);
}

} // namespace
} // namespace velmora
