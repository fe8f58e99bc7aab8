/*
 * Packs made-up DOS programs with PackLzexe, unpacks them with UnpackLzexe and compares the result
 * byte for byte with what WriteDosExecutable writes for the same program. DetectLzexe is checked
 * along the way, since a packed file is recognised by its header mark. Further tests run the
 * shareware executables through the same calls and check the header fields against each other, as
 * there is no unpacked original to compare with. The last test cuts, patches and scrambles a
 * packed file and expects LzexeError where the data cannot be unpacked.
 */
#include "data/Lzexe.h"

#include "tests/support/TestSupport.h"
#include "tools/LzexeWriter.h"

#include <random>

namespace velmora {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Reads a little-endian word, low byte first: 3A 00 gives 58. There is no bounds check, so the
// caller must know that at + 1 lies inside the vector.
std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// An image with literals, short and long repeats, long runs and far matches,
// the kinds of code the packed stream has.
std::vector<std::uint8_t> MixedImage(std::size_t size, unsigned seed) {
    // Size and seed are the only inputs, so a failing case can be run again with the same image.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> image;
    while (image.size() < size) {
        const int kind = static_cast<int>(rng() % 4);
        // The image starts empty, so the first pass always adds 20 literals. This keeps the
        // modulus for the match distance below from being zero.
        if (kind == 0 || image.size() < 16) {
            for (int i = 0; i < 20; ++i)
                image.push_back(static_cast<std::uint8_t>(rng()));
        } else if (kind == 1) {
            image.insert(image.end(), 300 + rng() % 200, static_cast<std::uint8_t>(rng()));
        } else {
            // The distance runs from 1 to the bytes written so far, at most 9000, so a match never
            // reaches before the start of the image.
            const std::size_t distance = 1 + rng() % std::min<std::size_t>(image.size(), 9000);
            const std::size_t length = 2 + rng() % 40;
            // Copying one byte at a time lets a match overlap its own output: distance 1 and
            // length 5 repeat the last byte five times. A block copy would not give that.
            for (std::size_t i = 0; i < length; ++i)
                image.push_back(image[image.size() - distance]);
        }
    }
    // The last step usually runs past the wanted size, so the surplus is cut off here. For size 0
    // the loop never runs and the image stays empty.
    image.resize(size);
    return image;
}

TEST(Lzexe, DetectsOnlyTheTwoMarks) {
    // 0x20 bytes is just enough: the four-byte mark fills 0x1C to 0x1F. Copying four characters
    // leaves out the literal's closing zero.
    std::vector<std::uint8_t> header(0x20, 0);
    header[0] = 'M';
    header[1] = 'Z';
    EXPECT_EQ(DetectLzexe(header), LzexeVersion::None);
    std::copy_n("LZ91", 4, header.begin() + 0x1C);
    EXPECT_EQ(DetectLzexe(header), LzexeVersion::V091);
    std::copy_n("LZ09", 4, header.begin() + 0x1C);
    EXPECT_EQ(DetectLzexe(header), LzexeVersion::V090);
    // The LZ09 mark is still in place, so None here can only come from the broken MZ signature.
    header[0] = 'P';
    EXPECT_EQ(DetectLzexe(header), LzexeVersion::None);
    // Two bytes hold the signature but end long before 0x1C, so detection has to check the length
    // before it looks for the mark.
    EXPECT_EQ(DetectLzexe(Bytes("MZ")), LzexeVersion::None);
    EXPECT_THROW(UnpackLzexe(Bytes("not an executable at all, just some text")), LzexeError);
}

TEST(Lzexe, RoundTripsBothVersions) {
    struct Case {
        std::size_t imageSize;
        std::vector<DosExecutable::Relocation> relocations;
    };
    // Each relocation is given as offset, then segment. Size 0 covers an empty image, size 1 the
    // smallest one with a relocation.
    const Case cases[] = {
        {0, {}},
        {1, {{1, 0}}},
        {5000, {{3, 0}, {0x10, 0x20}, {0xFFFF, 0}}},
        // Past 64 KiB: segment marks in the stream, and relocation gaps
        // wider than one word in the 0.91 table.
        {200000, {{2, 0}, {8, 0x1000}, {4, 0x2FFF}, {0, 0x3000}}},
    };
    for (const LzexeVersion version : {LzexeVersion::V090, LzexeVersion::V091}) {
        for (const Case& c : cases) {
            DosExecutable program;
            program.image = MixedImage(c.imageSize, static_cast<unsigned>(c.imageSize));
            program.relocations = c.relocations;
            program.initialIP = 0x1234;
            program.initialCS = 0x0010;
            program.initialSP = 0x0800;
            program.initialSS = 0x0200;
            program.minAlloc = 0x0123;
            program.maxAlloc = 0xFFFF;
            const std::vector<std::uint8_t> packed = PackLzexe(program, version);
            ASSERT_EQ(DetectLzexe(packed), version);
            // For tiny images the header and the unpacking stub outweigh the saving, so only the
            // two larger cases must shrink.
            if (c.imageSize > 1000) {
                EXPECT_LT(packed.size(), c.imageSize);
            }
            // Relocations come back normalised, so compare with the
            // normalised program.
            DosExecutable expected = program;
            // Turns each address into an offset below 16 plus a segment: {0x10, 0x20} is address
            // 0x210 and becomes {0, 0x21}; {0xFFFF, 0} becomes {15, 0xFFF}.
            for (auto& relocation : expected.relocations) {
                const std::uint32_t address = relocation.segment * 16u + relocation.offset;
                relocation = {static_cast<std::uint16_t>(address & 15),
                              static_cast<std::uint16_t>(address >> 4)};
            }
            // For 0.90 relocations come back with the segment on a 64 KiB boundary and the rest in
            // the offset: {4, 0x2FFF} is address 0x2FFF4 and becomes {0xFFF4, 0x2000}.
            if (version == LzexeVersion::V090)
                for (auto& relocation : expected.relocations) {
                    const std::uint32_t address = relocation.segment * 16u + relocation.offset;
                    relocation = {static_cast<std::uint16_t>(address & 0xFFFF),
                                  static_cast<std::uint16_t>((address >> 16) * 0x1000)};
                }
            // Comparing whole files also covers the header, so the start registers and the
            // relocation order have to survive packing too.
            EXPECT_EQ(UnpackLzexe(packed), WriteDosExecutable(expected))
                << "version " << static_cast<int>(version) << " size " << c.imageSize;
        }
    }
}

TEST(Lzexe, UnpackedLayoutIsHeaderRelocationsThenImage) {
    // The registers and the relocation fields each get a different value, so two swapped header
    // words would show up.
    DosExecutable program;
    program.image = Bytes("0123456789");
    program.relocations = {{1, 2}, {3, 4}, {5, 6}};
    program.initialIP = 7;
    program.initialCS = 8;
    program.initialSP = 9;
    program.initialSS = 10;
    const std::vector<std::uint8_t> file = WriteDosExecutable(program);
    // 0x1C header bytes + 3 relocations = 40, padded to 48.
    ASSERT_EQ(file.size(), 48u + 10u);
    // The file has 48 + 10 = 58 bytes, which fit into one 512-byte page; the header's 48 bytes are
    // 3 paragraphs of 16.
    EXPECT_EQ(WordAt(file, 0x02), 58u);    // bytes in the last page
    EXPECT_EQ(WordAt(file, 0x04), 1u);     // pages
    EXPECT_EQ(WordAt(file, 0x06), 3u);     // relocations
    EXPECT_EQ(WordAt(file, 0x08), 3u);     // header paragraphs
    EXPECT_EQ(WordAt(file, 0x18), 0x1Cu);  // relocation table position
    EXPECT_EQ(WordAt(file, 0x1C + 4), 3u); // second relocation's offset
    EXPECT_EQ(WordAt(file, 0x1C + 6), 4u);
    EXPECT_EQ(WordAt(file, 0x0E), 10u);
    EXPECT_EQ(WordAt(file, 0x10), 9u);
    EXPECT_EQ(WordAt(file, 0x14), 7u);
    EXPECT_EQ(WordAt(file, 0x16), 8u);
    EXPECT_EQ(std::string(file.begin() + 48, file.end()), "0123456789");
}

TEST(Lzexe, UnpacksTheSharewareExecutables) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const std::string text = test::ReadFile(folder + "/WOLF3D.EXE");
    const std::vector<std::uint8_t> packed(text.begin(), text.end());
    ASSERT_EQ(DetectLzexe(packed), LzexeVersion::V091);
    const std::vector<std::uint8_t> exe = UnpackLzexe(packed);

    const std::size_t relocations = WordAt(exe, 0x06);
    const std::size_t header = WordAt(exe, 0x08) * 16u;
    ASSERT_GT(relocations, 1000u);
    // The header is 0x1C bytes plus 4 per relocation, rounded up to a full paragraph: 3
    // relocations give 40, then (40 + 15) / 16 * 16 = 48.
    ASSERT_EQ(header, (0x1C + 4 * relocations + 15) / 16 * 16);
    const std::size_t pages = WordAt(exe, 0x04);
    EXPECT_EQ((pages - 1) * 512 + WordAt(exe, 0x02), exe.size());
    // The stack lies inside the program's memory, and every relocation
    // inside the image.
    const std::size_t imageSize = exe.size() - header;
    // SS * 16 + SP is the top of the stack. The program is only promised its image plus the
    // minimum extra paragraphs from 0x0A, so the stack must end within that.
    EXPECT_LE(WordAt(exe, 0x0E) * 16u + WordAt(exe, 0x10), imageSize + WordAt(exe, 0x0A) * 16u);
    for (std::size_t i = 0; i < relocations; ++i) {
        // The offset is at 0x1C and the segment at 0x1E of each four-byte entry. The loader
        // patches a whole word there, hence the test of at + 1.
        const std::size_t at = WordAt(exe, 0x1C + 4 * i) + WordAt(exe, 0x1E + 4 * i) * 16u;
        ASSERT_LT(at + 1, imageSize) << "relocation " << i;
    }
    // The game's messages come out readable.
    EXPECT_TRUE(Contains(exe, "Press Y to be a weenie."));
    EXPECT_TRUE(Contains(exe, "Dost thou wish to"));

    const std::string help = test::ReadFile(folder + "/W3DHELP.EXE");
    const std::vector<std::uint8_t> helpExe =
        UnpackLzexe(std::vector<std::uint8_t>(help.begin(), help.end()));
    EXPECT_EQ(DetectLzexe(helpExe), LzexeVersion::None);
    // The help text is an overlay behind the program: it follows the
    // unpacked image unchanged.
    const std::size_t overlay = 21010;
    // Both tails are counted from the end of the file, because the program in front of the overlay
    // changes its length when it is unpacked.
    ASSERT_GT(helpExe.size(), help.size());
    EXPECT_EQ(std::string(helpExe.end() - overlay, helpExe.end()),
              help.substr(help.size() - overlay));
    EXPECT_TRUE(Contains(helpExe, "Unable to open document."));
}

TEST(Lzexe, DamagedFilesFailCleanly) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const std::string text = test::ReadFile(folder + "/WOLF3D.EXE");
    const std::vector<std::uint8_t> packed(text.begin(), text.end());
    // Cut anywhere: inside the header, the packed image, the stub, the table.
    for (const std::size_t size : {std::size_t{0x1E}, std::size_t{0x21}, std::size_t{0x40},
                                   packed.size() / 2, packed.size() - 200, packed.size() - 1}) {
        // 0x1E cuts through the mark itself and 0x21 leaves one byte behind it. Losing just the
        // final byte must be noticed as well.
        const std::vector<std::uint8_t> cut(packed.begin(),
                                            packed.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(UnpackLzexe(cut), LzexeError) << "cut at " << size;
    }
    // The stub's segment pointing past the end of the file.
    std::vector<std::uint8_t> wrongStub = packed;
    // This is the high byte of the initial CS at 0x16. It puts the segment at 0x7F00 or above, at
    // least 520192 bytes into the load image.
    wrongStub[0x17] = 0x7F;
    EXPECT_THROW(UnpackLzexe(wrongStub), LzexeError);
    // A copy that reaches back before the start of the image.
    std::vector<std::uint8_t> back(0x20, 0);
    std::copy_n("MZ", 2, back.begin());
    std::copy_n("LZ91", 4, back.begin() + 0x1C);
    // Two header paragraphs make the load image start at 0x20, right where the stream is appended.
    back[0x08] = 2;
    const std::uint8_t stream[] = {0x00, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    back.insert(back.end(), std::begin(stream), std::end(stream));
    // CS = 1 places the stub one paragraph into the load image, directly behind the 16 stream
    // bytes.
    back[0x16] = 1;
    back.resize(back.size() + 0x200, 0);
    // The declared length needs the final size, so it is set after the resize: 0x230 = 560 bytes
    // give 48 in the last page and 2 pages, and 512 + 48 = 560.
    back[0x02] = static_cast<std::uint8_t>(back.size() % 512); // declared length
    back[0x04] = static_cast<std::uint8_t>(back.size() / 512 + 1);
    // Checking the message shows that the copy was refused, and not the hand-made header before
    // it.
    try {
        UnpackLzexe(back);
        FAIL() << "no error";
    } catch (const LzexeError& error) {
        EXPECT_STREQ(error.what(), "packed image refers to data before its start");
    }
    // Random garbage behind a valid mark: an error or an image, never more.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::uint8_t> garbage = packed;
        // Positions start at 0x20, so the header and its mark stay intact and the damage reaches
        // the unpacking code. The fixed seed makes the 200 trials repeatable.
        for (int flips = 0; flips < 8; ++flips)
            garbage[0x20 + rng() % (garbage.size() - 0x20)] = static_cast<std::uint8_t>(rng());
        // Returning an image and throwing LzexeError both pass; another kind of exception would
        // leave the loop and fail the test.
        try {
            UnpackLzexe(garbage);
        } catch (const LzexeError&) {
        }
    }
}

} // namespace
} // namespace velmora
