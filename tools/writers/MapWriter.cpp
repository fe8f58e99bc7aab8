/*
 * Packs map planes in two layers: RLEW over words, then, unless RlewOnly is set, Carmack over the
 * RLEW bytes. WriteMapFiles sends each plane through them, appends the result to the data file and
 * follows a map's planes with its record of starts, lengths, size and name. It notes where each
 * record begins, and the header file is built last from those offsets.
 */
#include "tools/writers/MapWriter.h"

#include "data/modGameMaps.h"
#include "tools/writers/ByteWriter.h"

namespace velmora {

std::vector<std::uint8_t> RlewCompress(std::span<const std::uint16_t> words, std::uint16_t tag) {
    // The leading length word counts bytes, so at most 32767 words fit; a 64 x 64 plane needs 8192
    // bytes.
    if (words.size() * 2 > 0xFFFF)
        throw WriterError("Plane too large for RLEW");
    ByteWriter out;
    out.U16(static_cast<std::uint32_t>(words.size() * 2));
    for (std::size_t i = 0; i < words.size();) {
        std::size_t run = 1;
        while (i + run < words.size() && words[i + run] == words[i] && run < 0xFFFF)
            ++run;
        // A run costs three words, so it pays from four equal ones: 7 7 7 7 becomes tag, 4, 7. A
        // word equal to the tag is written as a run even when it stands alone, since a bare tag
        // would read as the start of a run.
        if (run > 3 || words[i] == tag) {
            out.U16(tag);
            out.U16(static_cast<std::uint32_t>(run));
            out.U16(words[i]);
            i += run;
        } else {
            out.U16(words[i]);
            ++i;
        }
    }
    return out.Take();
}

// Greedy: each position takes the longest match found there, even if a shorter one would pack
// better overall. The output carries no length of its own; WriteMapFiles puts one in front.
std::vector<std::uint8_t> CarmackCompress(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0)
        throw WriterError("Carmack input must be whole words");
    const std::size_t count = bytes.size() / 2;
    std::vector<std::uint16_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    ByteWriter out;
    for (std::size_t i = 0; i < count;) {
        // Longest earlier match: near (up to 255 words back, 2 bytes of
        // cost over the tag) or far (any start up to 0xFFFF, 3 bytes).
        std::size_t bestLength = 0, bestFrom = 0;
        const std::size_t farLimit = std::min<std::size_t>(i, 0x10000);
        // from + length may pass i, so a match can overlap the words it produces. In 5 5 5 5 the
        // second word starts a match of 3 from one word back, which a reader must copy word by
        // word in rising order.
        for (std::size_t from = 0; from < farLimit; ++from) {
            std::size_t length = 0;
            while (length < 255 && i + length < count && words[from + length] == words[i + length])
                ++length;
            const bool near = i - from <= 255;
            // On equal length the earliest start is kept, except that a near start replaces a far
            // one because it is a byte shorter.
            const bool better = length > bestLength ||
                                (length == bestLength && length > 0 && near && i - bestFrom > 255);
            if (better) {
                bestLength = length;
                bestFrom = from;
            }
        }
        const bool near = i - bestFrom <= 255;
        // A near match takes 3 bytes and pays from 2 words, a far one takes 4 and pays from 3.
        // These minimums also leave count 0 free to mark the escaped literals below.
        if (bestLength >= (near ? 2u : 3u)) {
            out.U8(static_cast<std::uint32_t>(bestLength));
            if (near) {
                out.U8(kCarmackNearTag);
                out.U8(static_cast<std::uint32_t>(i - bestFrom));
            } else {
                out.U8(kCarmackFarTag);
                out.U16(static_cast<std::uint32_t>(bestFrom));
            }
            i += bestLength;
            continue;
        }
        const std::uint16_t word = words[i];
        const std::uint8_t high = static_cast<std::uint8_t>(word >> 8);
        if (high == kCarmackNearTag || high == kCarmackFarTag) {
            // A literal with a tag byte as its high byte: count 0, then the low byte.
            out.U8(0);
            out.U8(high);
            out.U8(word & 0xFF);
        } else {
            out.U16(word);
        }
        ++i;
    }
    return out.Take();
}

MapFiles WriteMapFiles(const MapSetContent& content) {
    if (content.Maps.size() > kMaxMaps)
        throw WriterError("At most 100 maps");
    const bool ted6 = content.Form != MapHeaderForm::Plain;
    const int planeCount = ted6 ? content.PlaneCount : 3;
    const int nameLength = content.Form == MapHeaderForm::Ted6v11 ? content.NameLength : 16;

    ByteWriter data;
    // These 8 bytes keep any plane or map record from starting at offset 0, so 0 can mean absent
    // in the plane starts and in the header.
    data.Text(content.Form == MapHeaderForm::Ted6v10   ? "TED6v1.0"
              : content.Form == MapHeaderForm::Ted6v11 ? "TED6v1.1"
                                                       : "TED5v1.0");
    std::vector<std::uint32_t> offsets;
    for (const MapContent& map : content.Maps) {
        if (static_cast<int>(map.Planes.size()) > planeCount)
            throw WriterError("Map " + map.Name + " has more planes than the file");
        const std::size_t cells = static_cast<std::size_t>(map.Width) * map.Height;
        std::vector<std::uint32_t> starts(static_cast<std::size_t>(planeCount), 0);
        std::vector<std::uint32_t> lengths(static_cast<std::size_t>(planeCount), 0);
        for (std::size_t p = 0; p < map.Planes.size(); ++p) {
            const auto& plane = map.Planes[p];
            if (plane.empty())
                continue;
            if (plane.size() != cells)
                throw WriterError("Plane size does not match the map size");
            // RLEW output is whole words, so it has the even size that CarmackCompress demands.
            std::vector<std::uint8_t> packed = RlewCompress(plane, content.RlewTag);
            if (!content.RlewOnly) {
                if (packed.size() > 0x7FFF)
                    throw WriterError("RLEW plane too large for its 16-bit length");
                const std::vector<std::uint8_t> carmack = CarmackCompress(packed);
                ByteWriter withLength;
                // The size once Carmack is undone, with the RLEW length word counted in.
                withLength.U16(static_cast<std::uint32_t>(packed.size()));
                withLength.Bytes(carmack);
                packed = withLength.Take();
            }
            if (packed.size() > 0x7FFF)
                throw WriterError("Compressed plane too large");
            starts[p] = static_cast<std::uint32_t>(data.Size());
            lengths[p] = static_cast<std::uint32_t>(packed.size());
            data.Bytes(packed);
        }
        offsets.push_back(static_cast<std::uint32_t>(data.Size()));
        for (const auto start : starts)
            data.U32(start);
        for (const auto length : lengths)
            data.U16(length);
        data.U16(static_cast<std::uint32_t>(map.Width));
        data.U16(static_cast<std::uint32_t>(map.Height));
        // The name field has a fixed width: longer names are cut, shorter ones filled with zeros.
        // A name that fills it has no terminator.
        std::string name = map.Name.substr(0, static_cast<std::size_t>(nameLength));
        name.resize(static_cast<std::size_t>(nameLength), '\0');
        data.Text(name);
    }

    ByteWriter header;
    header.U16(content.RlewTag);
    if (ted6)
        header.U16(static_cast<std::uint32_t>(planeCount));
    if (content.Form == MapHeaderForm::Ted6v11)
        header.U16(static_cast<std::uint32_t>(nameLength));
    // Every slot is written, so the header's size does not depend on how many maps there are.
    for (int m = 0; m < kMaxMaps; ++m)
        header.U32(m < static_cast<int>(offsets.size()) ? offsets[static_cast<std::size_t>(m)] : 0);
    return {header.Take(), data.Take()};
}

} // namespace velmora
