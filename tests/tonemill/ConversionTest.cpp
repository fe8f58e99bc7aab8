// The conversion functions: IMF streaming and AdLib sound effects, checked
// against a replay of the same commands on a copy of the library's own chip.
#include "tests/support/TestSupport.h"
#include "tests/tonemill/ChipTestSupport.h"
#include "tonemill/tonemill.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

using namespace tonemill;
using test::Bytes;
using test::Path;
using test::Peak;
using test::Samples;

// Feeds small handmade IMF songs and AdLib sound effects to the conversion functions and compares
// the bytes with the same commands replayed by hand. ImfBlock and SoundEffect build the input, and
// NextBuffer wraps one refill with a guard byte behind the capacity. The library keeps its music
// chip and effect chip from call to call, so the expected sound starts from CopyOfChip, taken
// before the conversion touches that chip. A song runs from StartConversion through any number of
// refills to StopConversion, while a sound effect is converted in one call.
struct Command {
    int reg, value, delay;
};

// An IMF block laid out like the game's songs: the length word counts the
// bytes behind it, so the final command reaches two bytes past the end and is
// never played.
Bytes ImfBlock(const std::vector<Command>& commands, Command beyondEnd = {0, 0, 0}) {
    // For kTune, 16 commands and the extra one make 70 bytes with length 68. The last real command
    // starts at 62 and 62 + 3 is below 68, so it plays; the extra one starts at 66 and 66 + 3 is
    // not.
    std::vector<Command> all = commands;
    all.push_back(beyondEnd);
    Bytes b(2 + 4 * all.size());
    const std::size_t length = b.size() - 2;
    b[0] = static_cast<std::uint8_t>(length & 0xFF);
    // The length has only 16 bits, so a block holds at most 16383 commands including the extra
    // one.
    b[1] = static_cast<std::uint8_t>(length >> 8);
    for (std::size_t i = 0; i < all.size(); ++i) {
        b[2 + 4 * i] = static_cast<std::uint8_t>(all[i].reg);
        b[3 + 4 * i] = static_cast<std::uint8_t>(all[i].value);
        b[4 + 4 * i] = static_cast<std::uint8_t>(all[i].delay & 0xFF);
        b[5 + 4 * i] = static_cast<std::uint8_t>(all[i].delay >> 8);
    }
    return b;
}

// A short tune on channel 0: instrument, then notes.
const std::vector<Command> kTune = {
    {0x01, 0x20, 0}, {0x20, 0x01, 0}, {0x23, 0x01, 0}, {0x40, 0x10, 0}, {0x43, 0x00, 0},
    {0x60, 0xF4, 0}, {0x63, 0xF2, 0}, {0x80, 0x44, 0}, {0x83, 0x45, 0}, {0xC0, 0x06, 0},
    {0xA0, 0x44, 0}, {0xB0, 0x32, 30}, {0xB0, 0x12, 10}, {0xA0, 0x81, 0}, {0xB0, 0x31, 40},
    {0xB0, 0x11, 20},
};

// A copy of the library's chip as it is now, to replay commands on.
std::unique_ptr<FmChip> CopyOfChip(int n) {
    // Makes sure the chips exist before ChipAt is asked for one.
    EXPECT_EQ(StartOPL(), 1);
    auto copy = std::make_unique<FmChip>();
    // Phases and timers run on from earlier tests, so only a byte copy can give equal samples. The
    // modulator destinations point into the shared Scratch rather than into the chip, so they
    // remain valid in the copy.
    std::memcpy(static_cast<void*>(copy.get()), ChipAt(n), sizeof(FmChip));
    return copy;
}

Samples AsSamples(const Bytes& bytes, std::size_t count) {
    // The count is in bytes, two for each sample, low byte first.
    Samples s(count / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

// One GetNextIMFBuffer call into a fresh area.
struct Refill {
    // Read position in the block after the refill; at the end of the song it equals the length
    // word.
    std::int32_t result;
    // Goes in as the capacity in bytes and comes back as the number of bytes written.
    std::int32_t count;
    Samples samples;
};

Refill NextBuffer(std::int32_t capacity, std::int32_t loop) {
    // The area is longer than the capacity told to the library, so an overrun lands in owned
    // memory and shows up in the guard byte.
    Bytes area(static_cast<std::size_t>(capacity) + 256, 0xA5);
    Refill r{};
    r.count = capacity;
    r.result = GetNextIMFBuffer(area.data(), &r.count, loop);
    EXPECT_EQ(area[static_cast<std::size_t>(capacity)], 0xA5) << "wrote past the capacity";
    r.samples = AsSamples(area, static_cast<std::size_t>(r.count));
    return r;
}

// Declared early because the death test needs it before its definition further down.
Bytes SoundEffect(const std::vector<std::uint8_t>& notes);

// Runs in a fresh process, before any chip exists.
TEST(ChipCreationDeathTest, WithoutChipsNothingConvertsAndTheNextCallTriesAgain) {
    // This style runs the test binary anew for the child, which is what guarantees that no chip
    // has been created yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations inside the child would not reach the parent, so the outcome travels as the exit
    // code. The message is expected twice, once from StartConversion and once from
    // ConvertSoundToWAV.
    EXPECT_EXIT(
        {
            const ChipAllocator normal = SetChipAllocator([]() -> FmChip* { return nullptr; });
            const Bytes block = ImfBlock(kTune);
            const Bytes sound = SoundEffect({0x80});
            Bytes area(640, 0xA5);
            const bool failed = StartConversion(block.data()) == 1 &&
                                ConvertSoundToWAV(sound.data(), area.data()) == -1 &&
                                area == Bytes(640, 0xA5) && CalcWAVSize() == 0;
            SetChipAllocator(normal);
            const bool recovered = StartConversion(block.data()) == 0 && CalcWAVSize() > 0;
            std::exit(failed && recovered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "StartOPL\\(\\): Unable to create virtual OPL!\n.*StartOPL\\(\\): Unable to create "
        "virtual OPL!");
}

TEST(ImfConversion, NoConversionReportsNothing) {
    StopConversion();
    std::array<std::uint8_t, 128> area{};
    // Offers room for one tick; the call must overwrite it with 0 so that a caller does not play
    // stale bytes.
    std::int32_t count = 128;
    EXPECT_EQ(GetNextIMFBuffer(area.data(), &count, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CalcWAVSize(), 0);
    EXPECT_EQ(StopConversion(), 0);
}

TEST(ImfConversion, BlockShorterThanOneCommandEndsAtOnce) {
    // The first command starts at offset 2 and is played only if 2 + 3 is below the length, so 5
    // is the largest length that still holds none.
    for (int length : {0, 2, 5}) {
        Bytes block = {static_cast<std::uint8_t>(length), 0, 0x20, 0x01, 0x05, 0x00};
        ASSERT_EQ(StartConversion(block.data()), 0);
        EXPECT_EQ(CalcWAVSize(), 0);
        for (int loop : {0, 1}) {
            const Refill r = NextBuffer(32768, loop);
            EXPECT_EQ(r.count, 0) << "L " << length << " loop " << loop;
            EXPECT_EQ(r.result, length) << "L " << length << " loop " << loop;
        }
    }
    StopConversion();
}

TEST(ImfConversion, ZeroDelaysRunTogetherBeforeTheFirstBlock) {
    const Bytes block = ImfBlock(kTune);
    // Must be copied before StartConversion, which changes the music chip.
    const auto replay = CopyOfChip(MusicChip);
    ASSERT_EQ(StartConversion(block.data()), 0);
    ClearRegisters(*replay);
    // Every zero-delay command, and the first one with a delay, before any sample.
    for (std::size_t i = 0; i < 12; ++i)
        WriteRegister(*replay, kTune[i].reg, kTune[i].value);
    // The twelfth command waits 30 ticks of 64 samples, so this is all the sound up to the
    // thirteenth.
    const Samples expected = test::Render(*replay, 64 * 30);

    // 128 bytes are exactly one tick. Splitting the 30 ticks into 1 and 29 also shows that the
    // remaining delay survives between refills.
    const Refill first = NextBuffer(128, 0);
    EXPECT_EQ(first.count, 128);
    EXPECT_EQ(first.result, 2 + 4 * 12) << "read position after the first delayed command";
    Samples got = first.samples;
    const Refill rest = NextBuffer(128 * 29, 0);
    EXPECT_EQ(rest.count, 128 * 29);
    got.insert(got.end(), rest.samples.begin(), rest.samples.end());
    EXPECT_EQ(got, expected);
    StopConversion();
}

TEST(ImfConversion, FullCapacityAcrossLoopRestarts) {
    const Bytes block = ImfBlock(kTune);
    const auto replay = CopyOfChip(MusicChip);
    ASSERT_EQ(StartConversion(block.data()), 0);
    // The delays of kTune add up to 30 + 10 + 40 + 20 = 100 ticks of 128 bytes.
    EXPECT_EQ(CalcWAVSize(), 100 * 128);
    ClearRegisters(*replay);
    // 100 ticks a pass: five refills of 256 ticks restart the song many times.
    const Samples expected = test::ReplayImf(*replay, block, 5 * 256, Path::Plain);
    Samples got;
    for (int i = 0; i < 5; ++i) {
        const Refill r = NextBuffer(32768, 1);
        // A restart in the middle of a refill must not shorten it: 256 ticks cover more than two
        // passes of the song.
        ASSERT_EQ(r.count, 32768) << "refill " << i;
        got.insert(got.end(), r.samples.begin(), r.samples.end());
    }
    EXPECT_EQ(got, expected);
    StopConversion();
}

TEST(ImfConversion, WithoutLoopTheEndRepeats) {
    const Bytes block = ImfBlock(kTune);
    ASSERT_EQ(StartConversion(block.data()), 0);
    // One pass is 12800 bytes, so a single refill reaches the end with room to spare.
    const Refill all = NextBuffer(32768, 0);
    EXPECT_EQ(all.count, CalcWAVSize());
    EXPECT_EQ(all.result, static_cast<std::int32_t>(block.size() - 2));
    for (int i = 0; i < 3; ++i) {
        const Refill after = NextBuffer(32768, 0);
        EXPECT_EQ(after.count, 0);
        EXPECT_EQ(after.result, static_cast<std::int32_t>(block.size() - 2));
    }
    EXPECT_NE(CalcWAVSize(), 0) << "the conversion stays active";
    StopConversion();
}

TEST(ImfConversion, SongWithoutDelaysDoesNotHangWhenLooped) {
    const Bytes block = ImfBlock({{0xA0, 0x44, 0}, {0xB0, 0x32, 0}});
    ASSERT_EQ(StartConversion(block.data()), 0);
    // A looped pass over this song yields no samples, so filling the buffer would never finish;
    // the call has to give up with a count of 0.
    const Refill r = NextBuffer(32768, 1);
    EXPECT_EQ(r.count, 0);
    StopConversion();
}

TEST(ImfConversion, CommandReachingPastTheEndIsNeverPlayed) {
    // If the extra command were played, its 500 ticks would add 64000 bytes to the size.
    const Bytes block = ImfBlock(kTune, {0xB0, 0x31, 500});
    const std::int32_t length = static_cast<std::int32_t>(block.size() - 2);
    ASSERT_EQ(StartConversion(block.data()), 0);
    EXPECT_EQ(CalcWAVSize(), 100 * 128);
    const Refill r = NextBuffer(32768, 0);
    EXPECT_EQ(r.count, 100 * 128);
    EXPECT_EQ(r.result, length);
    StopConversion();
}

TEST(ImfConversion, SizesOfDamagedLengthsSaturateInsteadOfOverflowing) {
    // 16,382 commands of the longest delay: about 137 GB of output, far past
    // what the 32-bit result holds.
    const Bytes block = ImfBlock(std::vector<Command>(16382, Command{0xB0, 0x00, 0xFFFF}));
    ASSERT_EQ(StartConversion(block.data()), 0);
    // The largest multiple of 128 that fits a signed 32-bit value, so even the saturated size is a
    // whole number of ticks.
    EXPECT_EQ(CalcWAVSize(), 0x7FFFFF80);
    StopConversion();
    // Just below the limit the sum is exact.
    const Bytes under = ImfBlock(std::vector<Command>(255, Command{0xB0, 0x00, 0xFFFF}));
    ASSERT_EQ(StartConversion(under.data()), 0);
    EXPECT_EQ(CalcWAVSize(), 255 * 0xFFFF * 128);
    StopConversion();

    Bytes sound = SoundEffect({});
    // 3355443 * 640 is exactly 0x7FFFFF80, so the first case is still a true product. One more
    // note would pass the 32-bit limit and must saturate.
    for (const auto& [notes, size] : {std::pair<std::uint32_t, std::int32_t>{3355443, 3355443 * 640},
                                      {3355444, 0x7FFFFF80}, {0xFFFFFFFFu, 0x7FFFFF80}}) {
        for (int i = 0; i < 4; ++i)
            sound[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(notes >> (8 * i));
        // Only the header is patched and no notes follow it, so the size has to come from the
        // count alone.
        EXPECT_EQ(CalcSoundWAVSize(sound.data()), size) << notes;
    }
}

TEST(ImfConversion, RealSongsGiveOnePassOfCalcWAVSize) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const auto songs = test::RealSongs(test::ReadAudioSet(folder));
    ASSERT_GE(songs.size(), 8u);
    for (const Bytes& song : songs) {
        ASSERT_EQ(StartConversion(song.data()), 0);
        const std::int32_t size = CalcWAVSize();
        // One second is 88200 bytes, so each song must last longer than ten seconds.
        EXPECT_GT(size, 88200 * 10);
        std::int32_t total = 0;
        for (;;) {
            const Refill r = NextBuffer(32768, 0);
            // Without looping, a finished song keeps answering with a count of 0, which makes that
            // a dependable end mark.
            if (r.count == 0)
                break;
            total += r.count;
        }
        EXPECT_EQ(total, size);
    }
    StopConversion();
}

// An AdLib sound effect: header, instrument, block, notes.
Bytes SoundEffect(const std::vector<std::uint8_t>& notes) {
    // Four bytes of note count, the instrument from byte 6, the block at 22, the notes from 23 and
    // one spare zero byte.
    Bytes s(23 + notes.size() + 1, 0);
    const std::uint32_t n = static_cast<std::uint32_t>(notes.size());
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<std::uint8_t>(n >> (8 * i));
    // Modulator and carrier alternate in the order of registers 0x20, 0x40, 0x60, 0x80 and 0xE0.
    // The carrier's 0x46 means sustain level 4 and release rate 6.
    const std::uint8_t instrument[10] = {0x01, 0x01, 0x10, 0x00, 0xF4, 0xF2, 0x44, 0x46, 0, 0};
    std::copy(instrument, instrument + 10, s.begin() + 6);
    s[22] = 4;
    std::copy(notes.begin(), notes.end(), s.begin() + 23);
    return s;
}

TEST(SoundConversion, NoNotesNoBytes) {
    const Bytes sound = SoundEffect({});
    EXPECT_EQ(CalcSoundWAVSize(sound.data()), 0);
    Bytes area(64, 0xA5);
    EXPECT_EQ(ConvertSoundToWAV(sound.data(), area.data()), 0);
    EXPECT_EQ(area, Bytes(64, 0xA5));
}

TEST(SoundConversion, NotesRenderAndAZeroByteReleases) {
    const Bytes sound = SoundEffect({0x80, 0x80, 0x90, 0, 0, 0, 0});
    const std::int32_t size = CalcSoundWAVSize(sound.data());
    // Each note byte lasts 320 samples, or 640 bytes, and a zero byte takes as long as a sounding
    // one.
    EXPECT_EQ(size, 7 * 640);
    const auto replay = CopyOfChip(EffectChip);
    Bytes area(static_cast<std::size_t>(size) + 16, 0xA5);
    ASSERT_EQ(ConvertSoundToWAV(sound.data(), area.data()), 0);
    EXPECT_EQ(area[static_cast<std::size_t>(size)], 0xA5);
    const Samples got = AsSamples(area, static_cast<std::size_t>(size));
    EXPECT_EQ(got, test::ReplaySound(*replay, sound, Path::Plain));

    // Release (RR 6) after the fourth note byte: fading, not cut.
    const std::size_t off = 3 * 320;
    EXPECT_GT(Peak(got, off, off + 64), Peak(got, off - 64, off) / 2);
    EXPECT_LT(Peak(got, off + 1200, off + 1280), Peak(got, off, off + 64));
    EXPECT_GT(Peak(got, off + 1200, off + 1280), 0);
}

TEST(SoundConversion, MusicChipUndisturbedBetweenRefills) {
    const Bytes block = ImfBlock(kTune);
    const Bytes sound = SoundEffect({0x80, 0x80, 0x90, 0x70, 0});
    const auto replay = CopyOfChip(MusicChip);
    ClearRegisters(*replay);
    const Samples expected = test::ReplayImf(*replay, block, 2 * 64, Path::Plain);

    ASSERT_EQ(StartConversion(block.data()), 0);
    // Each refill covers 64 ticks, so the effect is converted in the middle of the song and the
    // second refill also crosses the restart at tick 100.
    Samples got = NextBuffer(64 * 128, 1).samples;
    Bytes area(static_cast<std::size_t>(CalcSoundWAVSize(sound.data())));
    ASSERT_EQ(ConvertSoundToWAV(sound.data(), area.data()), 0);
    // Shows that the effect really sounded; a silent one would prove nothing about the two chips
    // being separate.
    EXPECT_GT(Peak(AsSamples(area, area.size())), 0);
    const Samples second = NextBuffer(64 * 128, 1).samples;
    got.insert(got.end(), second.begin(), second.end());
    EXPECT_EQ(got, expected);
    StopConversion();
}

} // namespace
} // namespace velmora
