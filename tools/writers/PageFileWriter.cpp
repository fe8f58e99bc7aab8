/*
 * Turns pictures and sounds into numbered chunks and writes them with a directory of their offsets
 * and lengths. WritePageFile orders them as walls, sprites, sound pages and sound information, and
 * the two start indices in its header rest on that order. Both file writers cut sounds up through
 * AddSoundPages, whose start pages count from the first sound page, not from the start of the
 * file. The extra sound file has no header and carries its directory at the end.
 */
#include "tools/writers/PageFileWriter.h"

#include "tools/writers/ByteWriter.h"

namespace velmora {

namespace {

constexpr std::size_t kPageSize = 4096;

struct Chunk {
    std::vector<std::uint8_t> bytes;
};

// Splits every sound into pages and lists it as (first page from the sound
// pages' start, length).
void AddSoundPages(const std::vector<std::vector<std::uint8_t>>& sounds,
                   std::vector<Chunk>& pages, std::vector<std::pair<int, std::uint32_t>>& entries) {
    for (const auto& sound : sounds) {
        // Counts from the start of pages, so callers pass a list that holds no walls or sprites
        // yet.
        const int start = static_cast<int>(pages.size());
        if (sound.empty()) {
            pages.push_back({{0}}); // a placeholder page so no other sound's page is named
            entries.emplace_back(start, 0xFFFF);
            continue;
        }
        // Each sound begins on a page of its own and its last page is left short. 10000 bytes give
        // pages of 4096, 4096 and 1808, and the next sound starts 3 pages on.
        for (std::size_t at = 0; at < sound.size(); at += kPageSize)
            pages.push_back({std::vector<std::uint8_t>(
                sound.begin() + static_cast<std::ptrdiff_t>(at),
                sound.begin() + static_cast<std::ptrdiff_t>(std::min(sound.size(), at + kPageSize)))});
        entries.emplace_back(start, static_cast<std::uint32_t>(sound.size()));
    }
}

} // namespace

// Writes the column bounds, a table of column offsets, the pixels of all posts and then the post
// lists. The table is reserved first and filled in last, because a list's place is known only
// after the pixels are out.
std::vector<std::uint8_t> EncodeSprite(const std::vector<std::uint8_t>& pixels, int size) {
    const auto side = static_cast<std::size_t>(size);
    if (pixels.size() != side * side)
        throw WriterError("Sprite size does not match");
    // Start values beyond both edges, so the first opaque pixel sets both bounds and right stays
    // -1 if there is none.
    int left = size, right = -1;
    for (int c = 0; c < size; ++c)
        for (int r = 0; r < size; ++r)
            if (pixels[static_cast<std::size_t>(r * size + c)] != 255) {
                left = std::min(left, c);
                right = std::max(right, c);
            }
    if (right < 0)
        left = right = 0; // fully transparent: one column with no posts
    const int columns = right - left + 1;
    ByteWriter out;
    out.U16(static_cast<std::uint32_t>(left));
    out.U16(static_cast<std::uint32_t>(right));
    const std::size_t offsetTable = out.Size();
    out.Zeros(static_cast<std::size_t>(columns) * 2);
    struct Post {
        int start, end;
        std::size_t pixelAt;
    };
    // Posts are kept aside while their pixels are written, so that the pixel bytes lie together
    // ahead of the lists.
    std::vector<std::vector<Post>> posts(static_cast<std::size_t>(columns));
    for (int c = left; c <= right; ++c) {
        // Each pass either skips one transparent pixel or takes a whole opaque stretch as one
        // post, whose end row is exclusive.
        for (int r = 0; r < size;) {
            if (pixels[static_cast<std::size_t>(r * size + c)] == 255) {
                ++r;
                continue;
            }
            const int start = r;
            while (r < size && pixels[static_cast<std::size_t>(r * size + c)] != 255)
                ++r;
            posts[static_cast<std::size_t>(c - left)].push_back({start, r, out.Size()});
            for (int row = start; row < r; ++row)
                out.U8(pixels[static_cast<std::size_t>(row * size + c)]);
        }
    }
    for (int c = 0; c < columns; ++c) {
        out.PutU16(offsetTable + static_cast<std::size_t>(c) * 2, static_cast<std::uint32_t>(out.Size()));
        for (const Post& post : posts[static_cast<std::size_t>(c)]) {
            // Biased by the start row, so that offset + row finds the pixel: a post from row 10
            // with its pixels at 140 stores 130. It can be negative and then wraps in 16 bits:
            // pixels at 6 from row 60 give -54, stored as 65482, and adding 60 wraps back to 6.
            const long long offset = static_cast<long long>(post.pixelAt) - post.start;
            out.U16(static_cast<std::uint32_t>(post.end * 2));
            out.U16(static_cast<std::uint32_t>(static_cast<std::uint16_t>(offset)));
            out.U16(static_cast<std::uint32_t>(post.start * 2));
        }
        // Ends the column's list. It cannot be mistaken for a post, as a post begins with its
        // doubled end row, which is at least 2.
        out.U16(0);
    }
    // Column offsets are 16-bit and count from the chunk's start, so nothing beyond 65535 could be
    // reached.
    if (out.Size() > 0xFFFF)
        throw WriterError("Sprite chunk too large");
    return out.Take();
}

std::vector<std::uint8_t> WritePageFile(const PageFileContent& content) {
    if (content.WallSize != 64 && content.WallSize != 128)
        throw WriterError("Walls are 64 or 128 pixels");
    const auto side = static_cast<std::size_t>(content.WallSize);
    std::vector<Chunk> chunks;
    for (const auto& wall : content.Walls) {
        if (wall.empty()) {
            chunks.push_back({});
            continue;
        }
        if (wall.size() != side * side)
            throw WriterError("Wall size does not match");
        Chunk chunk;
        chunk.bytes.resize(side * side);
        // Swaps rows and columns so that each wall column is contiguous: with side 64, row 2 of
        // column 5 moves from 133 to 322.
        for (std::size_t row = 0; row < side; ++row)
            for (std::size_t column = 0; column < side; ++column)
                chunk.bytes[column * side + row] = wall[row * side + column];
        chunks.push_back(std::move(chunk));
    }
    const int firstSprite = static_cast<int>(chunks.size());
    for (const auto& sprite : content.Sprites)
        chunks.push_back({sprite.empty() ? std::vector<std::uint8_t>{}
                                         : EncodeSprite(sprite, content.WallSize)});
    const int firstSound = static_cast<int>(chunks.size());
    // Without sound information the sounds themselves are left out too, so firstSound equals the
    // chunk count.
    if (content.WithSoundInfo) {
        std::vector<Chunk> pages;
        std::vector<std::pair<int, std::uint32_t>> entries;
        AddSoundPages(content.Sounds, pages, entries);
        chunks.insert(chunks.end(), pages.begin(), pages.end());
        ByteWriter info;
        for (const auto& [start, length] : entries) {
            info.U16(static_cast<std::uint32_t>(start));
            info.U16(length);
        }
        for (int i = 0; i < content.UnusedSoundEntries; ++i) {
            info.U16(0xFFFF);
            info.U16(0);
        }
        chunks.push_back({info.Take()});
    }
    if (chunks.size() > 0xFFFF)
        throw WriterError("Too many pages");

    ByteWriter out;
    out.U16(static_cast<std::uint32_t>(chunks.size()));
    out.U16(static_cast<std::uint32_t>(firstSprite));
    out.U16(static_cast<std::uint32_t>(firstSound));
    const std::size_t offsets = out.Size();
    // Room for all 4-byte offsets followed by all 2-byte lengths. With 3 chunks the offsets start
    // at 6, the lengths at 18 and the data at 24.
    out.Zeros(chunks.size() * 6);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const auto& bytes = chunks[c].bytes;
        if (bytes.size() > 0xFFFF)
            throw WriterError("Page too large");
        // An empty chunk keeps offset 0 and length 0 but still takes up its number, so later
        // chunks do not shift.
        if (!bytes.empty())
            out.PutU32(offsets + c * 4, static_cast<std::uint32_t>(out.Size()));
        out.PutU16(offsets + chunks.size() * 4 + c * 2, static_cast<std::uint32_t>(bytes.size()));
        out.Bytes(bytes);
    }
    return out.Take();
}

std::vector<std::uint8_t> WriteExtraSoundFile(const ExtraSoundContent& content) {
    std::vector<Chunk> chunks;
    std::vector<std::pair<int, std::uint32_t>> entries;
    AddSoundPages(content.Sounds, chunks, entries);
    ByteWriter info;
    for (const auto& [start, length] : entries) {
        info.U16(static_cast<std::uint32_t>(start));
        if (content.LongEntries) {
            info.U16(0);
            info.U32(length == 0xFFFF ? 0 : length);
        } else {
            if (length > 0xFFFF)
                throw WriterError("Sound too long for 4-byte entries");
            info.U16(length);
        }
    }
    // Sized as for 4-byte entries, as the real files are.
    if (content.LongEntries)
        info.Zeros(entries.size() * 8);
    chunks.push_back({info.Take()});
    // The information chunk is always there, so fewer than two chunks means no sounds.
    if (chunks.size() < 2)
        throw WriterError("AUDIOMUS needs at least one sound");

    ByteWriter out;
    std::vector<std::uint32_t> offsets;
    for (const Chunk& chunk : chunks) {
        offsets.push_back(static_cast<std::uint32_t>(out.Size()));
        out.Bytes(chunk.bytes);
    }
    constexpr std::size_t kDirectory = 4096;
    // At 6 bytes a chunk the directory holds up to 682 chunks. This check also keeps the zero fill
    // at the end from going below zero.
    if (chunks.size() * 6 > kDirectory)
        throw WriterError("Too many chunks for the AUDIOMUS directory");
    const std::size_t fileLength = out.Size() + kDirectory;
    // The reader takes offsets until a value reaches the file length: the
    // first two lengths, read together, must do so.
    const std::uint64_t firstLengths =
        chunks[0].bytes.size() | (static_cast<std::uint64_t>(chunks[1].bytes.size()) << 16);
    // One sound of 10 bytes and its 4-byte information chunk read as 10 + 4 * 65536 = 262154, well
    // past the file length of 4110.
    if (firstLengths < fileLength)
        throw WriterError("AUDIOMUS too long for its directory form");
    for (const auto offset : offsets)
        out.U32(offset);
    for (const Chunk& chunk : chunks)
        out.U16(static_cast<std::uint32_t>(chunk.bytes.size()));
    out.Zeros(fileLength - out.Size());
    return out.Take();
}

} // namespace velmora
