/*
 * Opens the page file, builds one table of chunk offsets and lengths, and hands out walls, sprites
 * and sounds by chunk or sound number. LoadSwapFile fills the shared state in a fixed order:
 * header and directory, then the page file's sound table, then AUDIOMUS, whose chunks and sounds
 * are appended to the same tables. The loaders read that state, so a load must have succeeded
 * before they are called. Their bytes come through LoadVSWAPChunk, which turns an empty chunk into
 * a single byte that they test for. Errors inside are thrown as exceptions and become a quit
 * message at the public functions.
 */
#include "data/modVSwap.h"

#include "core/modGlobal.h"
#include "data/modDataPath.h"

namespace velmora {

namespace {

PageFileState state;

// Stored as a chunk length of 0, so LoadVSWAPChunk gives one byte and LoadSound reports no
// samples.
constexpr std::uint16_t kEmptySoundLength = 0xFFFF;
// Bytes at the very end of AUDIOMUS that hold its chunk offsets and, straight after them, the
// lengths.
constexpr int kExtraDirectorySize = 4096;

// The file a message blames when the error names none of its own.
std::string PageFileName() { return FileNameFromPath(DataPath().PageFilePath, true); }

// Runs a loader's body and turns its exceptions into a quit message with the loader's name in
// front. Loaders nest, as LoadWall calls LoadVSWAPChunk, so QuitRequest has its own handler first:
// it passes through unchanged instead of being reported as a data error.
template <typename Body> auto Guarded(const char* prefix, Body body) {
    try {
        return body();
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage(std::string(prefix) + DescribeDataError(error, PageFileName()));
    }
}

// Must run before a chunk number is cast to std::size_t, where a negative one would become a huge
// index. With nothing loaded PageCount is 0, so every number is refused.
void CheckChunk(int chunk) {
    if (chunk < 0 || chunk >= state.PageCount)
        throw DataError("Chunk " + std::to_string(chunk) + " is not in the page file");
}

std::vector<std::uint8_t> ReadChunkBytes(int chunk) {
    CheckChunk(chunk);
    const auto index = static_cast<std::size_t>(chunk);
    // Offsets count from the start of the chunk's own file, so the right file has to be picked
    // here; chunks from FirstExtraPage on belong to AUDIOMUS.
    const bool extra = state.ExtraSoundFile && chunk >= state.FirstExtraPage;
    const DataFile* file = extra ? state.ExtraSoundFile.get() : state.PageFile.get();
    if (file == nullptr)
        throw DataError("The page file is not open");
    return file->Read(state.ChunkOffsets[index], state.ChunkLengths[index]);
}

// Step 2: the page file's own sound information chunk.
void ReadPageFileSounds() {
    state.SoundInfoTable.clear();
    state.DigitisedSoundCount = 0;
    if (state.FirstSoundPage >= state.PageCount) {
        // A placeholder: asking for sound 0 then yields no samples instead of an error, and
        // ReadExtraSoundFile drops it before adding its own sounds.
        state.SoundInfoTable.push_back({-1, 0});
        return;
    }
    // The last chunk holds the table, as 4-byte entries of start page and length.
    const std::vector<std::uint8_t> info = ReadChunkBytes(state.PageCount - 1);
    ByteReader reader(info);
    std::vector<SoundInfo> entries;
    int counted = 0;
    for (std::size_t e = 0; e < info.size() / 4; ++e) {
        SoundInfo entry;
        entry.StartPage = reader.S16();
        entry.Length = reader.U16();
        entries.push_back(entry);
        if (entry.StartPage < 0)
            continue;
        ++counted;
        // Start pages count from FirstSoundPage: with that at 500, start page 3 is chunk 503.
        const int chunk = entry.StartPage + state.FirstSoundPage;
        CheckChunk(chunk);
        // The sound's full length replaces the directory length of its first chunk, so a single
        // read of that chunk returns the whole sound, even where it runs on past the chunk. A
        // chunk whose offset is below 1 keeps its directory length.
        if (state.ChunkOffsets[static_cast<std::size_t>(chunk)] >= 1)
            state.ChunkLengths[static_cast<std::size_t>(chunk)] =
                entry.Length == kEmptySoundLength ? 0 : entry.Length;
    }
    entries.resize(static_cast<std::size_t>(counted));
    state.SoundInfoTable = entries;
    state.DigitisedSoundCount = counted;
}

// Step 3: AUDIOMUS, whose chunks and sounds follow the page file's.
void ReadExtraSoundFile() {
    const DataPathState& paths = DataPath();
    const std::string path =
        FindFileNoCase(paths.GameDataFolder, "AUDIOMUS." + paths.DataFileExtension);
    // The file is optional; without it the tables stay as the page file left them.
    if (path.empty())
        return;
    state.ExtraSoundFile = std::make_unique<DataFile>(path);
    const DataFile& file = *state.ExtraSoundFile;
    const std::int64_t fileLength = file.Size();
    if (fileLength < kExtraDirectorySize)
        throw DataError("AUDIOMUS is shorter than its directory");
    const std::vector<std::uint8_t> directory =
        file.Read(fileLength - kExtraDirectorySize, kExtraDirectorySize);
    ByteReader reader(directory);
    std::vector<std::int64_t> offsets;
    // The number of chunks is not stored. Offsets are read until a value reaches the file's
    // length, which no offset can; those four bytes are really the first two lengths, so the
    // reader steps back over them. Two lengths of 4096 read together give 0x10001000, far beyond a
    // file of 100000 bytes.
    for (;;) {
        const std::size_t at = reader.Position();
        const std::uint32_t value = reader.U32();
        if (value >= fileLength) {
            reader.Seek(at);
            break;
        }
        offsets.push_back(value);
    }
    if (offsets.empty())
        throw DataError("AUDIOMUS holds no chunks");
    state.FirstExtraPage = state.PageCount;
    for (const std::int64_t offset : offsets) {
        state.ChunkOffsets.push_back(offset);
        state.ChunkLengths.push_back(reader.U16());
    }
    // Has to grow before the table is read, since CheckChunk tests against it. With 600 page file
    // chunks and 40 here, the new ones are 600 to 639, and 639 holds the sound table.
    state.PageCount += static_cast<int>(offsets.size());

    const std::vector<std::uint8_t> info = ReadChunkBytes(state.PageCount - 1);
    // Nonzero selects 4-byte entries with a 16-bit length; zero selects 8-byte ones, where two
    // bytes are skipped before a 32-bit length.
    const bool shortForm = WordAt(info, 2) != 0;
    std::vector<SoundInfo> added;
    ByteReader entries(info);
    const std::size_t positions = info.size() / (shortForm ? 4 : 8);
    for (std::size_t e = 0; e < positions; ++e) {
        SoundInfo entry;
        entry.StartPage = entries.S16();
        if (shortForm) {
            entry.Length = entries.U16();
        } else {
            entries.Skip(2);
            entry.Length = entries.U32();
        }
        // True until an entry has been accepted. The directory sits at the end of the file, so the
        // first sound may start at offset 0 and is exempt from the tests that reject later
        // entries.
        const bool first = added.empty();
        if (entry.StartPage < 0)
            continue;
        const int chunk = entry.StartPage + state.FirstExtraPage;
        if (shortForm) {
            CheckChunk(chunk);
            if (state.ChunkOffsets[static_cast<std::size_t>(chunk)] <= 0 && !first)
                continue;
            state.ChunkLengths[static_cast<std::size_t>(chunk)] =
                entry.Length == kEmptySoundLength ? 0 : entry.Length;
        } else {
            // The chunk is sized for 4-byte entries: what follows the real
            // 8-byte ones is not entries.
            if (entry.StartPage < 1 && !first)
                break;
            CheckChunk(chunk);
            state.ChunkLengths[static_cast<std::size_t>(chunk)] = entry.Length;
        }
        // Rebased to FirstSoundPage so that LoadSound treats both files alike. With FirstSoundPage
        // 500 and FirstExtraPage 600, start page 3 is chunk 603 and is stored as 103.
        entry.StartPage = chunk - state.FirstSoundPage;
        added.push_back(entry);
    }
    // Clears the placeholder, or a lone entry, so that AUDIOMUS sounds are then numbered from 0.
    // This must come before FirstExtraSound is taken from the count.
    if (state.SoundInfoTable.size() <= 1) {
        state.SoundInfoTable.clear();
        state.DigitisedSoundCount = 0;
    }
    state.FirstExtraSound = state.DigitisedSoundCount;
    state.SoundInfoTable.insert(state.SoundInfoTable.end(), added.begin(), added.end());
    state.DigitisedSoundCount += static_cast<int>(added.size());
}

} // namespace

// A live view of the shared state: a later load or release shows through the same reference.
const PageFileState& PageFile() { return state; }

// A data set with no page file is not an error: the result is false and nothing is loaded.
bool InitializeVSWAP() {
    return Guarded("InitializeVSWAP: ", [] {
        if (DataPath().PageFilePath.empty())
            return false;
        return LoadSwapFile();
    });
}

// Starts from an empty state. The two try blocks differ in their message and in the file they
// blame; both empty the state again before quitting, so no half-read tables stay behind.
bool LoadSwapFile() {
    ReleasePageFile();
    try {
        state.PageFile = std::make_unique<DataFile>(DataPath().PageFilePath);
        const std::vector<std::uint8_t> head = state.PageFile->Read(0, 6);
        ByteReader reader(head);
        state.PageCount = reader.U16();
        state.FirstSpritePage = reader.U16();
        state.FirstSoundPage = reader.U16();
        // Six bytes per chunk: first all the 32-bit offsets, then all the 16-bit lengths. 600
        // chunks take 3600 bytes.
        const std::vector<std::uint8_t> directory =
            state.PageFile->Read(6, static_cast<std::int64_t>(state.PageCount) * 6);
        ByteReader entries(directory);
        state.ChunkOffsets.resize(static_cast<std::size_t>(state.PageCount));
        state.ChunkLengths.resize(static_cast<std::size_t>(state.PageCount));
        for (auto& offset : state.ChunkOffsets)
            offset = entries.S32();
        for (auto& length : state.ChunkLengths)
            length = entries.U16();
        // Clamped in case the header's page numbers lie beyond the page count. With 600 pages,
        // sprites from 100 and sounds from 500, this gives 100 walls and 400 sprites.
        state.WallPageCount = std::min(state.FirstSpritePage, state.PageCount);
        state.SpritePageCount =
            std::max(0, std::min(state.FirstSoundPage, state.PageCount) - state.FirstSpritePage);
        state.FirstExtraPage = state.PageCount;
    } catch (const std::exception& error) {
        const std::string text = "LoadSwapFile: " + DescribeDataError(error, PageFileName());
        ReleasePageFile();
        QuitWithMessage(text);
    }
    // The file being read when the sounds fail: the page file, then AUDIOMUS.
    std::string reading = PageFileName();
    try {
        ReadPageFileSounds();
        // Set before AUDIOMUS is tried, because ReadExtraSoundFile returns early when there is
        // none; the value then equals the sound count and no sound number counts as extra.
        state.FirstExtraSound = state.DigitisedSoundCount;
        reading = "AUDIOMUS." + DataPath().DataFileExtension;
        ReadExtraSoundFile();
    } catch (const std::exception& error) {
        const std::string text = "Unable to load digital sounds: " + DescribeDataError(error, reading);
        ReleasePageFile();
        QuitWithMessage(text);
    }
    // 16384 is 128 x 128, one byte per pixel. The count is tested first because chunk 0 need not
    // exist.
    state.WallSize = state.PageCount > 0 && state.ChunkLengths[0] == 16384 ? 128 : 64;
    state.SpriteSize = state.WallSize;
    return true;
}

std::vector<std::uint8_t> LoadVSWAPChunk(int chunk) {
    return Guarded("LoadVSWAPChunk: ", [chunk] {
        CheckChunk(chunk);
        if (state.ChunkLengths[static_cast<std::size_t>(chunk)] == 0)
            return std::vector<std::uint8_t>(1, 0);
        return ReadChunkBytes(chunk);
    });
}

bool LoadWall(int chunk, IndexedPicture& picture) {
    return Guarded("LoadWall: ", [&] {
        const std::vector<std::uint8_t> bytes = LoadVSWAPChunk(chunk);
        if (bytes.size() <= 1)
            return false;
        const auto size = static_cast<std::size_t>(state.WallSize);
        if (bytes.size() < size * size)
            throw DataError("Wall chunk " + std::to_string(chunk) + " is too short");
        picture.Width = state.WallSize;
        picture.Height = state.WallSize;
        picture.Pixels.resize(size * size);
        // The chunk stores columns one after another, the picture rows. At size 64, byte 67 is
        // column 1, row 3, and goes to pixel 3 * 64 + 1 = 193.
        for (std::size_t column = 0; column < size; ++column)
            for (std::size_t row = 0; row < size; ++row)
                picture.Pixels[row * size + column] = bytes[column * size + row];
        return true;
    });
}

bool LoadSprite(int chunk, IndexedPicture& picture) {
    return Guarded("LoadSprite: ", [&] {
        const int size = state.SpriteSize;
        picture.Width = size;
        picture.Height = size;
        // Filled before the chunk is loaded: the posts below write just the opaque pixels, and an
        // empty chunk leaves a fully transparent picture along with the false result.
        picture.Pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                              kTransparentIndex);
        const std::vector<std::uint8_t> bytes = LoadVSWAPChunk(chunk);
        if (bytes.size() <= 1)
            return false;
        ByteReader head(bytes);
        const int left = head.U16();
        const int right = head.U16();
        // A right column before the left one passes, since the loop below then draws nothing.
        if (right >= size && right >= left)
            throw DataError("Sprite column " + std::to_string(right) + " is out of range");
        for (int column = left; column <= right; ++column) {
            // After the two column numbers comes one word per column, the position in the chunk
            // where that column's posts begin.
            ByteReader posts(bytes, head.U16());
            for (;;) {
                // A post is three words: end, pixel offset, start. An end of 0 closes the column.
                // Start and end are twice the row number, so 20 and 40 cover rows 10 to 19, and a
                // pixel offset of 800 takes their pixels from bytes 810 to 819.
                const std::uint16_t endWord = posts.U16();
                if (endWord == 0)
                    break;
                const std::int16_t pixelOffset = posts.S16();
                const std::uint16_t startWord = posts.U16();
                const long long start = RoundEven(startWord / 2.0);
                const long long end = RoundEven(endWord / 2.0);
                // Checking the end is enough to stay inside the picture: the start is unsigned, so
                // no row is negative. The source position needs its own check because the pixel
                // offset is signed.
                if (end > size)
                    throw DataError("Sprite row " + std::to_string(end - 1) + " is out of range");
                for (long long row = start; row < end; ++row) {
                    const long long source = row + pixelOffset;
                    if (source < 0 || source >= static_cast<long long>(bytes.size()))
                        throw DataError("Sprite pixel outside its chunk");
                    picture.Pixels[static_cast<std::size_t>(row * size + column)] =
                        bytes[static_cast<std::size_t>(source)];
                }
            }
        }
        return true;
    });
}

bool LoadSound(int sound, std::vector<std::uint8_t>& samples) {
    return Guarded("LoadSound: ", [&] {
        // Cleared first, so a false result leaves no samples of an earlier sound.
        samples.clear();
        if (sound < 0 || sound >= static_cast<int>(state.SoundInfoTable.size()))
            throw DataError("Digitised sound " + std::to_string(sound) + " does not exist");
        const SoundInfo& entry = state.SoundInfoTable[static_cast<std::size_t>(sound)];
        if (entry.StartPage < 0)
            return false;
        // One chunk read is enough, as loading put the whole sound's length on its first chunk.
        std::vector<std::uint8_t> bytes = LoadVSWAPChunk(entry.StartPage + state.FirstSoundPage);
        if (bytes.size() <= 1)
            return false;
        samples = std::move(bytes);
        return true;
    });
}

void ReleasePageFile() {
    // Assigning a fresh state destroys both file objects, empties the tables and puts the sizes
    // back to 64.
    state = PageFileState{};
}

} // namespace velmora
