// The conversion library's exports behind the checks that bound every length
// against its chunk (TonemillLibrary::ConvertSongChunk, ConvertSoundChunk):
// an IMF song chunk and an AdLib sound-effect chunk as a damaged audio file
// hands them over. Flags: bit 0 also streams a song whose length word stays
// inside its chunk looped for a few refills, as music playback does.
#include "audio/TonemillLibrary.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tonemill/tonemill.h"

#include <cstdlib>

using namespace velmora;

namespace {

// Short limits keep one input quick; the checks are the same at any limit.
constexpr int kSongSeconds = 2;
constexpr std::int64_t kSoundNotes = 700;
constexpr std::int32_t kRefill = 4096;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A broken promise of the checked conversions is a fault like a crash.
void Expect(bool holds) {
    if (!holds)
        std::abort();
}

void StreamLooped(TonemillLibrary& library, const std::vector<std::uint8_t>& song) {
    if (song.size() < 2 || static_cast<std::size_t>(song[0] | song[1] << 8) > song.size())
        return;
    Expect(library.StartConversion(song.data()) == 0);
    std::vector<std::uint8_t> area(kRefill);
    for (int refill = 0; refill < 4; ++refill) {
        std::int32_t count = kRefill;
        library.GetNextIMFBuffer(area.data(), &count, 1);
        Expect(count >= 0 && count <= kRefill && count % 128 == 0);
    }
    library.StopConversion();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TonemillLibrary library(TonemillFunctions{&StartConversion, &StopConversion, &GetNextIMFBuffer,
                                                     &CalcWAVSize, &CalcSoundWAVSize, &ConvertSoundToWAV});
    const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 2);
    const std::vector<std::uint8_t> song = Bytes(input.parts[0]);
    const std::vector<std::uint8_t> sound = Bytes(input.parts[1]);
    std::vector<std::uint8_t> samples;
    std::string error;

    if (library.ConvertSongChunk(song, samples, error, kSongSeconds))
        Expect(samples.size() <= kSongSeconds * 88200u && samples.size() % 128 == 0);
    else
        Expect(!error.empty() && samples.empty());
    if (library.ConvertSoundChunk(sound, samples, error, kSoundNotes))
        Expect(samples.size() <= kSoundNotes * 640u && samples.size() % 640 == 0 &&
               samples.size() / 640 + 23 <= sound.size());
    else
        Expect(!error.empty() && samples.empty());
    if ((input.flags & 1) != 0)
        StreamLooped(library, song);
    return 0;
}
