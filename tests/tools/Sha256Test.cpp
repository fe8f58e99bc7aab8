/*
 * Checks the SHA-256 helper against published test vectors and, where the shareware game data is
 * present, against known digests of two of its files; both tests go through one small wrapper that
 * views a string as bytes.
 */
#include "tools/Sha256.h"

#include "tests/support/TestSupport.h"

namespace velmora {
namespace {

// The byte view borrows the string's memory, which outlives the call. Passing the size explicitly
// keeps zero bytes inside binary files from ending the input early.
std::string Hash(const std::string& text) {
    return Sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Sha256, StandardVectorsAcrossBlockBoundaries) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hash(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, MatchesTheManifestOfTheSharewareSet) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    EXPECT_EQ(Hash(test::ReadFile(folder + "/VGAHEAD.WL1")),
              "f4cc800dc8444373092d4eaa5d6ab59d63d23a510a9d38b73ca9b3dbb700d18b");
    EXPECT_EQ(Hash(test::ReadFile(folder + "/GAMEMAPS.WL1")),
              "a6a6654b342f2c027bcb22bfce0a41f9fc0063b775e9e4da0c771970e53e11aa");
}

} // namespace
} // namespace velmora
