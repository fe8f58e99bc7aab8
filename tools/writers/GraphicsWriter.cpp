/*
 * Turns fonts, pictures and tiles into expanded chunk bytes, then packs the chunks into a data
 * file with its offset header and dictionary. The Encode functions each make one chunk's bytes and
 * can be used alone. WriteGraphicsFiles lines their results up in file order, builds one Huffman
 * dictionary over every chunk to be compressed, and only then writes in a second pass. The chunk
 * list, replacements included, must be complete before the dictionary is built, because the codes
 * come from its byte counts.
 */
#include "tools/writers/GraphicsWriter.h"

#include "tools/writers/ByteWriter.h"
#include "tools/writers/HuffmanWriter.h"

namespace velmora {

namespace {

std::vector<std::uint8_t> PictureTable(const std::vector<IndexedPicture>& pictures, bool ega) {
    ByteWriter out;
    for (const IndexedPicture& picture : pictures) {
        // EGA tables give the width in bytes of one plane, eight pixels each: a 320-pixel picture
        // is entered as 40.
        out.U16(static_cast<std::uint32_t>(ega ? picture.Width / 8 : picture.Width));
        out.U16(static_cast<std::uint32_t>(picture.Height));
    }
    return out.Take();
}

// Four bit planes (plane p = bit p of each colour), rows of width / 8 bytes.
void EgaPlanes(ByteWriter& out, const std::vector<std::uint8_t>& pixels, int width, int height) {
    for (int p = 0; p < 4; ++p)
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; x += 8) {
                // Eight pixels share a byte, the leftmost in the top bit. A first pixel of colour
                // 5 (binary 0101) sets 0x80 in planes 0 and 2 and leaves planes 1 and 3 clear.
                std::uint32_t byte = 0;
                for (int b = 0; b < 8; ++b)
                    if ((pixels[static_cast<std::size_t>(row * width + x + b)] >> p) & 1)
                        byte |= 0x80u >> b;
                out.U8(byte);
            }
}

// Has to run before the plane loops, which index Pixels by width and height without checks of
// their own. The 2048 limit also keeps the product of the two within an int.
void CheckPicture(const IndexedPicture& picture, int multiple) {
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width % multiple != 0 ||
        picture.Width > 2048 || picture.Height > 2048)
        throw WriterError("Picture size " + std::to_string(picture.Width) + " x " +
                          std::to_string(picture.Height) + " cannot be stored");
    if (picture.Pixels.size() != static_cast<std::size_t>(picture.Width * picture.Height))
        throw WriterError("Picture pixels do not match its size");
}

} // namespace

// Plane p takes every fourth pixel starting at column p. A row 8 pixels wide puts pixels 0 and 4
// into plane 0, 1 and 5 into plane 1, and so on; the result is as long as Pixels.
std::vector<std::uint8_t> EncodeVgaPicture(const IndexedPicture& picture) {
    CheckPicture(picture, 4);
    ByteWriter out;
    const int quarter = picture.Width / 4;
    for (int p = 0; p < 4; ++p)
        for (int row = 0; row < picture.Height; ++row)
            for (int k = 0; k < quarter; ++k)
                out.U8(picture.Pixels[static_cast<std::size_t>(row * picture.Width + 4 * k + p)]);
    return out.Take();
}

std::vector<std::uint8_t> EncodeEgaPicture(const IndexedPicture& picture) {
    CheckPicture(picture, 8);
    ByteWriter out;
    EgaPlanes(out, picture.Pixels, picture.Width, picture.Height);
    return out.Take();
}

std::vector<std::uint8_t> EncodeFont(const FontContent& font, bool ega) {
    ByteWriter out;
    out.U16(static_cast<std::uint32_t>(font.Height));
    const std::size_t offsets = out.Size();
    // Room for 256 two-byte glyph offsets, patched in the loop below once each glyph's place is
    // known. Characters without a glyph keep offset 0.
    out.Zeros(512);
    for (const int width : font.Widths)
        out.U8(static_cast<std::uint32_t>(width));
    for (std::size_t c = 0; c < 256; ++c) {
        const auto& glyph = font.Glyphs[c];
        const int width = font.Widths[c];
        if (glyph.empty() || width == 0)
            continue;
        if (glyph.size() != static_cast<std::size_t>(width * font.Height))
            throw WriterError("Glyph " + std::to_string(c) + " does not match its size");
        // Offsets count from the start of the chunk, so the first glyph sits at 2 + 512 + 256 =
        // 770.
        out.PutU16(offsets + c * 2, static_cast<std::uint32_t>(out.Size()));
        if (!ega) {
            out.Bytes(glyph);
            continue;
        }
        for (int row = 0; row < font.Height; ++row)
            for (int x = 0; x < width; x += 8) {
                // EGA glyphs keep one bit per pixel, with each row padded to whole bytes: a glyph
                // 10 wide takes 2 bytes a row, the last 6 bits clear.
                std::uint32_t byte = 0;
                for (int b = 0; b < 8 && x + b < width; ++b)
                    if (glyph[static_cast<std::size_t>(row * width + x + b)] != 0)
                        byte |= 0x80u >> b;
                out.U8(byte);
            }
    }
    // Glyph offsets never exceed the total size, so this one check covers every offset patched in
    // above.
    if (out.Size() > 0xFFFF)
        throw WriterError("Font too large for 16-bit glyph offsets");
    return out.Take();
}

std::vector<std::uint8_t> EncodeTiles(const std::vector<IndexedPicture>& tiles, bool ega) {
    const std::size_t count = ega ? 104 : 35;
    if (tiles.size() > count)
        throw WriterError("Too many tiles");
    ByteWriter out;
    for (std::size_t t = 0; t < count; ++t) {
        // The chunk has a fixed number of tiles, so a shorter list is filled up with blank ones.
        IndexedPicture tile{8, 8, std::vector<std::uint8_t>(64, 0)};
        if (t < tiles.size())
            tile = tiles[t];
        if (ega)
            out.Bytes(EncodeEgaPicture(tile));
        else
            out.Bytes(EncodeVgaPicture(tile));
    }
    // 104 tiles of 32 bytes make 3328 bytes; zeros fill the chunk up to 6656.
    if (ega)
        out.Zeros(13 * 8 * 64 - out.Size());
    return out.Take();
}

std::vector<std::uint8_t> EncodePalette(const std::array<std::uint8_t, 768>& rgb) {
    return {rgb.begin(), rgb.end()};
}

std::vector<std::uint8_t> EncodeTextLines(const std::vector<std::string>& lines) {
    ByteWriter out;
    out.Zeros(2);
    for (const std::string& line : lines) {
        out.Text(line);
        out.Text("\r\n");
    }
    return out.Take();
}

GraphicsFiles WriteGraphicsFiles(const GraphicsContent& content) {
    const bool ega = content.Ega;
    std::vector<GraphicsChunk> chunks;
    // A chunk's number is its position in this list. Fonts therefore start at chunk 1 in VGA sets
    // and at chunk 3 in EGA sets, after the two extra entries pushed below.
    chunks.push_back({GraphicsChunkKind::Compressed,
                      content.PictureTableBytes ? *content.PictureTableBytes
                                                : PictureTable(content.Pictures, ega)});
    if (ega) {
        std::vector<IndexedPicture> masked;
        for (const auto& m : content.MaskedPictures)
            masked.push_back(m.Picture);
        chunks.push_back({GraphicsChunkKind::Compressed, PictureTable(masked, true)});
        chunks.push_back({GraphicsChunkKind::Stored, {}}); // the unused sprite table
    } else if (!content.MaskedPictures.empty()) {
        throw WriterError("Masked pictures belong to EGA sets");
    }
    std::size_t firstPictureSize = 0;
    // The expanded length: 320 x 200 takes 64000 bytes in VGA, and half of that in EGA at four
    // bits a pixel.
    if (!content.Pictures.empty())
        firstPictureSize = static_cast<std::size_t>(content.Pictures[0].Width) *
                           static_cast<std::size_t>(content.Pictures[0].Height) / (ega ? 2 : 1);
    for (const FontContent& font : content.Fonts) {
        std::vector<std::uint8_t> bytes = EncodeFont(font, ega);
        // The reader finds the first picture by its expanded length.
        if (!content.Pictures.empty() && bytes.size() == firstPictureSize)
            throw WriterError("A font has the first picture's size");
        chunks.push_back({GraphicsChunkKind::Compressed, std::move(bytes)});
    }
    for (const IndexedPicture& picture : content.Pictures)
        chunks.push_back(
            {GraphicsChunkKind::Compressed, ega ? EncodeEgaPicture(picture) : EncodeVgaPicture(picture)});
    for (const MaskedPictureContent& masked : content.MaskedPictures) {
        const IndexedPicture& picture = masked.Picture;
        CheckPicture(picture, 8);
        if (masked.Mask.size() != picture.Pixels.size())
            throw WriterError("Mask does not match its picture");
        // The mask plane first: a set bit for every transparent pixel.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(picture.Width / 8 * picture.Height));
        // Mask byte i covers pixels i * 8 to i * 8 + 7. As the width is a multiple of 8, no byte
        // spans two rows.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                if (masked.Mask[i * 8 + static_cast<std::size_t>(b)] != 0)
                    byte = static_cast<std::uint8_t>(byte | (0x80u >> b));
            bytes[i] = byte;
        }
        const std::vector<std::uint8_t> planes = EncodeEgaPicture(picture);
        // The four colour planes follow the mask: a 32 x 16 picture gives 64 mask bytes and 256
        // colour bytes.
        bytes.insert(bytes.end(), planes.begin(), planes.end());
        chunks.push_back({GraphicsChunkKind::Compressed, std::move(bytes)});
    }
    GraphicsFiles files;
    files.FirstExtraChunk = static_cast<int>(chunks.size());
    chunks.insert(chunks.end(), content.Extra.begin(), content.Extra.end());
    // Only the bytes change; the chunk keeps its kind. A number outside the list makes at() throw
    // std::out_of_range.
    for (const auto& [number, bytes] : content.ReplaceChunks)
        chunks.at(static_cast<std::size_t>(number)).Bytes = bytes;

    std::vector<std::span<const std::uint8_t>> all;
    // Stored and sparse chunks never pass through HuffCompress, so their bytes must not sway the
    // code lengths.
    for (const GraphicsChunk& chunk : chunks)
        if (chunk.Kind == GraphicsChunkKind::Compressed || chunk.Kind == GraphicsChunkKind::Tile)
            all.emplace_back(chunk.Bytes);
    const HuffmanNodes nodes = BuildHuffmanDictionary(all);

    ByteWriter header;
    ByteWriter data;
    for (const GraphicsChunk& chunk : chunks) {
        if (chunk.Kind == GraphicsChunkKind::Sparse) {
            header.U24(0xFFFFFF);
            continue;
        }
        header.U24(static_cast<std::uint32_t>(data.Size()));
        switch (chunk.Kind) {
        case GraphicsChunkKind::Compressed:
            if (chunk.Bytes.empty()) {
                data.Zeros(4); // too short to be compressed: read as four zero bytes
                break;
            }
            data.U32(static_cast<std::uint32_t>(chunk.Bytes.size()));
            data.Bytes(HuffCompress(chunk.Bytes, nodes));
            break;
        case GraphicsChunkKind::Tile:
            data.Bytes(HuffCompress(chunk.Bytes, nodes));
            break;
        case GraphicsChunkKind::Stored:
            if (chunk.Bytes.size() >= 5)
                throw WriterError("Stored chunks hold fewer than 5 bytes");
            data.Bytes(chunk.Bytes);
            break;
        case GraphicsChunkKind::Sparse:
            break;
        }
    }
    // An offset of 0xFFFFFF marks a sparse chunk, so even the end offset written next has to stay
    // below it.
    if (data.Size() >= 0xFFFFFF)
        throw WriterError("Graphics file too large for 24-bit offsets");
    header.U24(static_cast<std::uint32_t>(data.Size()));
    files.Header = header.Take();
    files.Dictionary = HuffmanDictionaryBytes(nodes);
    files.Data = data.Take();
    return files;
}

} // namespace velmora
