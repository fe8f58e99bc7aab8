#include "app/frmGame.h"
#include "audio/TonemillLibrary.h"
#include "audio/modMusic.h"
#include "data/modAudioT.h"
#include "platform/modKeyBoard.h"
#include "platform/modSoundDevice.h"
#include "tests/audio/DiskAudio.h"
#include "tests/audio/QuietChips.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/EngineHarness.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velmora {
namespace {

// One IMF command: register, value, delay in ticks of 64 samples.
void Command(std::vector<std::uint8_t>& song, int reg, int value, int delay) {
    song.insert(song.end(),
                {static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value),
                 static_cast<std::uint8_t>(delay), static_cast<std::uint8_t>(delay >> 8)});
}

// Two notes on one voice, 100 ticks in all (0.145 s): shorter than one
// 32768-byte refill, so every refill holds a restart of the song.
std::vector<std::uint8_t> ShortSong() {
    std::vector<std::uint8_t> song = {0, 0};
    const int instrument[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00},
                                 {0x60, 0xF4}, {0x63, 0xF2}, {0x80, 0x44}, {0x83, 0x46}};
    for (const auto& r : instrument)
        Command(song, r[0], r[1], 0);
    Command(song, 0xA0, 0x98, 0);
    Command(song, 0xB0, 0x31, 40);
    Command(song, 0xB0, 0x11, 30);
    Command(song, 0xA0, 0x50, 0);
    Command(song, 0xB0, 0x2D, 30);
    song[0] = static_cast<std::uint8_t>(song.size());
    song[1] = static_cast<std::uint8_t>(song.size() >> 8);
    return song;
}

// The library's own looped rendering of a song, from its start.
std::vector<std::int16_t> DirectRendering(const std::vector<std::uint8_t>& song,
                                          std::size_t samples) {
    test::QuietMusicChip();
    EXPECT_EQ(Tonemill().StartConversion(song.data()), 0);
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> area(MusicHalfBytes);
    while (bytes.size() < samples * 2) {
        std::int32_t count = MusicHalfBytes;
        Tonemill().GetNextIMFBuffer(area.data(), &count, 1);
        if (count <= 0)
            break;
        bytes.insert(bytes.end(), area.begin(), area.begin() + count);
    }
    Tonemill().StopConversion();
    std::vector<std::int16_t> out(std::min(samples, bytes.size() / 2));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    return out;
}

// The rendering from its first sound, for `samples` samples.
std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t>& rendering,
                                         std::size_t samples) {
    const std::size_t first = test::FirstLoud(rendering);
    EXPECT_GE(rendering.size(), first + samples);
    if (rendering.size() < first + samples)
        return {};
    return {rendering.begin() + static_cast<std::ptrdiff_t>(first),
            rendering.begin() + static_cast<std::ptrdiff_t>(first + samples)};
}

void ExpectCentred(const test::DiskAudio::Output& out) {
    EXPECT_EQ(out.left, out.right) << "music is not centred";
}

TEST(Music, ShortSongLoopsSeamlesslyAndStopsOnMinusOne) {
    ASSERT_TRUE(Tonemill().Available());
    const std::vector<std::uint8_t> song = ShortSong();
    test::DiskAudio disk;
    {
        test::QuietMusicChip();
        test::ScopedDevice device(320, 200);
        // As the game window does: the notification at 0 says half 0 is playing.
        int notifications = 0;
        SetMusicNotification([&notifications](int offset) {
            ++notifications;
            RefillMusicHalf(offset == 0 ? 1 : 0);
        });
        PlaySongBlock(song);
        ASSERT_TRUE(MusicPlaying());
        // Four notifications: three halves have played, more than 0.8 s.
        EXPECT_TRUE(
            test::DiskAudio::RunUntil([&] { return notifications >= 4; }, ProcessWindowEvents));
        PlaySong(-1);
        EXPECT_FALSE(MusicPlaying());
        test::DiskAudio::RunFor(300, ProcessWindowEvents);
        SetMusicNotification({});
    }
    const test::DiskAudio::Output out = disk.Read();
    // 0.8 s: five passes through the song and two refills after the first.
    const std::size_t samples = 35280;
    const std::vector<std::int16_t> expected =
        FromFirstSound(DirectRendering(song, 2 * samples), samples);
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(out.left.size(), test::FirstLoud(out.left) + samples) << "the output is too short";
    // A one-voice song from a quiet chip renders alike sample by sample.
    const test::Likeness like =
        test::BestMatch(out.left, test::FirstLoud(out.left), expected, samples);
    EXPECT_GT(like.correlation, 0.99);
    EXPECT_LT(like.worstWindow, 0.2) << "the song goes astray at sample " << like.worstAt;
    ExpectCentred(out);
    // Stopped: the last tenth of a second is silence.
    ASSERT_GT(out.left.size(), 4410u);
    EXPECT_TRUE(
        std::all_of(out.left.end() - 4410, out.left.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(Music, SongsFollowTheMusicSetting) {
    test::ScopedDevice device(320, 200);
    PauseSoundDevice(true);
    AudioSettings settings;
    settings.MusicEnabled = false;
    StartMusic(&settings);
    PlaySongBlock(ShortSong());
    EXPECT_FALSE(MusicPlaying()); // off: nothing starts
    settings.MusicEnabled = true;
    PlaySongBlock(ShortSong());
    EXPECT_TRUE(MusicPlaying());
    // The same song again starts over from the buffer's start.
    std::vector<std::int16_t> mix(2 * 1000);
    MixSound(mix);
    EXPECT_EQ(MusicBufferPosition(), 2000);
    PlaySongBlock(ShortSong());
    EXPECT_EQ(MusicBufferPosition(), 0);
    EXPECT_TRUE(MusicPlaying());
    settings.MusicEnabled = false;
    PlaySong(-1);
    EXPECT_TRUE(MusicPlaying()); // off: nothing stops either
    settings.MusicEnabled = true;
    PlaySong(-1);
    EXPECT_FALSE(MusicPlaying());
    StartMusic(nullptr);
}

TEST(Music, FirstMapsSongPlaysFromTheLevelsStart) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    ASSERT_TRUE(Tonemill().Available());
    test::DiskAudio disk;
    std::vector<std::uint8_t> song;
    {
        test::QuietMusicChip(); // the level's song starts on a silent chip
        test::EngineHarness h(folder, script);
        const int expected = CurrentGame().Episodes[0].Maps[0].Music;
        ASSERT_GE(expected, 0);
        EXPECT_EQ(CurrentSong(), expected);
        EXPECT_TRUE(MusicPlaying());
        AudioChunk chunk;
        ASSERT_TRUE(LoadAUDIOTChunk(AudioChunks().FirstMusicChunk + expected, chunk));
        song.assign(chunk.Bytes.begin(), chunk.Bytes.begin() + chunk.Length);
        int refills = 0;
        const auto refill = Hooks().RefillMusicHalf;
        Hooks().RefillMusicHalf = [&refills, refill](int half) {
            ++refills;
            refill(half);
        };
        // Four refills: three halves have played, more than a second.
        EXPECT_TRUE(
            test::DiskAudio::RunUntil([&] { return refills >= 4; }, [&h] { h.RunPasses(1); }));
        Hooks().RefillMusicHalf = refill;
    }
    const std::size_t samples = 44100; // a second: three refills and the wrap of the buffer
    const std::vector<std::int16_t> expected =
        FromFirstSound(DirectRendering(song, 2 * samples), samples);
    ASSERT_FALSE(expected.empty());
    const test::DiskAudio::Output out = disk.Read();
    ASSERT_GE(out.left.size(), test::FirstLoud(out.left) + samples) << "the output is too short";
    const test::EnvelopeLikeness like =
        test::CompareEnvelopes(out.left, test::FirstLoud(out.left), expected, samples);
    EXPECT_GT(like.correlation, 0.95);
    EXPECT_LT(like.worstFactor, 2.0) << "the song goes astray at sample " << like.worstAt;
    ExpectCentred(out);
}

} // namespace
} // namespace velmora
