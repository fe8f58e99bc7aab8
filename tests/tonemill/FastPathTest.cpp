// The fast renderer against the plain one: the same samples and the same chip
// state, on the real songs and sound effects and on random register traffic.
#include "tests/support/TestSupport.h"
#include "tests/tonemill/ChipTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace velmora {
namespace {

using namespace tonemill;
using test::Bytes;
using test::NewChip;
using test::Path;
using test::Samples;

// Both chips were zero-filled when made, so their records compare byte for byte.
bool SameState(const FmChip& a, const FmChip& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::size_t FirstDifference(const Samples& a, const Samples& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? std::string::npos : n;
}

TEST(FastRenderer, RealSongsSampleForSample) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const auto songs = test::RealSongs(test::ReadAudioSet(folder));
    ASSERT_GE(songs.size(), 8u);
    const int ticks = 45 * 689; // 45 s, past the end of the short songs (looped)
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto fast = NewChip();
        const auto plain = NewChip();
        const Samples f = test::ReplayImf(*fast, songs[i], ticks, Path::Fast);
        const Samples p = test::ReplayImf(*plain, songs[i], ticks, Path::Plain);
        EXPECT_GT(test::Peak(p), 1000) << "song " << i << " is heard";
        EXPECT_EQ(FirstDifference(f, p), std::string::npos) << "song " << i;
        EXPECT_TRUE(SameState(*fast, *plain)) << "song " << i;
    }
}

TEST(FastRenderer, RealSoundEffectsSampleForSample) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    const test::AudioSet set = test::ReadAudioSet(folder);
    ASSERT_EQ(set.numSounds, 87);
    // One chip each, kept from sound to sound as in the game.
    const auto fast = NewChip();
    const auto plain = NewChip();
    int heard = 0;
    for (int n = set.numSounds; n < 2 * set.numSounds; ++n) {
        const Bytes& sound = set.chunks[static_cast<std::size_t>(n)];
        if (sound.size() < 23 || sound.size() < 23 + (test::U16(&sound[0]) | test::U16(&sound[2]) << 16))
            continue;
        const Samples f = test::ReplaySound(*fast, sound, Path::Fast);
        const Samples p = test::ReplaySound(*plain, sound, Path::Plain);
        heard += test::Peak(p) > 0 ? 1 : 0;
        EXPECT_EQ(FirstDifference(f, p), std::string::npos) << "sound chunk " << n;
        EXPECT_TRUE(SameState(*fast, *plain)) << "sound chunk " << n;
    }
    EXPECT_GE(heard, 80);
}

TEST(FastRenderer, DrumPatternSampleForSample) {
    const auto fast = NewChip();
    const auto plain = NewChip();
    const auto both = [&](int reg, int value) {
        WriteRegister(*fast, reg, value);
        WriteRegister(*plain, reg, value);
    };
    both(0x01, 0x20);
    // Channels 6..8: operator slots 0x10, 0x13 / 0x11, 0x14 / 0x12, 0x15.
    for (int slot : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) {
        both(0x20 + slot, 0x01 | (slot == 0x14 ? 0x80 : 0)); // tremolo on the snare
        both(0x40 + slot, slot == 0x10 ? 0x10 : 0x00);
        both(0x60 + slot, 0xF6);
        both(0x80 + slot, 0x57);
        both(0xE0 + slot, slot % 4);
    }
    both(0xC6, 0x0E); // bass drum modulator with feedback
    const int fnum[3] = {0x157, 0x1C9, 0x2AE};
    for (int c = 0; c < 3; ++c) {
        both(0xA6 + c, fnum[c] & 0xFF);
        both(0xB6 + c, 0x08 | (fnum[c] >> 8));
    }
    Samples f, p;
    for (int step = 0; step < 64; ++step) {
        // Every combination of the five drums, with tremolo and vibrato depth.
        both(0xBD, 0x20 | (step & 0x1F) | (step & 0x20 ? 0xC0 : 0));
        test::Render(*fast, f, 1500, Path::Fast);
        test::Render(*plain, p, 1500, Path::Plain);
    }
    EXPECT_GT(test::Peak(p), 4000) << "the drums are heard";
    EXPECT_EQ(FirstDifference(f, p), std::string::npos);
    EXPECT_TRUE(SameState(*fast, *plain));
}

TEST(FastRenderer, RandomRegisterTrafficIncludingRhythm) {
    std::mt19937 random(20261220);
    const auto fast = NewChip();
    const auto plain = NewChip();
    // Register groups with their weights: keys and frequencies most often.
    const int groups[] = {0x20, 0x40, 0x60, 0x80, 0xA0, 0xB0, 0xB0, 0xA0, 0xC0, 0xE0, 0xBD, 0x01};
    const int counts[] = {0, 1, 7, 63, 64, 65, 200, 1000};
    for (int round = 0; round < 3000; ++round) {
        const int writes = static_cast<int>(random() % 6);
        for (int w = 0; w < writes; ++w) {
            const int group = groups[random() % std::size(groups)];
            int reg = group;
            if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0)
                reg = group + static_cast<int>(random() % 0x16);
            else if (group == 0xA0 || group == 0xB0 || group == 0xC0)
                reg = group + static_cast<int>(random() % 9);
            int value = static_cast<int>(random() % 256);
            if (group == 0xBD && random() % 4 != 0)
                value &= ~0x20; // mostly melodic, sometimes rhythm
            if (group == 0x40 && random() % 2 == 0)
                value &= 0xC7; // loud enough to hear
            WriteRegister(*fast, reg, value);
            WriteRegister(*plain, reg, value);
        }
        const int count = counts[random() % std::size(counts)];
        const Samples f = test::Render(*fast, count, Path::Fast);
        const Samples p = test::Render(*plain, count, Path::Plain);
        ASSERT_EQ(FirstDifference(f, p), std::string::npos) << "round " << round;
        ASSERT_TRUE(SameState(*fast, *plain)) << "round " << round;
    }
}

} // namespace
} // namespace velmora
