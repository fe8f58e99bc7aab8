#include "app/frmGame.h"
#include "app/modDataClasses.h"
#include "audio/TonemillLibrary.h"
#include "audio/modMusic.h"
#include "audio/modSound.h"
#include "core/FrameClock.h"
#include "data/modAudioT.h"
#include "data/modVSwap.h"
#include "platform/modSoundDevice.h"
#include "tests/audio/DiskAudio.h"
#include "tests/audio/GuardShot.h"
#include "tests/audio/QuietChips.h"
#include "tests/support/EngineHarness.h"
#include "world/modDoors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velmora {
namespace {

int Priority(int sound) {
    AudioChunk chunk;
    if (!LoadAUDIOTChunk(AudioChunks().NumSounds + sound, chunk) || chunk.Bytes.size() < 6)
        return -1;
    return chunk.Bytes[4] | chunk.Bytes[5] << 8;
}

// Three sounds of the real set: high, another of the same priority, and low.
struct PrioritySounds {
    int high = -1;
    int equal = -1;
    int low = -1;
};

PrioritySounds FindPrioritySounds() {
    const int count = AudioChunks().NumSounds;
    std::vector<int> priority(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        priority[static_cast<std::size_t>(n)] = Priority(n);
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            for (int c = 0; c < count; ++c)
                if (priority[a] == priority[b] && priority[c] >= 0 && priority[c] < priority[a])
                    return {a, b, c};
    return {};
}

class SoundEffects : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string folder = test::GameDataFolder("wolf3d-shareware-1.4");
        const std::string script = test::ScriptPath("WL1.zpk");
        if (folder.empty() || script.empty())
            GTEST_SKIP() << "the shareware set or its script is missing";
        test::HarnessOptions options;
        options.startLevel = false;
        harness_.emplace(folder, script, options);
        // Only the tests mix: a started sound plays until they say.
        PauseSoundDevice(true);
    }
    void TearDown() override {
        UserSoundSettings() = {};
        harness_.reset();
    }
    std::optional<test::EngineHarness> harness_;
};

TEST_F(SoundEffects, PriorityDecidesWhetherASoundCutsThePlayingOne) {
    const PrioritySounds s = FindPrioritySounds();
    ASSERT_GE(s.low, 0) << "the set has no sounds of these priorities";
    struct Mode {
        int soundMode;
        bool digital;
    };
    for (const Mode mode : {Mode{2, true}, Mode{2, false}, Mode{1, false}}) {
        UserSoundSettings().SoundMode = mode.soundMode;
        UserSoundSettings().DigitalSound = mode.digital;
        SCOPED_TRACE(testing::Message()
                     << "mode " << mode.soundMode << " digital " << mode.digital);
        StopAllSounds();
        ASSERT_EQ(SD_PlaySound(s.high), 0);
        EXPECT_EQ(SD_SoundPlaying(0), s.high);
        EXPECT_EQ(SD_PlaySound(s.low), -1); // lower: nothing starts
        EXPECT_EQ(SD_SoundPlaying(0), s.high);
        EXPECT_EQ(SD_PlaySound(s.equal), 0); // equal: replaces
        EXPECT_EQ(SD_SoundPlaying(0), s.equal);
        EXPECT_TRUE(IsSoundPlaying(s.equal));
        EXPECT_FALSE(IsSoundPlaying(s.high));
        // Played to its end, the channel is free for any priority.
        std::vector<std::int16_t> mix(2 * 44100);
        for (int second = 0; second < 10 && AnySoundPlaying(); ++second)
            MixSound(mix);
        EXPECT_FALSE(AnySoundPlaying());
        EXPECT_EQ(SD_PlaySound(s.low), 0);
        EXPECT_EQ(SD_SoundPlaying(0), s.low);
    }
}

TEST_F(SoundEffects, SoundsOffAndMissingOnesPlayNothing) {
    const PrioritySounds s = FindPrioritySounds();
    ASSERT_GE(s.low, 0);
    ASSERT_EQ(SD_PlaySound(s.low), 0);
    ASSERT_TRUE(AnySoundPlaying());
    UserSoundSettings().SoundMode = 0;
    UserSoundSettings().DigitalSound = false;
    EXPECT_EQ(SD_PlaySound(s.high), 0);
    EXPECT_FALSE(AnySoundPlaying()); // the lower one stopped, nothing started
    const int count = AudioChunks().NumSounds;
    for (const int invalid : {-1, count, count + 50})
        EXPECT_EQ(SD_PlaySound(invalid), -1) << invalid;
    // A song the file lacks stops the music and starts nothing; it does
    // not end the game.
    PlaySong(0);
    ASSERT_TRUE(MusicPlaying());
    const int songs = AudioChunks().MusicCount;
    for (const int missing : {songs, songs + 40}) {
        PlaySong(missing);
        EXPECT_FALSE(MusicPlaying()) << missing;
    }
}

TEST_F(SoundEffects, AdLibSoundIsTheLibrarysRendering) {
    ASSERT_TRUE(Tonemill().Available());
    UserSoundSettings().DigitalSound = false;
    const int sound = CurrentGame().SoundRoles[st_opendoor];
    AudioChunk chunk;
    ASSERT_TRUE(LoadAUDIOTChunk(AudioChunks().NumSounds + sound, chunk));
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(Tonemill().CalcSoundWAVSize(chunk.Bytes.data())));
    ASSERT_FALSE(bytes.empty());
    test::QuietEffectChip();
    ASSERT_EQ(Tonemill().ConvertSoundToWAV(chunk.Bytes.data(), bytes.data()), 0);
    test::QuietEffectChip();
    ASSERT_EQ(SD_PlaySound(sound), 0);
    const std::size_t samples = bytes.size() / 2;
    std::vector<std::int16_t> mix(2 * (samples + 100)); // the sound and a little more
    MixSound(mix);
    std::vector<std::int16_t> expected(samples), left(samples + 100), right(samples + 100);
    for (std::size_t i = 0; i < samples; ++i)
        expected[i] = static_cast<std::int16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = mix[i * 2];
        right[i] = mix[i * 2 + 1];
    }
    // The chip's state from earlier conversions shifts a note's onset here
    // and there, so only the loudness over the whole sound is compared.
    const test::EnvelopeLikeness like = test::CompareEnvelopes(left, 0, expected, samples, 0);
    EXPECT_GT(like.correlation, 0.95);
    EXPECT_EQ(left, right);           // unplaced: centred
    EXPECT_EQ(left[samples + 50], 0); // ended, not looping
    EXPECT_FALSE(AnySoundPlaying());
}

// The loudest sample of each channel.
void Peaks(const std::vector<std::int16_t>& stereo, int& left, int& right) {
    left = right = 0;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<int>(stereo[i])));
        right = std::max(right, std::abs(static_cast<int>(stereo[i + 1])));
    }
}

TEST_F(SoundEffects, PositionalSoundFollowsThePlayerEveryPass) {
    const int door = CurrentGame().SoundRoles[st_opendoor];
    // Facing north with the source two cells east: it lies to the right.
    SoundListener listener{10.5f, 10.5f, 90};
    ASSERT_EQ(PlaySoundAt(door, 12.5f, 10.5f, listener), 0);
    std::vector<std::int16_t> mix(2 * 4410);
    MixSound(mix);
    int left = 0;
    int right = 0;
    Peaks(mix, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 1000);
    // Turned round, the same source is on the left.
    listener.angle = 270;
    UpdateSoundPositions(listener);
    MixSound(mix);
    Peaks(mix, left, right);
    EXPECT_GT(left, 1000);
    EXPECT_EQ(right, 0);
    // An unplaced sound on the channel is not re-placed.
    ASSERT_EQ(SD_PlaySound(door), 0);
    UpdateSoundPositions({10.5f, 10.5f, 90});
    MixSound(mix);
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2)
        ASSERT_EQ(mix[i], mix[i + 1]) << "frame " << i / 2;
}

TEST_F(SoundEffects, DigitisedSoundThatCannotLoadIsSilent) {
    const PrioritySounds s = FindPrioritySounds();
    ASSERT_GE(s.low, 0);
    // The digimap names a digitised sound the page file does not have.
    std::vector<int> digiMap(static_cast<std::size_t>(PageFile().DigitisedSoundCount) + 1, -1);
    digiMap.back() = s.low;
    StartSoundEffects(&UserSoundSettings(), &digiMap);
    EXPECT_EQ(SD_PlaySound(s.low), 0);
    EXPECT_FALSE(AnySoundPlaying()); // no fall-back to the AdLib sound
    StartSoundEffects(&UserSoundSettings(), &CurrentGame().DigiMap);
}

TEST(SoundEffectsHeard, GuardsShotIsHeard) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::DiskAudio disk;
    test::GuardShots shots;
    {
        test::HarnessOptions options;
        options.skill = 3;
        test::EngineHarness h(folder, script, options);
        shots = test::LoadGuardShots();
        ASSERT_EQ(shots.error, "");
        const std::vector<int>& shotSounds = shots.sounds;
        // Through the first door and down the corridor to the room south of
        // the start, where two guards see the player and shoot.
        constexpr int kUp = 200, kRight = 205, kUse = 29;
        auto hold = [&h](int key, int passes) {
            h.Press(key);
            h.RunPasses(passes);
            h.Release(key);
        };
        h.RunPasses(8);
        hold(kUp, 72);
        h.Tap(kUse);
        h.RunPasses(80);
        hold(kUp, 50);
        hold(kRight, 42);
        hold(kUp, 65);
        auto shooting = [&] {
            return std::any_of(shotSounds.begin(), shotSounds.end(),
                               [](int sound) { return IsSoundPlaying(sound); });
        };
        ASSERT_TRUE(h.RunUntil(shooting, 600)) << "no guard shot";
        // The guards go on shooting: a little of the first shot is enough.
        test::DiskAudio::RunFor(400, [&h] { h.RunPasses(1); });
    }
    const test::DiskAudio::Output out = disk.Read();
    EXPECT_GT(test::ShotLikeness(out, shots), test::kShotHeard) << "the shot is not in the output";
    // And the level's song under it: music is centred, a placed shot is not.
    std::size_t centred = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        centred = out.left[i] != out.right[i] ? 0 : centred + (out.left[i] != 0 ? 1 : 0);
        longest = std::max(longest, centred);
    }
    EXPECT_GE(longest, 4410u) << "no tenth of a second of music alone";
}

TEST(SoundEffectsHeard, WithoutASoundDeviceTheLevelPlaysSilent) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("SDL_AUDIODRIVER", "velmora-no-such-driver", 1);
    {
        test::EngineHarness h(folder, script);
        EXPECT_FALSE(SoundDeviceStarted());
        EXPECT_FALSE(MusicPlaying()); // the map's song asked for, nothing started
        const int door = CurrentGame().SoundRoles[st_opendoor];
        EXPECT_EQ(SD_PlaySound(door), 0); // the channel is still taken
        EXPECT_FALSE(AnySoundPlaying());
        GameWorld().services->WaitSoundDone(); // returns at once
        EXPECT_EQ(h.RunPasses(20), 20);
    }
    if (saved != nullptr)
        ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundEffectsHeard, WaitSoundDoneWaitsOutTheSoundUncounted) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::HarnessOptions options;
    options.startLevel = false;
    test::EngineHarness h(folder, script, options);
    ASSERT_EQ(SD_PlaySound(CurrentGame().SoundRoles[st_opendoor]), 0);
    ASSERT_TRUE(AnySoundPlaying());
    const auto start = std::chrono::steady_clock::now();
    GameWorld().services->WaitSoundDone();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(AnySoundPlaying());
    EXPECT_GT(waited, std::chrono::milliseconds(100)) << "the sound was not waited for";
    // The wait is not frame time: the next pass measures from its end.
    EXPECT_EQ(FrameClock().CurrentReading, h.Clock().TickCount());
}

TEST(SoundEffectsHeard, DoorToThePlayersRightIsInTheRightChannel) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    VELMORA_REQUIRE_SCRIPT(script, "WL1.zpk");
    test::DiskAudio disk;
    std::vector<std::uint8_t> doorSamples;
    double distance = 0.0;
    {
        test::EngineHarness h(folder, script);
        World& world = h.World();
        const int doorSound = CurrentGame().SoundRoles[st_opendoor];
        const auto& digi = CurrentGame().DigiMap;
        const auto entry = std::find(digi.begin(), digi.end(), doorSound);
        ASSERT_NE(entry, digi.end()) << "the door sound is not digitised";
        ASSERT_TRUE(LoadSound(static_cast<int>(entry - digi.begin()), doorSamples));
        // The nearest door whose opening the player hears.
        std::vector<int> doors;
        for (int n = 1; n <= world.doors.Count(); ++n)
            doors.push_back(n);
        const Camera& camera = world.player.camera;
        auto distanceTo = [&camera](const Door& door) {
            return std::hypot(door.X + 0.5 - camera.PosX, door.Y + 0.5 - camera.PosY);
        };
        std::sort(doors.begin(), doors.end(), [&](int a, int b) {
            return distanceTo(world.doors.Doors[a]) < distanceTo(world.doors.Doors[b]);
        });
        bool heard = false;
        for (const int n : doors) {
            const Door& door = world.doors.Doors[static_cast<std::size_t>(n)];
            // Turn so that the door lies exactly to the right.
            const double bearing =
                std::atan2(camera.PosY - (door.Y + 0.5), door.X + 0.5 - camera.PosX) * 180.0 /
                3.14159265358979;
            world.player.camera.Angle = (static_cast<int>(std::lround(bearing)) + 90 + 720) % 360;
            OpenDoor(world, n);
            h.RunPasses(1);
            if (IsSoundPlaying(doorSound)) {
                heard = true;
                distance = distanceTo(door);
                break;
            }
        }
        ASSERT_TRUE(heard) << "no door of the first map was heard opening";
        EXPECT_TRUE(test::DiskAudio::RunUntil([&] { return !IsSoundPlaying(doorSound); },
                                              [&h] { h.RunPasses(1); }));
    }
    const test::DiskAudio::Output out = disk.Read();
    // Music is centred: what the right channel has beyond the left is the door.
    std::vector<double> door(out.left.size());
    for (std::size_t i = 0; i < door.size(); ++i)
        door[i] = static_cast<double>(out.right[i]) - out.left[i];
    const auto start = static_cast<std::size_t>(
        std::find_if(door.begin(), door.end(), [](double v) { return std::abs(v) > 2.0; }) -
        door.begin());
    const double f = distance >= 4.0 ? 0.5 : 1.0 - distance / 8.0;
    const std::vector<double> expected = test::Upsampled(doorSamples, std::sqrt(f));
    ASSERT_GT(door.size(), start + expected.size() + 40) << "the door was not heard to its end";
    // The best alignment within a few frames of the first difference.
    double best = -1.0;
    double energyRatio = 0.0;
    for (std::size_t lag = 0; lag < 40; ++lag) {
        const std::size_t at = start >= 20 ? start - 20 + lag : lag;
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            xy += door[at + k] * expected[k];
            xx += door[at + k] * door[at + k];
            yy += expected[k] * expected[k];
        }
        const double r = xy / std::sqrt(xx * yy);
        if (r > best) {
            best = r;
            energyRatio = std::sqrt(xx / yy);
        }
    }
    EXPECT_GT(best, 0.95) << "the right channel does not hold the door sound";
    EXPECT_NEAR(energyRatio, 1.0, 0.1) << "the door is not at the volume of its distance";
}

} // namespace
} // namespace velmora
