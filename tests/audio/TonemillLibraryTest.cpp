/*
 * Runs TonemillLibrary against the built synthesis library, against candidates that cannot serve,
 * and against malformed chunks. ThreeNoteSound and Song build the input, and ExpectWorking takes a
 * library through a sound conversion and then a song conversion, which goes from StartConversion
 * through the size and buffer calls to StopConversion. The chunk tests use the bounded entry
 * points instead, which report a refusal as a text and leave no samples. Sizes are in bytes
 * throughout: 640 for a note and 128 for a tick of song delay.
 */
#include "core/modGlobal.h"
#include "audio/TonemillLibrary.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velmora {
namespace {

// An AdLib sound effect of three notes on a plain instrument.
std::vector<std::uint8_t> ThreeNoteSound() {
    // A 23-byte header and one byte for each note. The note count starts at byte 0, low byte
    // first, and the instrument takes bytes 6 to 15.
    std::vector<std::uint8_t> s(23 + 3, 0);
    s[0] = 3;
    const std::uint8_t instrument[10] = {0x01, 0x01, 0x10, 0x00, 0xF4, 0xF2, 0x44, 0x46, 0, 0};
    std::copy(instrument, instrument + 10, s.begin() + 6);
    s[22] = 4;
    s[23] = s[24] = s[25] = 0x80;
    return s;
}

// The ASSERT macros return from this helper only, so a calling test goes on to its own checks
// after a failure here.
void ExpectWorking(TonemillLibrary& library) {
    ASSERT_TRUE(library.Available());
    const std::vector<std::uint8_t> sound = ThreeNoteSound();
    ASSERT_EQ(library.CalcSoundWAVSize(sound.data()), 3 * 640);
    std::vector<std::uint8_t> pcm(3 * 640);
    ASSERT_EQ(library.ConvertSoundToWAV(sound.data(), pcm.data()), 0);
    // The buffer starts out all zero, so a non-zero byte shows that the conversion really wrote
    // sound into it.
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::uint8_t b) { return b != 0; }));

    // Length 10 (bytes behind the word): one whole command with a delay of 2 ticks.
    const std::vector<std::uint8_t> song = {10, 0, 0xA0, 0x44, 2, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(library.StartConversion(song.data()), 0);
    EXPECT_EQ(library.CalcWAVSize(), 256);
    std::vector<std::uint8_t> area(1024);
    // The count goes in as the room in the buffer and comes back as the bytes filled: 1024 in, 2
    // ticks * 128 = 256 out.
    std::int32_t count = 1024;
    EXPECT_EQ(library.GetNextIMFBuffer(area.data(), &count, 0), 10);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(library.StopConversion(), 0);
}

TEST(TonemillLibrary, LoadsTheBuiltLibrary) {
    TonemillLibrary library({TONEMILL_LIBRARY_PATH});
    ExpectWorking(library);
    EXPECT_EQ(library.LoadedPath(), TONEMILL_LIBRARY_PATH);
}

TEST(TonemillLibrary, LooksBesideTheProgramFirst) {
    const std::vector<std::string> candidates = TonemillLibrary::DefaultCandidates();
    ASSERT_EQ(candidates.size(), 2u);
    // On Linux this link names the running executable, so the expected folder does not depend on
    // the current directory.
    const auto exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(candidates[0], (exeFolder / "libtonemill.so").string());
    EXPECT_EQ(candidates[1], "libtonemill.so");
    // The tests run from the program folder, where the build puts the library.
    ExpectWorking(Tonemill());
    EXPECT_EQ(Tonemill().LoadedPath(), candidates[0]);
}

TEST(TonemillLibrary, MissingLibraryMeansNoAdLibAndIsLoggedOnce) {
    const test::TempDir dir;
    test::WriteFile(dir / "libtonemill.so", "not a shared library");
    const std::string log = dir / "Debug.log";
    // Set before the library object exists, so that messages from any stage of loading land in
    // this file.
    SetDebugLogPath(log);
    // Missing, damaged, and a real library without the conversion functions.
    TonemillLibrary library({dir / "missing/libtonemill.so", dir / "libtonemill.so", "libm.so.6"});
    const std::vector<std::uint8_t> sound = ThreeNoteSound();
    // The 0xA5 filling shows below that a failed conversion leaves the caller's buffer untouched.
    std::vector<std::uint8_t> pcm(3 * 640, 0xA5);
    EXPECT_EQ(library.CalcSoundWAVSize(sound.data()), 0);
    EXPECT_EQ(library.ConvertSoundToWAV(sound.data(), pcm.data()), -1);
    EXPECT_EQ(pcm, std::vector<std::uint8_t>(3 * 640, 0xA5));
    const std::vector<std::uint8_t> song = {10, 0, 0xA0, 0x44, 2, 0, 0, 0, 0, 0, 0, 0};
    // Without a library each call still returns a plain failure value: 1 here, -1 for a sound
    // conversion, and 0 for sizes and for the buffer call, which also sets the count to 0.
    EXPECT_EQ(library.StartConversion(song.data()), 1);
    std::int32_t count = 128;
    EXPECT_EQ(library.GetNextIMFBuffer(pcm.data(), &count, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(library.CalcWAVSize(), 0);
    EXPECT_EQ(library.StopConversion(), 0);
    EXPECT_FALSE(library.Available());
    EXPECT_TRUE(library.LoadedPath().empty());
    // The log path outlives the test, so it is cleared before later tests can write to this file.
    SetDebugLogPath("");

    const std::string text = test::ReadFile(log);
    const std::string line = "TonemillLibrary: libtonemill.so could not be loaded, AdLib sounds "
                             "and music are unavailable";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // Searching again from one character further on finds a second copy of the line, which any of
    // the repeated calls above could have caused.
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "logged once";
    EXPECT_NE(text.find("libm.so.6 lacks the conversion functions"), std::string::npos) << text;
}

// An IMF song chunk: the length word counting the bytes behind it, then
// commands of one register write and the given delay each.
std::vector<std::uint8_t> Song(std::size_t commands, std::uint16_t delay) {
    // Each command takes four bytes: register, value (left at 0), then the delay with its low byte
    // first. The length must fit 16 bits, so 16383 commands, 65532 bytes, are the most this can
    // describe.
    std::vector<std::uint8_t> song(2 + 4 * commands, 0);
    song[0] = static_cast<std::uint8_t>((song.size() - 2) & 0xFF);
    song[1] = static_cast<std::uint8_t>((song.size() - 2) >> 8);
    for (std::size_t c = 0; c < commands; ++c) {
        song[2 + 4 * c] = 0xA0;
        song[4 + 4 * c] = static_cast<std::uint8_t>(delay & 0xFF);
        song[5 + 4 * c] = static_cast<std::uint8_t>(delay >> 8);
    }
    return song;
}

// Good chunks come first, with sizes worked out by hand: Song(3, 2) plays two commands of 2 ticks,
// 2 * 2 * 128 = 512 bytes. At 88,200 bytes a second, 689 ticks are 88,192 bytes, just under the
// one second allowed for a command.
TEST(TonemillLibrary, ChunksAreBoundedBeforeTheLibrarySeesThem) {
    TonemillLibrary library({TONEMILL_LIBRARY_PATH});
    std::vector<std::uint8_t> samples;
    std::string error;
    ASSERT_TRUE(library.ConvertSoundChunk(ThreeNoteSound(), samples, error)) << error;
    EXPECT_EQ(samples.size(), 3u * 640);
    // The final command reaches past the length and is never played.
    ASSERT_TRUE(library.ConvertSongChunk(Song(3, 2), samples, error)) << error;
    EXPECT_EQ(samples.size(), 2u * 2 * 128);
    // Up to a second a command is a song.
    ASSERT_TRUE(library.ConvertSongChunk(Song(3, 689), samples, error)) << error;
    EXPECT_EQ(samples.size(), 2u * 689 * 128);

    std::vector<std::uint8_t> fiveNotes = ThreeNoteSound();
    fiveNotes[0] = 5;
    // All 9000 notes are present, so only the upper limit can refuse this chunk. At 640 bytes a
    // note, the limit of 8269 comes to about a minute of sound.
    std::vector<std::uint8_t> long_(23 + 9000, 0x80);
    long_[0] = 9000 & 0xFF;
    long_[1] = 9000 >> 8;
    // The filling of 0x80 also covers the header, and these two bytes belong to the note count,
    // which must read as 9000.
    long_[2] = long_[3] = 0;
    std::vector<std::uint8_t> pastChunk = Song(3, 2);
    // The length now claims 100 bytes where only 12 follow the word.
    pastChunk[0] = 100;
    struct Case {
        bool song;
        std::vector<std::uint8_t> chunk;
        std::string error;
    };
    // The expected texts also fix the order of the checks: 21 delays of 65535 ticks break both the
    // limit on a pass and the one on a command, and the pass is reported. Two such delays last 190
    // seconds, so only the command limit applies.
    const Case cases[] = {
        {false, std::vector<std::uint8_t>(10), "the chunk of 10 bytes is shorter than a sound effect's 23-byte header"},
        {false, fiveNotes, "the sound effect's 5 notes run past the chunk, which holds 3"},
        {false, long_, "the sound effect's 9000 notes are more than 8269"},
        {true, {7}, "the chunk of 1 bytes has no song length"},
        {true, pastChunk, "the song's length 100 runs past the chunk of 14 bytes"},
        // 21 delays of 65535 ticks played: 176 MB, more than half an hour.
        {true, Song(22, 0xFFFF), "one pass of the song lasts more than 1800 seconds"},
        // Two commands of 65535 ticks: noise rather than a song.
        {true, Song(3, 0xFFFF), "the song's 2 commands last 190 seconds, more than a second each"},
        // 16,382 of them would overflow 32 bits.
        {true, Song(16383, 0xFFFF), "one pass of the song lasts more than 1800 seconds"},
    };
    for (const Case& c : cases) {
        // Old samples are put in first, so the check for an empty result proves that a refusal
        // clears them.
        samples.assign(4, 1);
        const bool ok = c.song ? library.ConvertSongChunk(c.chunk, samples, error)
                               : library.ConvertSoundChunk(c.chunk, samples, error);
        EXPECT_FALSE(ok) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(samples.empty()) << c.error;
    }
}

TEST(TonemillLibrary, ChunksNeedTheLibrary) {
    TonemillLibrary missing({"/nonexistent/libtonemill.so"});
    std::vector<std::uint8_t> samples;
    std::string error;
    // The chunk itself is well formed, which leaves the missing library as the only reason to
    // fail.
    EXPECT_FALSE(missing.ConvertSoundChunk(ThreeNoteSound(), samples, error));
    EXPECT_EQ(error, "AdLib synthesis is unavailable");
}

} // namespace
} // namespace velmora
