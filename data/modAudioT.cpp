/*
 * Keeps the audio chunk table of the current data set in one module-wide state and reads single
 * chunks from the audio file on demand. InitializeAUDIOT clears that state, loads the optional
 * Huffman dictionary, then the header's offsets, and last opens the data file, whose size fills
 * the final offset slot that the header step allocated. LoadAUDIOTChunk depends on all three: the
 * offsets give position and length, and the dictionary flag decides whether the bytes are
 * expanded. The paths come from DataPath(), which must be filled first.
 */
#include "data/modAudioT.h"

#include "core/modGlobal.h"
#include "data/modDataPath.h"

namespace velmora {

namespace {

AudioChunkState state;

// The file a message blames when the error names none of its own.
std::string NameOf(const std::string& path) { return FileNameFromPath(path, true); }

} // namespace

const AudioChunkState& AudioChunks() { return state; }

// Six chunks at offsets 0, 100, 200, 200, 200, 500 have lengths 100, 100, 0, 0, 300, so the result
// is 4. The last chunk is not measured, because its end, offsets[chunkCount], is still 0 when
// LoadAUDIOTHeader calls this. Without a tiny run the result is 0.
int FindFirstMusicChunk(const std::vector<std::int32_t>& offsets, int chunkCount, bool ega) {
    // The sound groups are followed by a run of empty or tiny chunks, then the
    // music; the last such transition wins.
    int first = 0;
    bool tinyRun = false;
    for (int k = 0; k + 1 < chunkCount; ++k) {
        const std::int64_t length = static_cast<std::int64_t>(offsets[static_cast<std::size_t>(k) + 1]) -
                                    offsets[static_cast<std::size_t>(k)];
        // Two sparse neighbours (-1 and -1) count as tiny too, while a negative length ends a run
        // just as a long chunk does.
        if (length >= 0 && length <= 4) {
            tinyRun = true;
            continue;
        }
        if (!tinyRun)
            continue;
        first = k;
        // In EGA sets a k of 5 becomes 6, so that the chunks before the music divide evenly into
        // the three sound groups.
        if (k % 3 == 2 && ega)
            first = k + 1;
        if (k > 0 && offsets[static_cast<std::size_t>(k)] < offsets[static_cast<std::size_t>(k) - 1])
            first -= 1;
        tinyRun = false;
    }
    return first;
}

bool InitializeAUDIOT() {
    ReleaseAudioT();
    if (!modAudioT::LoadHuffman() || !LoadAUDIOTHeader())
        return false;
    try {
        state.AudioFile = std::make_unique<DataFile>(DataPath().AudioDataPath);
        // LoadAUDIOTChunk reads one byte more than a chunk's length, so the end is set one short:
        // with a file of 1000 bytes and a last chunk at 900, the slot holds 999, the length is 99
        // and the 100 bytes read end exactly at the end of the file.
        state.AudioOffsets[static_cast<std::size_t>(state.AudioChunkCount)] =
            static_cast<std::int32_t>(state.AudioFile->Size() - 1);
        return true;
    } catch (const std::exception& error) {
        QuitWithMessage("InitializeAUDIOT: " + DescribeDataError(error, NameOf(DataPath().AudioDataPath)));
    }
}

bool modAudioT::LoadHuffman() {
    // Cleared before the early return, so that a set without a dictionary has its chunks returned
    // as stored.
    state.HasDictionary = false;
    if (!DataPath().EgaDataSet || !DataPath().AudioDictionaryPresent)
        return true;
    if (!FileHasData(DataPath().AudioDictionaryPath))
        QuitWithMessage("LoadHuffman: Audio huffman dictionary file not found. (" +
                        NameOf(DataPath().AudioDictionaryPath) + ")");
    try {
        state.AudioDictionary = ParseHuffmanDictionary(ReadWholeFile(DataPath().AudioDictionaryPath));
        state.HasDictionary = true;
        return true;
    } catch (const std::exception& error) {
        QuitWithMessage("LoadHuffman: " + DescribeDataError(error, NameOf(DataPath().AudioDictionaryPath)));
    }
}

bool LoadAUDIOTHeader() {
    try {
        const std::vector<std::uint8_t> header = ReadWholeFile(DataPath().AudioHeaderPath);
        // The header's last offset is not a chunk: 40 bytes hold ten offsets and give nine chunks.
        // An empty header would give -1, hence the clamp to 0.
        const long long count = RoundEven(static_cast<double>(header.size()) / 4.0 - 1.0);
        state.AudioChunkCount = count > 0 ? static_cast<int>(count) : 0;
        state.AudioOffsets.assign(static_cast<std::size_t>(state.AudioChunkCount) + 1, 0);
        ByteReader reader(header, NameOf(DataPath().AudioHeaderPath));
        for (int k = 0; k < state.AudioChunkCount; ++k)
            state.AudioOffsets[static_cast<std::size_t>(k)] = reader.S32();
        // Kept apart from AudioOffsets, whose last slot InitializeAUDIOT fills from the real file
        // size; AudioHeaderDamage compares the two sources.
        if (reader.Remaining() >= 4)
            state.HeaderFinalOffset = reader.S32();
        state.FirstMusicChunk =
            FindFirstMusicChunk(state.AudioOffsets, state.AudioChunkCount, DataPath().EgaDataSet);
        state.MusicCount = state.AudioChunkCount - state.FirstMusicChunk;
        state.NumSounds = state.FirstMusicChunk / 3;
        return true;
    } catch (const std::exception& error) {
        const std::string text = "LoadAUDIOTHeader: " + DescribeDataError(error, NameOf(DataPath().AudioHeaderPath));
        // Drops a partly filled offset table before quitting.
        ReleaseAudioT();
        QuitWithMessage(text);
    }
}

// Returns true or quits with a message. Length need not equal Bytes.size(): a chunk stored without
// compression carries one extra byte that Length leaves out.
bool LoadAUDIOTChunk(int chunk, AudioChunk& result) {
    try {
        result = AudioChunk{};
        if (chunk < 0 || chunk >= state.AudioChunkCount)
            throw DataError("Chunk " + std::to_string(chunk) + " is not in the audio file");
        if (!state.AudioFile)
            throw DataError("The audio file is not open");
        const std::int32_t offset = state.AudioOffsets[static_cast<std::size_t>(chunk)];
        if (offset < 0)
            QuitWithMessage("LoadAUDIOTChunk: Tried to load sparse tile at chunk " +
                            std::to_string(chunk));
        // A chunk ends where the next one that is not sparse begins: with offsets 100, -1, -1, 180
        // the first is 80 bytes long. The final slot bounds the search.
        int next = chunk + 1;
        while (next <= state.AudioChunkCount && state.AudioOffsets[static_cast<std::size_t>(next)] == -1)
            ++next;
        if (next > state.AudioChunkCount)
            throw DataError("No chunk follows chunk " + std::to_string(chunk));
        const std::int64_t length =
            static_cast<std::int64_t>(state.AudioOffsets[static_cast<std::size_t>(next)]) - offset;
        if (length < 0)
            throw DataError("Chunk " + std::to_string(chunk) + " has a negative length");
        std::vector<std::uint8_t> bytes = state.AudioFile->Read(offset, length + 1);
        if (!state.HasDictionary) {
            result.Bytes = std::move(bytes);
            result.Length = static_cast<std::int32_t>(length);
            return true;
        }
        // Four bytes or fewer leave no data after the 32-bit expanded size, so the chunk is
        // reported as empty.
        if (length < 5) {
            result.Bytes = std::move(bytes);
            result.Length = 0;
            return true;
        }
        const std::int32_t expanded = static_cast<std::int32_t>(LongAt(bytes, 0));
        // A size outside this range is not taken as a size, and the chunk is returned as read, its
        // first four bytes included.
        if (expanded >= 1 && expanded <= 65535) {
            std::int64_t expectedLength = expanded;
            std::vector<std::uint8_t> output(static_cast<std::size_t>(expanded));
            HuffExpand(std::span<const std::uint8_t>(bytes).subspan(4), output, expectedLength,
                       state.AudioDictionary, false,
                       NameOf(DataPath().AudioDataPath) + " and its dictionary " +
                           NameOf(DataPath().AudioDictionaryPath));
            result.Bytes = std::move(output);
            result.Length = expanded;
        } else {
            // The size must be taken before the move empties the vector.
            result.Length = static_cast<std::int32_t>(bytes.size());
            result.Bytes = std::move(bytes);
        }
        return true;
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage("LoadAUDIOTChunk: " + DescribeDataError(error, NameOf(DataPath().AudioDataPath)));
    }
}

// Replacing the state also closes the audio file, and references from AudioChunks() then see the
// empty state.
void ReleaseAudioT() { state = AudioChunkState{}; }

std::string AudioHeaderDamage() {
    if (!state.AudioFile || state.HeaderFinalOffset == state.AudioFile->Size())
        return {};
    return NameOf(DataPath().AudioHeaderPath) + " is cut short or damaged: its last offset is " +
           (state.HeaderFinalOffset < 0 ? std::string("missing") : std::to_string(state.HeaderFinalOffset)) +
           ", not the length of " + NameOf(DataPath().AudioDataPath) + " (" +
           std::to_string(state.AudioFile->Size()) + ")";
}

} // namespace velmora
