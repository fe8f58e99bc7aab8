#include "core/modGlobal.h"
#include "platform/modKeyBoard.h"
#include "platform/modSoundDevice.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora {
namespace {

class SoundDeviceTest : public ::testing::Test {
protected:
    // The device's own playing is held so that only the test mixes.
    SoundDeviceTest() : device_(320, 200) { PauseSoundDevice(true); }
    test::ScopedDevice device_;
};

TEST_F(SoundDeviceTest, MusicBufferNotifiesEachHalfOnTheWindowThread) {
    ASSERT_TRUE(SoundDeviceStarted());
    std::vector<int> notified;
    SetMusicNotification([&notified](int offset) { notified.push_back(offset); });
    std::vector<std::uint8_t> half(MusicHalfBytes);
    for (std::size_t i = 0; i < half.size(); i += 2) {
        half[i] = 0x00;
        half[i + 1] = 0x10; // 4096
    }
    WriteMusicBuffer(0, half);
    WriteMusicBuffer(MusicHalfBytes, half);
    SetMusicBufferPosition(MusicHalfBytes - 4);
    PlayMusicBuffer();
    std::vector<std::int16_t> out(8);
    MixSound(out); // 4 frames: crosses 32768
    StopMusicBuffer();
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], 4096);
    EXPECT_TRUE(notified.empty()); // delivered by the event pump only
    ProcessWindowEvents();
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], MusicHalfBytes);
    SetMusicBufferPosition(MusicBufferBytes - 2);
    PlayMusicBuffer();
    MixSound(out);
    StopMusicBuffer();
    ProcessWindowEvents();
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[1], 0);
    SetMusicNotification({});
}

TEST_F(SoundDeviceTest, ChannelsMixWithVolumePanAndEnd) {
    const std::vector<std::uint8_t> samples(4, 255); // 8-bit unsigned: +127 * 256
    const int channel = CreateSoundBuffer({MixRate, 8}, samples);
    ASSERT_GT(channel, 0);
    SetSoundBufferPan(channel, 10000); // right only
    PlaySoundBuffer(channel, false);
    std::vector<std::int16_t> out(12);
    MixSound(out);
    EXPECT_EQ(out[0], 0);                 // left silenced by the pan
    EXPECT_EQ(out[1], 127 * 256);
    EXPECT_EQ(out[9], 0);                 // the fifth frame: the sound has ended
    EXPECT_FALSE(SoundBufferPlaying(channel));
    SetSoundBufferPan(channel, 0);
    SetSoundBufferVolume(channel, -2000); // -20 dB: a tenth
    PlaySoundBuffer(channel, true);
    MixSound(out);
    EXPECT_NEAR(out[0], 127 * 256 / 10, 2);
    EXPECT_NEAR(out[11], 127 * 256 / 10, 2); // looping
    EXPECT_TRUE(SoundBufferPlaying(channel));
    StopAllSoundBuffers();
    EXPECT_FALSE(SoundBufferPlaying(channel));
    ReleaseSoundBuffer(channel);
    EXPECT_FALSE(SoundBufferPlaying(channel));
}

TEST_F(SoundDeviceTest, OneSampleLoopsAtAnyRate) {
    // Resampled to the mix rate, a one-sample buffer meant to play at the
    // mix rate or faster stays one frame long, and looping never reads past it.
    for (const int rate : {44100, 48000, 88200, 192000}) {
        const int channel = CreateSoundBuffer({rate, 8}, std::vector<std::uint8_t>(1, 192));
        ASSERT_GT(channel, 0) << rate;
        PlaySoundBuffer(channel, true);
        std::vector<std::int16_t> out(64);
        MixSound(out);
        SetSoundBufferFrequency(channel, rate * 2);
        std::vector<std::int16_t> faster(64);
        MixSound(faster);
        // The resampler may soften a lone sample, but the loop repeats it
        // steadily in both channels.
        if (rate == MixRate) {
            EXPECT_EQ(out[0], 64 * 256);
        }
        EXPECT_GT(out[0], 0) << rate;
        EXPECT_GT(faster[0], 0) << rate * 2;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i], out[0]) << rate << " frame " << i / 2;
            EXPECT_EQ(faster[i], faster[0]) << rate * 2 << " frame " << i / 2;
        }
        EXPECT_TRUE(SoundBufferPlaying(channel));
        ReleaseSoundBuffer(channel);
    }
}

TEST_F(SoundDeviceTest, LowRateSoundsAreResampledToTheirLength) {
    // A second at 7042 Hz plays for a second at the mix rate.
    const std::vector<std::uint8_t> samples(7042, 200);
    const int channel = CreateSoundBuffer({7042, 8}, samples);
    ASSERT_GT(channel, 0);
    PlaySoundBuffer(channel, false);
    std::vector<std::int16_t> out(2 * (44100 - 441));
    MixSound(out);
    EXPECT_TRUE(SoundBufferPlaying(channel)) << "ended early";
    EXPECT_NEAR(out[2 * 22050], 72 * 256, 256);
    std::vector<std::int16_t> rest(2 * 882);
    MixSound(rest);
    EXPECT_FALSE(SoundBufferPlaying(channel)) << "ran on";
    ReleaseSoundBuffer(channel);
}

TEST(SoundDevice, NoDeviceNoChannels) {
    EXPECT_FALSE(SoundDeviceStarted());
    EXPECT_EQ(CreateSoundBuffer({7042, 8}, std::vector<std::uint8_t>(10, 128)), 0);
}

// A machine without a working sound device plays silent: the devices start,
// the sound calls do nothing, the log says why, and standard error gets one
// line that names no Windows component.
TEST(SoundDevice, WithoutAWorkingDeviceTheGameRunsSilent) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("SDL_AUDIODRIVER", "velmora-no-such-driver", 1);
    const test::TempDir dir;
    SetDebugLogPath(dir / "Debug.log");
    testing::internal::CaptureStderr();
    {
        test::ScopedDevice device(320, 200);
        EXPECT_TRUE(DeviceStarted());
        EXPECT_FALSE(SoundDeviceStarted());
        const int channel = CreateSoundBuffer({7042, 8}, std::vector<std::uint8_t>(10, 128));
        EXPECT_EQ(channel, 0);
        PlaySoundBuffer(channel, false);
        EXPECT_FALSE(SoundBufferPlaying(channel));
        PlayMusicBuffer();
        ProcessWindowEvents();
    }
    const std::string error = testing::internal::GetCapturedStderr();
    SetDebugLogPath("");
    if (saved != nullptr)
        ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("without sound"), std::string::npos) << error;
    EXPECT_EQ(error.find("DirectSound"), std::string::npos) << error;
    const std::string log = test::ReadFile(dir / "Debug.log");
    EXPECT_NE(log.find("without sound"), std::string::npos) << log;
}

} // namespace
} // namespace velmora
