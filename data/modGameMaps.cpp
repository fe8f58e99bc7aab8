/*
 * Reads the map headers at start and decodes one map's planes at a time into a single shared
 * state. InitializeGAMEMAPS runs LoadMapHeader first, because LoadMapData needs its plane count,
 * name length and offsets to read each map's record. LoadMap works from those records and the file
 * left open, sending plane bytes through CarmackExpand and RLEWExpand, or through RLEWExpand alone
 * for a MAPTEMP file. ReleaseGameMaps closes the file and empties the tables, so both load steps
 * must run again before another LoadMap.
 */
#include "data/modGameMaps.h"

#include "core/modGlobal.h"
#include "data/modDataPath.h"

namespace velmora {

namespace {

GameMapsState state;

// The file a message blames when the error names none of its own.
std::string MapFileName() { return FileNameFromPath(DataPath().MapDataPath, true); }
std::string MapHeaderName() { return FileNameFromPath(DataPath().MapHeaderPath, true); }

// Runs body and turns an error it throws into a closing message that starts with prefix. Nothing
// is returned after QuitWithMessage, so this relies on that call not coming back.
template <typename Body> bool Guarded(const char* prefix, const std::string& file, Body body) {
    try {
        return body();
    } catch (const QuitRequest&) {
        // Guarded calls nest, as with CarmackExpand inside LoadMap. A quit request from the inner
        // one must pass unchanged, or it could be reported again here as a data error.
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage(std::string(prefix) + DescribeDataError(error, file));
    }
}

// Stores the low byte first: 0x1234 at word 3 puts 0x34 in byte 6 and 0x12 in byte 7. The
// expanders do not check their run and copy counts beforehand, so this bounds check is what stops
// a damaged count from writing past the buffer.
void PutWord(std::vector<std::uint8_t>& output, std::size_t word, std::uint16_t value) {
    if (word * 2 + 1 >= output.size())
        throw DataError("Output index out of range");
    output[word * 2] = static_cast<std::uint8_t>(value & 0xFF);
    output[word * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t GetWord(const std::vector<std::uint8_t>& output, std::size_t word) {
    if (word * 2 + 1 >= output.size())
        throw DataError("Output index out of range");
    return static_cast<std::uint16_t>(output[word * 2] | (output[word * 2 + 1] << 8));
}

} // namespace

const GameMapsState& GameMaps() { return state; }

std::string CleanMapName(const std::string& stored) {
    // Without a NUL, find returns npos and substr keeps the whole text. A stored " Hall " followed
    // by a NUL and leftovers becomes "Hall".
    std::string name = stored.substr(0, stored.find('\0'));
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

bool InitializeGAMEMAPS() {
    return Guarded("InitializeGAMEMAPS: ", MapFileName(), [] {
        state.NearTag = kCarmackNearTag;
        state.FarTag = kCarmackFarTag;
        return LoadMapHeader() && LoadMapData();
    });
}

bool LoadMapHeader() {
    return Guarded("LoadMapHeader: ", MapHeaderName(), [] {
        const std::vector<std::uint8_t> header = ReadWholeFile(DataPath().MapHeaderPath);
        ByteReader reader(header, MapHeaderName());
        state.RlewTag = reader.U16();

        // The start of the map file decides the layout of the header file: TED6v1.0 adds a plane
        // count after the tag, TED6v1.1 a plane count and a name length. They must be consumed
        // before the offsets, or every offset would be read from the wrong place. Otherwise the
        // offsets follow the tag directly, 2 + 100 * 4 = 402 bytes in all.
        const std::vector<std::uint8_t> start = DataFile(DataPath().MapDataPath).Read(0, 8);
        const std::string signature(start.begin(), start.end());
        state.PlaneCount = 3;
        state.MapNameLength = 16;
        if (signature == "TED6v1.0") {
            state.PlaneCount = reader.U16();
        } else if (signature == "TED6v1.1") {
            state.PlaneCount = reader.U16();
            state.MapNameLength = reader.U16();
        }

        state.MapHeaderOffsets.assign(kMaxMaps, 0);
        for (auto& offset : state.MapHeaderOffsets)
            offset = reader.S32();
        // Counting stops at the first offset that is zero or negative: 10, 500, 0, 900 gives two
        // maps, and the one at 900 is not loaded.
        state.MapCount = 0;
        while (state.MapCount < kMaxMaps && state.MapHeaderOffsets[state.MapCount] > 0)
            ++state.MapCount;
        return true;
    });
}

bool LoadMapData() {
    return Guarded("LoadMapData: ", MapFileName(), [] {
        state.MapDataFile = std::make_unique<DataFile>(DataPath().MapDataPath);
        const DataFile& file = *state.MapDataFile;
        state.MapHeaderTable.assign(static_cast<std::size_t>(state.MapCount), MapHeaderRecord{});
        // Per plane a 4-byte start and a 2-byte length, then 4 bytes for width and height, then
        // the name: 3 * 6 + 4 + 16 = 38 bytes with the default values.
        const std::int64_t headerSize =
            static_cast<std::int64_t>(state.PlaneCount) * 6 + 4 + state.MapNameLength;
        for (int m = 0; m < state.MapCount; ++m) {
            const std::int32_t offset = state.MapHeaderOffsets[static_cast<std::size_t>(m)];
            if (offset <= 0)
                continue;
            const std::vector<std::uint8_t> bytes = file.Read(offset, headerSize);
            ByteReader reader(bytes);
            MapHeaderRecord& record = state.MapHeaderTable[static_cast<std::size_t>(m)];
            record.PlaneStarts.resize(static_cast<std::size_t>(state.PlaneCount));
            record.PlaneLengths.resize(static_cast<std::size_t>(state.PlaneCount));
            for (auto& planeStart : record.PlaneStarts)
                planeStart = reader.S32();
            for (auto& planeLength : record.PlaneLengths)
                planeLength = reader.S16();
            record.Width = reader.U16();
            record.Height = reader.U16();
            record.Name = reader.Text(static_cast<std::size_t>(state.MapNameLength));
        }
        return true;
    });
}

bool LoadMap(int index) {
    return Guarded("LoadMap: ", MapFileName(), [index] {
        // The old planes go before anything is checked, so a call that returns false leaves empty
        // planes while MapWidth, MapHeight and MapName still describe the previous map.
        state.MapPlanes.assign(static_cast<std::size_t>(state.PlaneCount), {});
        if (index < 0 || index >= static_cast<int>(state.MapHeaderTable.size()))
            throw DataError("Map " + std::to_string(index) + " is not in the map file");
        if (!state.MapDataFile)
            throw DataError("The map data file is not open");
        const MapHeaderRecord& map = state.MapHeaderTable[static_cast<std::size_t>(index)];
        if (map.PlaneStarts.empty() || (map.PlaneLengths[0] < 1 && map.PlaneStarts[0] < 1))
            return false;
        // Widened before multiplying, since two 16-bit sizes can overflow an int. A 128 x 128 map
        // needs 32768 bytes and is refused, while 127 x 129 needs 32766 and passes.
        const std::int64_t cells = static_cast<std::int64_t>(map.Width) * map.Height;
        // Plane sizes are 16-bit signed byte counts in these files.
        if (cells * 2 > 32767)
            throw DataError("Map size " + std::to_string(map.Width) + " x " +
                            std::to_string(map.Height) + " is too large");
        const bool ega = DataPath().EgaDataSet;
        const bool temp = DataPath().MapFileIsTemp;
        const DataFile& file = *state.MapDataFile;

        for (int p = 0; p < state.PlaneCount; ++p) {
            // A new zero-filled buffer for each plane, so a plane that is absent, or whose data
            // ends early, reads as zeros.
            std::vector<std::uint8_t> output(static_cast<std::size_t>(cells * 2));
            const auto at = [&map](int plane) {
                return static_cast<std::int64_t>(map.PlaneStarts[static_cast<std::size_t>(plane)]);
            };
            const auto length = [&map](int plane) {
                return static_cast<std::int64_t>(map.PlaneLengths[static_cast<std::size_t>(plane)]);
            };
            // A later plane counts as stored only if it starts exactly where the one before it
            // ends: after a plane at 1000 with length 200, the next must start at 1200.
            bool present = p == 0 || at(p) == at(p - 1) + length(p - 1);
            // In an EGA set plane 2 may also follow plane 0 directly, which is the case when plane
            // 1 takes no room in the file.
            if (ega && p == 2 && at(2) == at(0) + length(0))
                present = true;
            if (present && temp) {
                const std::vector<std::uint8_t> packed = file.Read(at(p), length(p));
                RLEWExpand(packed, output);
            } else if (present) {
                // The plane opens with its Carmack-expanded length, which is not part of the
                // compressed stream; hence the + 2 and - 2 below. A length of zero leaves the
                // plane all zeros.
                const std::vector<std::uint8_t> word = file.Read(at(p), 2);
                const auto carmackLength = static_cast<std::int16_t>(word[0] | (word[1] << 8));
                if (carmackLength != 0) {
                    const std::vector<std::uint8_t> packed = file.Read(at(p) + 2, length(p) - 2);
                    std::vector<std::uint8_t> rlew;
                    CarmackExpand(packed, rlew, carmackLength);
                    RLEWExpand(rlew, output);
                }
            }
            std::vector<std::int32_t>& plane = state.MapPlanes[static_cast<std::size_t>(p)];
            plane.resize(static_cast<std::size_t>(cells));
            for (std::size_t c = 0; c < plane.size(); ++c)
                plane[c] = output[c * 2] | (output[c * 2 + 1] << 8);
        }
        state.MapWidth = map.Width;
        state.MapHeight = map.Height;
        state.MapName = CleanMapName(map.Name);
        return true;
    });
}

void ReleaseGameMaps() {
    state.MapDataFile.reset();
    state.MapPlanes.clear();
    state.MapHeaderTable.clear();
    state.MapCount = 0;
}

bool CarmackExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                   std::int16_t expandedLength) {
    return Guarded("CarmackExpand: ", MapFileName(), [&] {
        // Counts the words still to be produced, and the loop ends on it, not on the end of the
        // source. A length of zero or less gives an empty output.
        long long words = RoundEven(expandedLength / 2.0);
        output.assign(words > 0 ? static_cast<std::size_t>(words) * 2 : 0, 0);
        ByteReader reader(source);
        std::size_t out = 0;
        while (words > 0) {
            const std::uint8_t count = reader.U8();
            const std::uint8_t tag = reader.U8();
            if (tag == kCarmackNearTag || tag == kCarmackFarTag) {
                // A count of zero marks a literal word whose high byte happens to equal a tag; the
                // low byte follows. The bytes 00 A7 12 give the word 0xA712.
                if (count == 0) {
                    PutWord(output, out++,
                            static_cast<std::uint16_t>(reader.U8() | (tag << 8)));
                    words -= 1;
                    continue;
                }
                std::size_t from = 0;
                // A near copy counts words back from the current end, a far copy gives a word
                // index from the start of the output.
                if (tag == kCarmackNearTag) {
                    const std::uint8_t distance = reader.U8();
                    if (distance > out)
                        throw DataError("Copy from before the start of the output");
                    from = out - distance;
                } else {
                    from = reader.U16();
                }
                // Copied word by word because the source may overlap what is being written: with
                // out at 5, distance 2 and count 3, it copies words 3, 4 and then the new word 5.
                for (int i = 0; i < count; ++i)
                    PutWord(output, out++, GetWord(output, from++));
                words -= count;
            } else {
                PutWord(output, out++, static_cast<std::uint16_t>(count | (tag << 8)));
                words -= 1;
            }
        }
        return true;
    });
}

bool RLEWExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output) {
    return RLEWExpand(source, output, state.RlewTag);
}

bool RLEWExpand(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& output,
                std::uint16_t rlewTag) {
    return Guarded("RLEWExpand: ", MapFileName(), [&] {
        ByteReader reader(source);
        // The stream starts with its expanded size in bytes, zero standing for 8192.
        long long length = reader.U16();
        if (length == 0)
            length = 8192;
        std::size_t out = 0;
        while (reader.Remaining() >= 2 && length > 0) {
            const std::uint16_t word = reader.U16();
            if (word != rlewTag) {
                PutWord(output, out++, word);
                length -= 2;
                continue;
            }
            // A run is three words, tag, count and value. A count of 4 writes four words and takes
            // 8 from the bytes still due.
            const std::uint16_t count = reader.U16();
            const std::uint16_t value = reader.U16();
            for (int i = 0; i < count; ++i)
                PutWord(output, out++, value);
            length -= 2LL * count;
        }
        return true;
    });
}

} // namespace velmora
