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
    std::vector<std::uint8_t> s(23 + 3, 0);
    s[0] = 3;
    const std::uint8_t instrument[10] = {0x01, 0x01, 0x10, 0x00, 0xF4, 0xF2, 0x44, 0x46, 0, 0};
    std::copy(instrument, instrument + 10, s.begin() + 6);
    s[22] = 4;
    s[23] = s[24] = s[25] = 0x80;
    return s;
}

void ExpectWorking(TonemillLibrary& library) {
    ASSERT_TRUE(library.Available());
    const std::vector<std::uint8_t> sound = ThreeNoteSound();
    ASSERT_EQ(library.CalcSoundWAVSize(sound.data()), 3 * 640);
    std::vector<std::uint8_t> pcm(3 * 640);
    ASSERT_EQ(library.ConvertSoundToWAV(sound.data(), pcm.data()), 0);
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::uint8_t b) { return b != 0; }));

    // Length 10 (bytes behind the word): one whole command with a delay of 2 ticks.
    const std::vector<std::uint8_t> song = {10, 0, 0xA0, 0x44, 2, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(library.StartConversion(song.data()), 0);
    EXPECT_EQ(library.CalcWAVSize(), 256);
    std::vector<std::uint8_t> area(1024);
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
    SetDebugLogPath(log);
    // Missing, damaged, and a real library without the conversion functions.
    TonemillLibrary library({dir / "missing/libtonemill.so", dir / "libtonemill.so", "libm.so.6"});
    const std::vector<std::uint8_t> sound = ThreeNoteSound();
    std::vector<std::uint8_t> pcm(3 * 640, 0xA5);
    EXPECT_EQ(library.CalcSoundWAVSize(sound.data()), 0);
    EXPECT_EQ(library.ConvertSoundToWAV(sound.data(), pcm.data()), -1);
    EXPECT_EQ(pcm, std::vector<std::uint8_t>(3 * 640, 0xA5));
    const std::vector<std::uint8_t> song = {10, 0, 0xA0, 0x44, 2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(library.StartConversion(song.data()), 1);
    std::int32_t count = 128;
    EXPECT_EQ(library.GetNextIMFBuffer(pcm.data(), &count, 1), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(library.CalcWAVSize(), 0);
    EXPECT_EQ(library.StopConversion(), 0);
    EXPECT_FALSE(library.Available());
    EXPECT_TRUE(library.LoadedPath().empty());
    SetDebugLogPath("");

    const std::string text = test::ReadFile(log);
    const std::string line = "TonemillLibrary: libtonemill.so could not be loaded, AdLib sounds "
                             "and music are unavailable";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "logged once";
    EXPECT_NE(text.find("libm.so.6 lacks the conversion functions"), std::string::npos) << text;
}

} // namespace
} // namespace velmora
