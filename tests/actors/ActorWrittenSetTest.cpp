// The victory run through the real engine on a small data set written with
// the project's data writers: the player walks onto the victory cell, the
// run plays, and the game is won.
#include "tests/support/EngineHarness.h"
#include "tools/writers/DataSetWriter.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr int kUp = 200;

// A corridor three cells wide running north, walls of code 1 around floor
// of area 0; the player starts at its south end facing north, the victory
// cell two cells ahead.
MapContent VictoryMap() {
    MapContent map;
    map.Name = "Run";
    map.Width = 8;
    map.Height = 16;
    std::vector<std::uint16_t> walls(8 * 16, 1), objects(8 * 16, 0), info(8 * 16, 0);
    for (int y = 1; y < 15; ++y)
        for (int x = 2; x <= 4; ++x)
            walls[static_cast<std::size_t>(y * 8 + x)] = 107;
    objects[13 * 8 + 3] = 19; // the player, facing north
    objects[11 * 8 + 3] = 99; // the victory cell
    map.Planes = {walls, objects, info};
    return map;
}

TEST(WrittenSetActors, TheVictoryRunPlaysAndWinsTheGame) {
    test::TempDir dir;
    DataSetContent set = SampleDataSet(false);
    set.Maps.Maps[0] = VictoryMap();
    WriteDataSet(dir.Path().string(), set);
    // Pictures 3..5 of the sample set, the tiles after them; sprites 0..2.
    const std::string script = dir / "run.zpk";
    test::WriteFile(script, "gameinfo\r\nnointermission\r\nsetpicture pt_statusbar 3\r\n"
                            "setpicture pt_tile8 6\r\nend\r\n"
                            "episode 0 \"Episode One\"\r\nnummaps 2\r\nend\r\n"
                            "bjrun\r\naddstate s_bjrun 0 10 T_BJRun\r\n"
                            "addstate s_bjrun 1 10 T_BJRun\r\naddstate s_bjjump 2 14 T_BJJump\r\n"
                            "addstate s_bjjump 1 14 A_BJYell\r\naddstate s_bjjump 2 14\r\nend\r\n");
    test::HarnessOptions options;
    options.skill = 1;
    test::EngineHarness h(dir.Path().string(), script, options);
    World& world = h.World();
    h.RunPasses(1);
    ASSERT_EQ(world.player.camera.TileY, 13);
    h.Press(kUp);
    ASSERT_TRUE(h.RunUntil([&] { return world.counters.VictoryActive; }, 400));
    h.Release(kUp);
    ASSERT_EQ(world.actors.Count(), 1);
    const Actor& run = world.actors.Actors[1];
    EXPECT_EQ(run.Class, BJRunClass);
    EXPECT_EQ(run.Slot, s_bjrun);
    EXPECT_EQ(world.counters.KillTotal, 0);
    bool jumped = false;
    h.RunUntil(
        [&] {
            jumped = jumped || world.actors.Actors[1].Slot == s_bjjump;
            return false;
        },
        2000);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(world.playState, kVictorious);
    // The player backed away northwards and turned round to watch.
    EXPECT_EQ(world.player.camera.Angle, 270);
    EXPECT_LT(world.player.camera.PosY, 11.0f);
}

} // namespace
} // namespace velmora
