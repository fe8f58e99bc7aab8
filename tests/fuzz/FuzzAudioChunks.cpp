// AUDIOHED, AUDIOT and AUDIODCT: the header, then every chunk. Flags: bit 0
// EGA set with a Huffman dictionary.
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 3);
    DataPathState paths;
    paths.AudioHeaderPath = fuzz::WriteScratchFile("AUDIOHED.FZ", input.parts[0]);
    paths.AudioDataPath = fuzz::WriteScratchFile("AUDIOT.FZ", input.parts[1]);
    if ((input.flags & 1) != 0) {
        paths.EgaDataSet = true;
        paths.AudioDictionaryPresent = true;
        paths.AudioDictionaryPath = fuzz::WriteScratchFile("AUDIODCT.FZ", input.parts[2]);
    }
    SetDataPath(paths);
    fuzz::RunReader([] {
        if (!InitializeAUDIOT())
            return;
        // Overlapping chunks can each span the whole file: a byte budget keeps
        // one input from reading it hundreds of times.
        AudioChunk chunk;
        std::size_t budget = 1 << 20;
        for (int k = 0; k < AudioChunks().AudioChunkCount && chunk.Bytes.size() < budget; ++k) {
            budget -= chunk.Bytes.size();
            fuzz::RunReader([&] { LoadAUDIOTChunk(k, chunk); });
        }
    });
    ReleaseAudioT();
    return 0;
}
