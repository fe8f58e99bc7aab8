/*
 * Checks ConvertPCSound, which turns a PC-speaker chunk into 8-bit samples in place and reports
 * whether it could. PcChunk builds the input, and each test converts its own chunk and inspects
 * the same vector afterwards. The tests cover refused chunks, silence, the levels of a tone and
 * its phase across notes.
 */
#include "audio/PcSpeaker.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace velmora {
namespace {

// A PC-speaker chunk: note count, priority 0, the notes.
std::vector<std::uint8_t> PcChunk(const std::vector<std::uint8_t>& notes, std::uint32_t count) {
    // The count goes in low byte first and is independent of notes.size(), so a test can state a
    // false one: 0x80000000 becomes 0, 0, 0, 0x80.
    std::vector<std::uint8_t> chunk = {static_cast<std::uint8_t>(count),
                                       static_cast<std::uint8_t>(count >> 8),
                                       static_cast<std::uint8_t>(count >> 16),
                                       static_cast<std::uint8_t>(count >> 24),
                                       0,
                                       0};
    for (const std::uint8_t note : notes)
        chunk.push_back(note);
    return chunk;
}

TEST(PcSpeaker, RejectedChunksStayUnchanged) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> chunk;
    };
    const Case cases[] = {
        {"no notes", PcChunk({}, 0)},
        {"no notes but bytes after the header", PcChunk({40, 40}, 0)},
        {"a negative count", PcChunk({40}, 0x80000000u)},
        {"notes cut short", PcChunk({40, 40}, 3)},
        {"no whole header", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Conversion overwrites its argument, so a copy is converted and c.chunk remains as the
        // reference.
        std::vector<std::uint8_t> chunk = c.chunk;
        EXPECT_FALSE(ConvertPCSound(chunk)) << c.what;
        EXPECT_EQ(chunk, c.chunk) << c.what;
    }
}

TEST(PcSpeaker, SilentNotesGiveZeroSamples) {
    std::vector<std::uint8_t> chunk = PcChunk({0, 0, 0}, 3);
    ASSERT_TRUE(ConvertPCSound(chunk));
    ASSERT_EQ(chunk.size(), 3u * PcSamplesPerNote);
    EXPECT_TRUE(std::all_of(chunk.begin(), chunk.end(), [](std::uint8_t s) { return s == 0; }));
}

TEST(PcSpeaker, TonesAreTwoLevelSquareWavesStartingHigh) {
    for (const std::uint8_t note : {1, 37, 128, 200, 254, 255}) {
        // At 60 samples a note this gives 180, with the silent note at 60 to 119. Silence is 0,
        // distinct from a tone's low level of 127.
        std::vector<std::uint8_t> chunk = PcChunk({note, 0, note}, 3);
        ASSERT_TRUE(ConvertPCSound(chunk));
        ASSERT_EQ(chunk.size(), 180u);
        EXPECT_EQ(chunk[0], 255) << int{note}; // sin 0 = 0 gives the mid level 128
        for (std::size_t b = 0; b < chunk.size(); ++b) {
            if (b >= 60 && b < 120)
                EXPECT_EQ(chunk[b], 0) << "silent note, sample " << b;
            else
                EXPECT_TRUE(chunk[b] == 127 || chunk[b] == 255) << int{note} << " sample " << b;
        }
    }
}

TEST(PcSpeaker, PhaseRunsFromTheSoundsStart) {
    // The same tone after a silent note goes on where a tone from the start
    // would be, not from the start of its own wave.
    std::vector<std::uint8_t> late = PcChunk({0, 93}, 2);
    std::vector<std::uint8_t> early = PcChunk({93, 93}, 2);
    ASSERT_TRUE(ConvertPCSound(late));
    ASSERT_TRUE(ConvertPCSound(early));
    EXPECT_TRUE(std::equal(late.begin() + 60, late.end(), early.begin() + 60));
    std::vector<std::uint8_t> alone = PcChunk({93}, 1);
    ASSERT_TRUE(ConvertPCSound(alone));
    // This holds only because 60 samples are not a whole number of periods of note 93; a note that
    // fitted exactly would make both stretches equal.
    EXPECT_FALSE(std::equal(alone.begin(), alone.end(), late.begin() + 60));
}

} // namespace
} // namespace velmora
