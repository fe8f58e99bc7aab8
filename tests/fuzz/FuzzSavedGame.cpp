// The saved-game reader on a file of the test fixture's game: a level of
// 64 x 64 cells with two door entries (map 1) or 32 x 32 with one (map 2),
// two maps in the map file. Refusals are DataError; anything else (a
// crash, a read outside the input, an allocation the input's length does
// not back) is a finding.
#include "data/ByteReader.h"
#include "frontend/modSavedGames.h"
#include "tests/frontend/SavedGameFixture.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const GameDefinition game = test::SavedGameFixtureGame();
    static const SavedGameLimits limits = test::SavedGameFixtureLimits(game, 2);
    try {
        const SavedGame g = DecodeSavedGame({data, size}, limits);
        if (g.actors.size() * kSavedActorBytes > size || g.TileCode.size() * 8 > size)
            std::abort();
    } catch (const DataError&) {
    }
    return 0;
}
