// MAPHEAD and GAMEMAPS / MAPTEMP: the headers, then every map's planes.
// Flags: bit 0 MAPTEMP, bit 1 EGA set.
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

// Turns one input into a header file and a data file, publishes their paths through SetDataPath,
// and only then opens the maps and loads them one by one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 2);
    DataPathState paths;
    paths.MapHeaderPath = fuzz::WriteScratchFile("MAPHEAD.FZ", input.parts[0]);
    paths.MapDataPath = fuzz::WriteScratchFile("GAMEMAPS.FZ", input.parts[1]);
    paths.MapFileIsTemp = (input.flags & 1) != 0;
    paths.EgaDataSet = (input.flags & 2) != 0;
    SetDataPath(paths);
    fuzz::RunReader([] {
        if (!InitializeGAMEMAPS())
            return;
        for (int m = 0; m < GameMaps().MapCount; ++m)
            fuzz::RunReader([m] { LoadMap(m); });
    });
    // The early return above leaves only the lambda, so the release also follows a failed
    // initialisation.
    ReleaseGameMaps();
    return 0;
}
