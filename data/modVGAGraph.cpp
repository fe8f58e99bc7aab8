#include "data/modVGAGraph.h"

#include "core/modGlobal.h"
#include "data/DataLimits.h"
#include "data/modDataPath.h"

namespace velmora {

namespace {

GraphicsState state;

// The file a message blames when the error names none of its own.
std::string NameOf(const std::string& path) { return FileNameFromPath(path, true); }
std::string GraphicsFileName() { return NameOf(DataPath().GraphicsDataPath); }

template <typename Body> bool Guarded(const std::string& prefix, const std::string& file, Body body) {
    try {
        return body();
    } catch (const QuitRequest&) {
        throw;
    } catch (const std::exception& error) {
        QuitWithMessage(prefix + DescribeDataError(error, file));
    }
}

bool Ega() { return DataPath().EgaDataSet; }

void CheckChunk(int chunk) {
    if (chunk < 0 || chunk > state.LastChunkIndex ||
        static_cast<std::size_t>(chunk) >= state.ChunkCache.size())
        throw DataError("Chunk " + std::to_string(chunk) + " is not in the graphics file");
}

// Every byte as 8 bytes of 0 or 1, highest bit first.
std::vector<std::uint8_t> ToBits(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> bits(bytes.size() * 8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int b = 0; b < 8; ++b)
            bits[i * 8 + static_cast<std::size_t>(b)] = (bytes[i] >> (7 - b)) & 1;
    return bits;
}

// Each group of four bit-bytes as one colour, the first as bit 0.
std::vector<std::uint8_t> JoinPlaneBits(const std::vector<std::uint8_t>& bits) {
    std::vector<std::uint8_t> pixels(bits.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(bits[i * 4] | (bits[i * 4 + 1] << 1) |
                                              (bits[i * 4 + 2] << 2) | (bits[i * 4 + 3] << 3));
    return pixels;
}

// The EGA bit planes of a width x height picture as colours.
std::vector<std::uint8_t> EgaPlanesToPixels(std::span<const std::uint8_t> bits, int width,
                                            int height) {
    std::vector<std::uint8_t> reordered;
    FixPicturePlanesForBMP(bits, 4 * width, height, reordered);
    return JoinPlaneBits(reordered);
}

std::vector<PictureSize> ReadPictureTable(const std::vector<std::uint8_t>& bytes) {
    const long long stated = RoundEven(static_cast<double>(bytes.size()) / 4.0);
    const long long available = static_cast<long long>(bytes.size() / 4);
    std::vector<PictureSize> table;
    ByteReader reader(bytes);
    for (long long i = 0; i < std::min(stated, available); ++i) {
        PictureSize size;
        size.Width = reader.U16();
        size.Height = reader.U16();
        if (size.Width == 0 || size.Height == 0 || size.Width > kMaxPictureSide ||
            size.Height > kMaxPictureSide)
            break;
        table.push_back(size);
    }
    return table;
}

bool ParseFont(const std::vector<std::uint8_t>& bytes, WolfFont& font) {
    if (bytes.size() < 2 + 512 + 256)
        return false;
    ByteReader reader(bytes);
    font = WolfFont{};
    font.Height = reader.U16();
    // Every glyph is Width x Height bytes; a damaged height must not turn
    // 256 glyphs into gigabytes.
    if (font.Height > kMaxFontHeight)
        throw DataError("Font height " + std::to_string(font.Height) + " is out of range");
    std::array<std::uint16_t, 256> offsets{};
    for (auto& offset : offsets)
        offset = reader.U16();
    for (auto& width : font.Widths)
        width = reader.U8();
    const bool ega = Ega();
    for (std::size_t c = 0; c < 256; ++c) {
        const int width = font.Widths[c];
        if (offsets[c] == 0 || width == 0)
            continue;
        const auto w = static_cast<std::size_t>(width);
        const auto h = static_cast<std::size_t>(font.Height);
        std::vector<std::uint8_t> glyph(w * h);
        if (!ega) {
            const auto source = ByteReader(bytes, offsets[c]).Bytes(w * h);
            std::copy(source.begin(), source.end(), glyph.begin());
        } else {
            const std::size_t rowBytes = (w + 7) / 8;
            const auto source = ByteReader(bytes, offsets[c]).Bytes(rowBytes * h);
            for (std::size_t row = 0; row < h; ++row)
                for (std::size_t x = 0; x < w; ++x)
                    glyph[row * w + x] = (source[row * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        }
        font.Glyphs[c] = std::move(glyph);
        font.HasGlyph[c] = true;
    }
    return true;
}

} // namespace

const GraphicsState& Graphics() { return state; }

bool InitializeVGAGRAPH() {
    return Guarded("InitializeVGAGRAPH: ", GraphicsFileName(), [] {
        ReleaseVGAGRAPH();
        state.FirstFontChunk = Ega() ? 3 : 1;
        if (!modVGAGraph::LoadHuffman() || !LoadHeader() || !LoadPictureDimensions())
            return false;
        for (std::size_t c = 1; c < state.ChunkCache.size(); ++c)
            state.ChunkCache[c].clear();
        if (state.FontCount > 0)
            return LoadWolfFonts();
        return true;
    });
}

bool modVGAGraph::LoadHuffman() {
    const std::string& path = DataPath().GraphicsDictionaryPath;
    if (!FileHasData(path))
        QuitWithMessage("LoadHuffman: Huffman dictionary file not found. (" + NameOf(path) + ")");
    return Guarded("LoadHuffman: ", NameOf(path), [&path] {
        state.Dictionary = ParseHuffmanDictionary(ReadWholeFile(path));
        return true;
    });
}

bool LoadHeader() {
    return Guarded("LoadHeader: ", NameOf(DataPath().GraphicsHeaderPath), [] {
        const std::vector<std::uint8_t> header = ReadWholeFile(DataPath().GraphicsHeaderPath);
        const std::size_t width = static_cast<std::size_t>(DataPath().GraphicsHeaderOffsetWidth);
        ByteReader reader(header);
        state.HeaderOffsets.resize(header.size() / width);
        for (auto& offset : state.HeaderOffsets)
            offset = reader.U24();
        state.LastChunkIndex = static_cast<int>(state.HeaderOffsets.size()) - 1;
        state.ChunkCache.assign(state.HeaderOffsets.size(), {});
        state.MaskCache.assign(state.HeaderOffsets.size(), {});
        return true;
    });
}

bool LoadPictureDimensions() {
    try {
        state.GraphicsFile = std::make_unique<DataFile>(DataPath().GraphicsDataPath);
        const bool ega = Ega();
        std::vector<std::uint8_t> raw;
        LoadChunk(0, raw);
        ExpandGraphicsChunk(0, raw, false);
        const std::vector<std::uint8_t>& table = state.ChunkCache[0];
        const std::int64_t firstWidth = WordAt(table, 0) * (ega ? 4 : 1);
        const std::int64_t firstHeight = WordAt(table, 2);
        for (int c = state.FirstFontChunk; c < state.LastChunkIndex; ++c) {
            LoadChunk(c, raw);
            // A chunk too short for a length field cannot be the first picture.
            if (raw.size() >= 4 && LongAt(raw, 0) == firstWidth * firstHeight) {
                state.FirstPictureChunk = c;
                state.FontCount = c - state.FirstFontChunk;
                break;
            }
        }
        state.PictureTable = ReadPictureTable(table);
        state.PictureCount = static_cast<int>(state.PictureTable.size());
        if (ega) {
            for (auto& size : state.PictureTable)
                size.Width *= 8;
            LoadChunk(1, raw);
            ExpandGraphicsChunk(1, raw, false);
            state.MaskedPictureTable = ReadPictureTable(state.ChunkCache[1]);
            for (auto& size : state.MaskedPictureTable)
                size.Width *= 8;
            state.MaskedCount = static_cast<int>(state.MaskedPictureTable.size());
            state.FirstMaskedChunk = state.PictureCount + state.FirstPictureChunk;
        }
        state.PictureChunkEnd = state.PictureCount + state.FirstPictureChunk + state.MaskedCount;
        return true;
    } catch (const QuitRequest&) {
        state.GraphicsFile.reset();
        throw;
    } catch (const std::exception& error) {
        state.GraphicsFile.reset();
        QuitWithMessage("LoadPictureDimensions: " + DescribeDataError(error, GraphicsFileName()));
    }
}

bool LoadChunk(int chunk, std::vector<std::uint8_t>& raw) {
    return Guarded("LoadChunk: ", GraphicsFileName(), [&] {
        CheckChunk(chunk);
        if (!state.GraphicsFile)
            throw DataError("The graphics file is not open");
        const std::uint32_t offset = state.HeaderOffsets[static_cast<std::size_t>(chunk)];
        if (offset == kSparseGraphicsChunk)
            QuitWithMessage("LoadChunk: Tried to load sparse tile at chunk " +
                            std::to_string(chunk));
        std::int64_t next = state.GraphicsFile->Size() & 0xFFFFFF;
        for (int k = chunk + 1; k <= state.LastChunkIndex; ++k) {
            if (state.HeaderOffsets[static_cast<std::size_t>(k)] != kSparseGraphicsChunk) {
                next = state.HeaderOffsets[static_cast<std::size_t>(k)];
                break;
            }
        }
        if (next < offset)
            throw DataError("Chunk " + std::to_string(chunk) + " has a negative length");
        raw = state.GraphicsFile->Read(offset, next - offset);
        return true;
    });
}

bool ExpandGraphicsChunk(int chunk, std::span<const std::uint8_t> raw, bool tile) {
    return Guarded("ExpandGraphicsChunk: ", GraphicsFileName(), [&] {
        try {
            CheckChunk(chunk);
            std::vector<std::uint8_t>& slot = state.ChunkCache[static_cast<std::size_t>(chunk)];
            std::int64_t expected = 0;
            std::span<const std::uint8_t> source = raw;
            if (tile) {
                expected = Ega() ? kEgaTileChunkSize : kVgaTileChunkSize;
            } else if (raw.size() < 5) {
                slot.assign(raw.begin(), raw.end());
                return true;
            } else {
                expected = static_cast<std::int32_t>(LongAt(raw, 0));
                source = raw.subspan(4);
            }
            if (expected < 0 || expected > kMaxExpandedChunkSize)
                throw DataError("Expanded length " + std::to_string(expected) +
                                " is out of range");
            slot.assign(static_cast<std::size_t>(expected), 0);
            return HuffExpand(source, slot, expected, state.Dictionary, chunk == 0,
                              GraphicsFileName() + " and its dictionary " +
                                  NameOf(DataPath().GraphicsDictionaryPath));
        } catch (const DataError& error) {
            throw DataError(std::string(error.what()) + "\r\nChunk #" + std::to_string(chunk));
        }
    });
}

bool LoadCachedChunk(int chunk, std::vector<std::uint8_t>& bytes) {
    return Guarded("LoadCachedChunk: ", GraphicsFileName(), [&] {
        CheckChunk(chunk);
        if (state.ChunkCache[static_cast<std::size_t>(chunk)].empty()) {
            std::vector<std::uint8_t> raw;
            LoadChunk(chunk, raw);
            ExpandGraphicsChunk(chunk, raw, false);
        }
        bytes = state.ChunkCache[static_cast<std::size_t>(chunk)];
        return true;
    });
}

bool FixPicturePlanesForBMP(std::span<const std::uint8_t> bytes, int width, int height,
                            std::vector<std::uint8_t>& output) {
    // Works on the bytes it is given, which need not come from a file.
    return Guarded("FixPicturePlanesForBMP: ", "", [&] {
        if (width < 0 || height < 0)
            throw DataError("Negative picture size");
        const auto w = static_cast<std::size_t>(width);
        const auto h = static_cast<std::size_t>(height);
        const std::size_t quarter = w / 4;
        if (bytes.size() < quarter * 4 * h)
            throw DataError("Input past end of data");
        output.assign(w * h, 0);
        std::size_t in = 0;
        for (std::size_t p = 0; p < 4; ++p)
            for (std::size_t row = 0; row < h; ++row)
                for (std::size_t k = 0; k < quarter; ++k)
                    output[4 * k + p + row * w] = bytes[in++];
        return true;
    });
}

bool LoadVGAGRAPHPicture(int chunk, IndexedPicture& picture) {
    return Guarded("LoadVGAGRAPHPicture: ", GraphicsFileName(), [&] {
        const int entry = chunk - state.FirstPictureChunk;
        if (entry < 0 || entry >= state.PictureCount)
            throw DataError("Chunk " + std::to_string(chunk) + " is not a picture");
        const PictureSize size = state.PictureTable[static_cast<std::size_t>(entry)];
        std::vector<std::uint8_t> raw;
        LoadChunk(chunk, raw);
        ExpandGraphicsChunk(chunk, raw, false);
        std::vector<std::uint8_t>& slot = state.ChunkCache[static_cast<std::size_t>(chunk)];
        std::vector<std::uint8_t> pixels;
        if (!Ega()) {
            FixPicturePlanesForBMP(slot, size.Width, size.Height, pixels);
        } else {
            const std::size_t needed =
                static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height) / 2;
            if (slot.size() < needed)
                throw DataError("Picture data is too short");
            pixels = EgaPlanesToPixels(ToBits(std::span<const std::uint8_t>(slot).first(needed)),
                                       size.Width, size.Height);
        }
        slot = pixels;
        picture.Width = size.Width;
        picture.Height = size.Height;
        picture.Pixels = std::move(pixels);
        return true;
    });
}

bool LoadVGAGRAPHMaskPicture(int chunk, IndexedPicture& picture) {
    const int entry = chunk - state.FirstMaskedChunk;
    if (chunk < state.FirstMaskedChunk || entry >= state.MaskedCount)
        QuitWithMessage("Invalid masked picture: " + std::to_string(chunk));
    return Guarded("LoadVGAGRAPHMaskPicture: ", GraphicsFileName(), [&] {
        const PictureSize size = state.MaskedPictureTable[static_cast<std::size_t>(entry)];
        std::vector<std::uint8_t> raw;
        LoadChunk(chunk, raw);
        ExpandGraphicsChunk(chunk, raw, false);
        const std::vector<std::uint8_t>& slot = state.ChunkCache[static_cast<std::size_t>(chunk)];
        const std::size_t area =
            static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height);
        if (slot.size() * 8 < area * 5)
            throw DataError("Masked picture data is too short");
        const std::vector<std::uint8_t> bits = ToBits(slot);
        std::vector<std::uint8_t>& mask = state.MaskCache[static_cast<std::size_t>(chunk)];
        mask.resize(area);
        for (std::size_t i = 0; i < area; ++i)
            mask[i] = bits[i] != 0 ? 15 : 0;
        std::vector<std::uint8_t> pixels = EgaPlanesToPixels(
            std::span<const std::uint8_t>(bits).subspan(area, area * 4), size.Width, size.Height);
        for (std::size_t i = 0; i < area; ++i)
            if (mask[i] != 0)
                pixels[i] = kEgaTransparentColour;
        picture.Width = size.Width;
        picture.Height = size.Height;
        picture.Pixels = std::move(pixels);
        return true;
    });
}

bool LoadTileAtlas(int chunk, IndexedPicture& atlas) {
    return Guarded("LoadTileAtlas: ", GraphicsFileName(), [&] {
        std::vector<std::uint8_t> raw;
        LoadChunk(chunk, raw);
        ExpandGraphicsChunk(chunk, raw, true);
        const std::vector<std::uint8_t>& data = state.ChunkCache[static_cast<std::size_t>(chunk)];
        std::vector<std::uint8_t> tile;
        if (!Ega()) {
            constexpr int across = 5, down = 7, side = 8;
            atlas.Width = across * side;
            atlas.Height = down * side;
            atlas.Pixels.assign(static_cast<std::size_t>(atlas.Width * atlas.Height), 0);
            for (int t = 0; t < across * down; ++t) {
                FixPicturePlanesForBMP(std::span<const std::uint8_t>(data).subspan(
                                           static_cast<std::size_t>(t) * 64, 64),
                                       side, side, tile);
                const int x0 = (t % across) * side, y0 = (t / across) * side;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        atlas.Pixels[static_cast<std::size_t>((y0 + y) * atlas.Width + x0 + x)] =
                            tile[static_cast<std::size_t>(y * side + x)];
            }
        } else {
            constexpr int across = 8, down = 13, side = 8, bitWidth = 32;
            const std::vector<std::uint8_t> bits = ToBits(data);
            const int atlasBitWidth = across * bitWidth;
            std::vector<std::uint8_t> atlasBits(
                static_cast<std::size_t>(atlasBitWidth * down * side), 0);
            for (int t = 0; t < across * down; ++t) {
                FixPicturePlanesForBMP(std::span<const std::uint8_t>(bits).subspan(
                                           static_cast<std::size_t>(t) * 256, 256),
                                       bitWidth, side, tile);
                const int x0 = (t % across) * bitWidth, y0 = (t / across) * side;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < bitWidth; ++x)
                        atlasBits[static_cast<std::size_t>((y0 + y) * atlasBitWidth + x0 + x)] =
                            tile[static_cast<std::size_t>(y * bitWidth + x)];
            }
            atlas.Width = across * side;
            atlas.Height = down * side;
            atlas.Pixels = JoinPlaneBits(atlasBits);
        }
        return true;
    });
}

bool LoadAreaNames(int chunk) {
    return Guarded("LoadAreaNames: ", GraphicsFileName(), [chunk] {
        std::vector<std::uint8_t> bytes;
        LoadCachedChunk(chunk, bytes);
        state.AreaNames.assign(kAreaNameCount, {});
        int count = 0;
        std::string text;
        for (std::size_t i = 2; i < bytes.size() && count < kAreaNameCount;) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                i += 2;
                if (text.empty()) {
                    text += "\r\n"; // an empty line stays part of the next text
                    continue;
                }
                state.AreaNames[static_cast<std::size_t>(count++)] = text;
                text.clear();
                continue;
            }
            text += static_cast<char>(bytes[i++]);
        }
        if (count < kAreaNameCount && !text.empty())
            state.AreaNames[static_cast<std::size_t>(count)] = text;
        return true;
    });
}

bool LoadWolfFonts() {
    state.Fonts.assign(static_cast<std::size_t>(state.FontCount) + 1, WolfFont{});
    for (int k = 1; k <= state.FontCount; ++k) {
        const int chunk = state.FirstFontChunk + k - 1;
        if (!LoadWolfFont(chunk))
            QuitWithMessage("LoadWolfFonts: Error loading font #" + std::to_string(chunk));
    }
    return true;
}

bool LoadWolfFont(int chunk) {
    return Guarded("LoadWolfFont: ", GraphicsFileName(), [chunk] {
        const int k = chunk - state.FirstFontChunk + 1;
        if (k < 1 || k > state.FontCount)
            throw DataError("Chunk " + std::to_string(chunk) + " is not a font");
        if (state.Fonts.size() <= static_cast<std::size_t>(k))
            state.Fonts.resize(static_cast<std::size_t>(k) + 1);
        std::vector<std::uint8_t> bytes;
        LoadCachedChunk(chunk, bytes);
        return ParseFont(bytes, state.Fonts[static_cast<std::size_t>(k)]);
    });
}

bool ConvertTextToFont(int font, const std::string& text, std::uint8_t background,
                       std::uint8_t ink, TextImage& image) {
    return Guarded("ConvertTextToFont: ", "", [&] {
        if (text.empty()) {
            image.Pixels.assign(1, 0);
            return true;
        }
        if (font < 1 || font > state.FontCount ||
            static_cast<std::size_t>(font) >= state.Fonts.size())
            throw DataError("Font " + std::to_string(font) + " does not exist");
        const WolfFont& face = state.Fonts[static_cast<std::size_t>(font)];
        std::vector<std::string> lines;
        for (std::size_t start = 0;;) {
            const auto end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        const auto lineWidth = [&face](const std::string& line) {
            int width = 0;
            for (const char c : line)
                width += face.Widths[static_cast<unsigned char>(c)];
            return width;
        };
        int width = 0;
        for (const auto& line : lines)
            width = std::max(width, lineWidth(line));
        if (width == 0)
            return false;
        width = (width + 3) / 4 * 4;
        const int height = static_cast<int>(lines.size()) * face.Height;
        std::vector<std::uint8_t> pixels(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
        for (std::size_t l = 0; l < lines.size(); ++l) {
            int x = 0;
            for (const char ch : lines[l]) {
                const auto code = static_cast<unsigned char>(ch);
                const int w = face.Widths[code];
                if (w == 0)
                    continue;
                if (!face.HasGlyph[code])
                    throw DataError("Character " + std::to_string(code) + " has no glyph");
                const auto& glyph = face.Glyphs[code];
                for (int y = 0; y < face.Height; ++y)
                    for (int gx = 0; gx < w; ++gx)
                        if (glyph[static_cast<std::size_t>(y * w + gx)] != 0)
                            pixels[(l * static_cast<std::size_t>(face.Height) +
                                    static_cast<std::size_t>(y)) *
                                       static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x + gx)] = ink;
                x += w;
            }
        }
        image.Width = width;
        image.Height = height;
        image.Pixels = std::move(pixels);
        return true;
    });
}

int PictureWidth(int chunk) {
    const int entry = chunk - state.FirstPictureChunk;
    if (entry >= 0 && entry < state.PictureCount)
        return state.PictureTable[static_cast<std::size_t>(entry)].Width;
    const int masked = chunk - state.FirstMaskedChunk;
    if (state.MaskedCount > 0 && masked >= 0 && masked < state.MaskedCount)
        return state.MaskedPictureTable[static_cast<std::size_t>(masked)].Width;
    return 0;
}

int PictureHeight(int chunk) {
    const int entry = chunk - state.FirstPictureChunk;
    if (entry >= 0 && entry < state.PictureCount)
        return state.PictureTable[static_cast<std::size_t>(entry)].Height;
    const int masked = chunk - state.FirstMaskedChunk;
    if (state.MaskedCount > 0 && masked >= 0 && masked < state.MaskedCount)
        return state.MaskedPictureTable[static_cast<std::size_t>(masked)].Height;
    return 0;
}

void ReleaseVGAGRAPH() { state = GraphicsState{}; }

} // namespace velmora
