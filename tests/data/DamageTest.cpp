// Damaged data files: each reader ends in its own message, never a crash.
// One table of damage kinds per reader, applied to a writer-built set.
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"
#include "tools/writers/DataSetWriter.h"

#include <filesystem>
#include <functional>
#include <random>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Byte surgery on a written file.
struct File {
    // Only the path is held. Each call reads or writes the whole file, so a change by one File is
    // seen by the next one made for the same path.
    fs::path path;
    std::string Bytes() const { return test::ReadFile(path.string()); }
    // Reads four bytes, lowest first, without a range check, so at + 3 must lie inside the file.
    // Each char goes through uint8_t because a signed char of 0x80 or more would spread its sign
    // over the upper bits. The top byte is widened to 32 unsigned bits before the shift by 24,
    // which could overflow an int.
    std::uint32_t U32(std::size_t at) const {
        const std::string b = Bytes();
        return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
               (static_cast<std::uint8_t>(b[at + 2]) << 16) |
               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
    }
    // Goes through U32, so four bytes must be there although only the low two are kept.
    std::uint32_t U16(std::size_t at) const { return U32(at) & 0xFFFF; }
    // Stores the low width bytes of value, lowest first: 200 with width 2 becomes C8 00. The file
    // keeps its length, and at() throws when the position is past the end.
    void Put(std::size_t at, std::uint32_t value, int width) const {
        std::string b = Bytes();
        for (int i = 0; i < width; ++i)
            b.at(at + static_cast<std::size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
        test::WriteFile(path.string(), b);
    }
    // Replaces as many bytes as are given, which keeps the length as long as they fit before the
    // end of the file.
    void PutBytes(std::size_t at, const std::string& bytes) const {
        std::string b = Bytes();
        b.replace(at, bytes.size(), bytes);
        test::WriteFile(path.string(), b);
    }
    // Cuts the file on disk without rewriting the rest; a size above the current one would extend
    // it with zeros.
    void Truncate(std::size_t size) const { fs::resize_file(path, size); }
};

// One case, used in the order of its fields: content edits what the writer will encode, damage
// edits the finished files, and action then calls the readers. Use content when the container must
// stay valid around bad data, and damage when the container itself is to be broken.
struct Damage {
    const char* name;
    // Picks the EGA sample, whose files end in .EGT, instead of the VGA one with .TST; the names
    // used in damage must match.
    bool ega;
    std::function<void(DataSetContent&)> content; // changes before writing
    std::function<void(const fs::path&)> damage;  // changes to the written files
    std::function<void()> action;                 // what runs into the damage
    // The complete text, compared exactly, including the file name and offset where the reader
    // gives them.
    std::string message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void NoContentChange(DataSetContent&) {}

// The search has to succeed even on the damaged set, so that the text comes from a reader and not
// from a set that was not found. It is checked with EXPECT because an ASSERT cannot be used in a
// function that returns a value.
std::string RunDamage(const Damage& d, const fs::path& folder) {
    DataSetContent content = SampleDataSet(d.ega);
    d.content(content);
    WriteDataSet(folder.string(), content);
    d.damage(folder);
    EXPECT_TRUE(LoadDataPath(folder.string(), "")) << d.name;
    return test::QuitText(d.action);
}

class DamagedFiles : public ::testing::TestWithParam<Damage> {
protected:
    // The readers keep what they loaded in shared state, so it is released after each case, also
    // when the action stopped halfway.
    void TearDown() override { test::CloseDataSet(); }
};

TEST_P(DamagedFiles, EndInTheReadersMessage) {
    const Damage& d = GetParam();
    test::TempDir dir;
    EXPECT_EQ(RunDamage(d, dir.Path()), d.message);
}

// Offsets inside the sample VGA set's files.
std::size_t MapHeaderAt(const fs::path& f) { return File{f / "MAPHEAD.TST"}.U32(2); }
// Follows two links: byte 2 of MAPHEAD gives the place of the map header, and the first four bytes
// of that header give the place of its first plane.
std::size_t PlaneStart(const fs::path& f) { return File{f / "GAMEMAPS.TST"}.U32(MapHeaderAt(f)); }
// The page directory starts at byte 6 with four bytes per page, so page 2 has its entry at byte
// 14.
std::size_t PageOffset(const fs::path& f, int page) {
    return File{f / "VSWAP.TST"}.U32(6 + static_cast<std::size_t>(page) * 4);
}
// The file opens with two 16-bit numbers, the page count at byte 0 and the first sprite page at
// byte 2.
int PageCount(const fs::path& f) { return static_cast<int>(File{f / "VSWAP.TST"}.U16(0)); }
int FirstSprite(const fs::path& f) { return static_cast<int>(File{f / "VSWAP.TST"}.U16(2)); }

// 0x7FFFFF00 is 2147483392, still positive as a signed 32-bit number, so it gets past a sign check
// and fails at the read. The Carmack copy case puts count 5, near-copy tag A7 and distance 9 right
// behind the length word, when nothing has been output to copy from. The source-cut case sets the
// first plane's stored length, at header byte 12, to 3.
const Damage kMapDamage[] = {
    {"HeaderCut", false, NoContentChange, [](const fs::path& f) { File{f / "MAPHEAD.TST"}.Truncate(50); },
     [] { InitializeGAMEMAPS(); }, "LoadMapHeader: Input past end of data (MAPHEAD.TST at offset 50)"},
    {"SignatureCut", false, NoContentChange, [](const fs::path& f) { File{f / "GAMEMAPS.TST"}.Truncate(5); },
     [] { InitializeGAMEMAPS(); }, "LoadMapHeader: Input past end of file (GAMEMAPS.TST at offset 0)"},
    {"MapHeaderPastTheEnd", false, NoContentChange,
     [](const fs::path& f) { File{f / "MAPHEAD.TST"}.Put(2, 0x7FFFFF00, 4); }, [] { InitializeGAMEMAPS(); },
     "LoadMapData: Input past end of file (GAMEMAPS.TST at offset 2147483392)"},
    {"PlanePastTheEnd", false, NoContentChange,
     [](const fs::path& f) { File{f / "GAMEMAPS.TST"}.Put(MapHeaderAt(f), 0x7FFFFF00, 4); },
     [] { InitializeGAMEMAPS(); LoadMap(0); }, "LoadMap: Input past end of file (GAMEMAPS.TST at offset 2147483392)"},
    {"MapTooLarge", false, NoContentChange,
     [](const fs::path& f) {
         // Width and height are the 16-bit words at bytes 18 and 20 of the map header. The size is
         // checked when the map is loaded, so initialising still works.
         File{f / "GAMEMAPS.TST"}.Put(MapHeaderAt(f) + 18, 200, 2);
         File{f / "GAMEMAPS.TST"}.Put(MapHeaderAt(f) + 20, 200, 2);
     },
     [] { InitializeGAMEMAPS(); LoadMap(0); }, "LoadMap: Map size 200 x 200 is too large (GAMEMAPS.TST)"},
    {"CarmackCopyBeforeTheStart", false, NoContentChange,
     [](const fs::path& f) { File{f / "GAMEMAPS.TST"}.PutBytes(PlaneStart(f) + 2, std::string("\x05\xA7\x09", 3)); },
     [] { InitializeGAMEMAPS(); LoadMap(0); }, "CarmackExpand: Copy from before the start of the output (GAMEMAPS.TST)"},
    {"CarmackSourceCut", false, NoContentChange,
     [](const fs::path& f) { File{f / "GAMEMAPS.TST"}.Put(MapHeaderAt(f) + 12, 3, 2); },
     [] { InitializeGAMEMAPS(); LoadMap(0); }, "CarmackExpand: Input past end of data (GAMEMAPS.TST)"},
    {"RlewRunPastThePlane", false, NoContentChange,
     [](const fs::path& f) {
         // Carmack length 8, then literal words: RLEW length, tag, count 0xFFFF, value.
         File{f / "GAMEMAPS.TST"}.PutBytes(PlaneStart(f),
                                           std::string("\x08\x00\x00\x04\xCD\xAB\xFF\xFF\x01\x00", 10));
     },
     [] { InitializeGAMEMAPS(); LoadMap(0); }, "RLEWExpand: Output index out of range (GAMEMAPS.TST)"},
    {"MissingMap", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeGAMEMAPS(); LoadMap(7); }, "LoadMap: Map 7 is not in the map file (GAMEMAPS.TST)"},
};

// Page offsets come first and page lengths follow, so the first length is at 6 + pages * 4;
// setting it to 100 makes wall 0 too short. Sound entries count from the first sound page, which
// turns 5000 into chunk 5008. The AUDIOMUS cases write a file of their own: 100 bytes cannot hold
// the directory, and 4096 zeros never give it an end.
const Damage kPageDamage[] = {
    {"HeaderCut", false, NoContentChange, [](const fs::path& f) { File{f / "VSWAP.TST"}.Truncate(4); },
     [] { InitializeVSWAP(); }, "LoadSwapFile: Input past end of file (VSWAP.TST at offset 0)"},
    {"DirectoryPastTheEnd", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(0, 60000, 2); }, [] { InitializeVSWAP(); },
     "LoadSwapFile: Input past end of file (VSWAP.TST at offset 6)"},
    {"SoundPastThePages", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(PageOffset(f, PageCount(f) - 1), 5000, 2); },
     [] { InitializeVSWAP(); }, "Unable to load digital sounds: Chunk 5008 is not in the page file (VSWAP.TST)"},
    {"WallPastTheEnd", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(6, 0x7FFFFFF0, 4); },
     [] { InitializeVSWAP(); IndexedPicture p; LoadWall(0, p); }, "LoadVSWAPChunk: Input past end of file (VSWAP.TST at offset 2147483632)"},
    {"WallTooShort", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(6 + static_cast<std::size_t>(PageCount(f)) * 4, 100, 2); },
     [] { InitializeVSWAP(); IndexedPicture p; LoadWall(0, p); }, "LoadWall: Wall chunk 0 is too short (VSWAP.TST)"},
    {"SpriteColumnOutOfRange", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(PageOffset(f, FirstSprite(f)) + 2, 200, 2); },
     [] { InitializeVSWAP(); IndexedPicture p; LoadSprite(PageFile().FirstSpritePage, p); },
     "LoadSprite: Sprite column 200 is out of range (VSWAP.TST)"},
    {"SpritePostOutsideItsChunk", false, NoContentChange,
     [](const fs::path& f) {
         // Offsets inside a sprite count from the start of its chunk, so this base is added to
         // each of them.
         const std::size_t sprite = PageOffset(f, FirstSprite(f));
         const File file{f / "VSWAP.TST"};
         // The word at sprite byte 4 leads to the posts of the first column. The second word of a
         // post says where its pixels are, and 0x7FFF points far outside the chunk.
         file.Put(sprite + file.U16(sprite + 4) + 2, 0x7FFF, 2);
     },
     [] { InitializeVSWAP(); IndexedPicture p; LoadSprite(PageFile().FirstSpritePage, p); },
     "LoadSprite: Sprite pixel outside its chunk (VSWAP.TST)"},
    {"SpritePostOffsetPastTheChunk", false, NoContentChange,
     [](const fs::path& f) { File{f / "VSWAP.TST"}.Put(PageOffset(f, FirstSprite(f)) + 4, 0xFFF0, 2); },
     [] { InitializeVSWAP(); IndexedPicture p; LoadSprite(PageFile().FirstSpritePage, p); },
     "LoadSprite: Input past end of data (VSWAP.TST)"},
    {"AudiomusShorterThanItsDirectory", false, NoContentChange,
     [](const fs::path& f) { test::WriteFile((f / "AUDIOMUS.TST").string(), std::string(100, '\1')); },
     [] { InitializeVSWAP(); }, "Unable to load digital sounds: AUDIOMUS is shorter than its directory (AUDIOMUS.TST)"},
    {"AudiomusDirectoryWithoutEnd", false, NoContentChange,
     [](const fs::path& f) { test::WriteFile((f / "AUDIOMUS.TST").string(), std::string(4096, '\0')); },
     [] { InitializeVSWAP(); }, "Unable to load digital sounds: Input past end of data (AUDIOMUS.TST)"},
    {"MissingSound", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeVSWAP(); std::vector<std::uint8_t> s; LoadSound(40, s); },
     "LoadSound: Digitised sound 40 does not exist (VSWAP.TST)"},
};

// A chunk's length is the next AUDIOHED entry minus its own. Raising entry 1 makes chunk 0 far too
// long, while entries 20 and 0 give it a length of -20. In the dictionary, node 254 is where
// decoding starts, and filling all four of its bytes makes both branches 65535, so the first bit
// fails whichever way it goes.
const Damage kAudioDamage[] = {
    {"ChunkPastTheEnd", false, NoContentChange,
     [](const fs::path& f) { File{f / "AUDIOHED.TST"}.Put(4, 0x7FFFFF00, 4); },
     [] { InitializeAUDIOT(); AudioChunk c; LoadAUDIOTChunk(0, c); }, "LoadAUDIOTChunk: Input past end of file (AUDIOT.TST at offset 0)"},
    {"NegativeLength", false, NoContentChange,
     [](const fs::path& f) { File{f / "AUDIOHED.TST"}.Put(4, 0, 4); File{f / "AUDIOHED.TST"}.Put(0, 20, 4); },
     [] { InitializeAUDIOT(); AudioChunk c; LoadAUDIOTChunk(0, c); },
     "LoadAUDIOTChunk: Chunk 0 has a negative length (AUDIOT.TST)"},
    {"MissingChunk", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeAUDIOT(); AudioChunk c; LoadAUDIOTChunk(11, c); },
     "LoadAUDIOTChunk: Chunk 11 is not in the audio file (AUDIOT.TST)"},
    {"DictionaryCut", true, NoContentChange, [](const fs::path& f) { File{f / "AUDIODCT.EGT"}.Truncate(100); },
     [] { InitializeAUDIOT(); }, "LoadHuffman: Huffman dictionary is shorter than 1024 bytes (AUDIODCT.EGT)"},
    {"DictionaryEmpty", true, NoContentChange, [](const fs::path& f) { File{f / "AUDIODCT.EGT"}.Truncate(0); },
     [] { InitializeAUDIOT(); }, "LoadHuffman: Audio huffman dictionary file not found. (AUDIODCT.EGT)"},
    {"DictionaryNodeInvalid", true, NoContentChange,
     [](const fs::path& f) { File{f / "AUDIODCT.EGT"}.Put(254 * 4, 0xFFFFFFFF, 4); },
     [] { InitializeAUDIOT(); AudioChunk c; LoadAUDIOTChunk(0, c); },
     "modHuffmanExpand.HuffExpand: Huffman node value 65535 is invalid (AUDIOT.EGT and its dictionary AUDIODCT.EGT)"},
};

// Builds a font that is sound except for one glyph offset, so loading gets as far as the glyph
// itself instead of stopping at the length, as the 100-byte font does.
std::vector<std::uint8_t> FontWithGlyphPastTheEnd() {
    FontContent font;
    font.Height = 4;
    font.Widths['A'] = 2;
    // Width 2 times height 4 gives the 8 pixel bytes.
    font.Glyphs['A'] = std::vector<std::uint8_t>(8, 1);
    std::vector<std::uint8_t> bytes = EncodeFont(font, false);
    // A two-byte height comes first, then two bytes per character, lowest first. 'A' is 65, so its
    // offset is at bytes 132 and 133.
    bytes[2 + 'A' * 2] = 0x60; // glyph offset 0xEA60, far past the chunk
    bytes[2 + 'A' * 2 + 1] = 0xEA;
    return bytes;
}

// VGAHEAD has three-byte offsets, so entry 1 is at byte 3. Moving it to 0xFFFFF0 makes chunk 0 run
// past the end, and 0xFFFFFF in entry 0 marks that chunk as sparse. ReplaceChunks goes in before
// writing, so the writer encodes those chunks properly and only their contents are too short.
const Damage kGraphicsDamage[] = {
    {"DictionaryCut", false, NoContentChange, [](const fs::path& f) { File{f / "VGADICT.TST"}.Truncate(1000); },
     [] { InitializeVGAGRAPH(); }, "LoadHuffman: Huffman dictionary is shorter than 1024 bytes (VGADICT.TST)"},
    {"DictionaryEmpty", false, NoContentChange, [](const fs::path& f) { File{f / "VGADICT.TST"}.Truncate(0); },
     [] { InitializeVGAGRAPH(); }, "LoadHuffman: Huffman dictionary file not found. (VGADICT.TST)"},
    {"ChunkPastTheData", false, NoContentChange,
     [](const fs::path& f) { File{f / "VGAHEAD.TST"}.Put(3, 0xFFFFF0, 3); }, [] { InitializeVGAGRAPH(); },
     "LoadChunk: Input past end of file (VGAGRAPH.TST at offset 0)"},
    {"PictureTableSparse", false, NoContentChange,
     [](const fs::path& f) { File{f / "VGAHEAD.TST"}.Put(0, 0xFFFFFF, 3); }, [] { InitializeVGAGRAPH(); },
     "LoadChunk: Tried to load sparse tile at chunk 0"},
    {"NegativeExpandedLength", false, NoContentChange,
     [](const fs::path& f) {
         // U32 also picks up the first byte of the next entry; the mask takes it off again.
         const File head{f / "VGAHEAD.TST"};
         // A chunk starts with its expanded length in four bytes. 0xFFFFFFFB is -5 when read as
         // signed.
         File{f / "VGAGRAPH.TST"}.Put(head.U32(3) & 0xFFFFFF, 0xFFFFFFFB, 4);
     },
     [] { InitializeVGAGRAPH(); }, "ExpandGraphicsChunk: Expanded length -5 is out of range\r\nChunk #1 (VGAGRAPH.TST)"},
    {"HugeExpandedLength", false, NoContentChange,
     [](const fs::path& f) {
         const File head{f / "VGAHEAD.TST"};
         // 0x7FFFFFFF is the largest positive value, so a test for negative lengths alone would
         // let it through; an upper limit has to catch it.
         File{f / "VGAGRAPH.TST"}.Put(head.U32(3) & 0xFFFFFF, 0x7FFFFFFF, 4);
     },
     [] { InitializeVGAGRAPH(); },
     "ExpandGraphicsChunk: Expanded length 2147483647 is out of range\r\nChunk #1 (VGAGRAPH.TST)"},
    {"FontTooShort", false,
     [](DataSetContent& c) { c.Graphics.ReplaceChunks.push_back({1, std::vector<std::uint8_t>(100, 1)}); },
     [](const fs::path&) {}, [] { InitializeVGAGRAPH(); }, "LoadWolfFonts: Error loading font #1"},
    {"GlyphPastTheFont", false,
     [](DataSetContent& c) { c.Graphics.ReplaceChunks.push_back({2, FontWithGlyphPastTheEnd()}); },
     [](const fs::path&) {}, [] { InitializeVGAGRAPH(); }, "LoadWolfFont: Input past end of data (VGAGRAPH.TST)"},
    {"PictureDataShort", false,
     [](DataSetContent& c) { c.Graphics.ReplaceChunks.push_back({4, std::vector<std::uint8_t>(10, 1)}); },
     [](const fs::path&) {}, [] { InitializeVGAGRAPH(); IndexedPicture p; LoadVGAGRAPHPicture(4, p); },
     "FixPicturePlanesForBMP: Input past end of data"},
    {"NotAPicture", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeVGAGRAPH(); IndexedPicture p; LoadVGAGRAPHPicture(1, p); },
     "LoadVGAGRAPHPicture: Chunk 1 is not a picture (VGAGRAPH.TST)"},
    {"MaskedOutsideItsTable", true, NoContentChange, [](const fs::path&) {},
     [] { InitializeVGAGRAPH(); IndexedPicture p; LoadVGAGRAPHMaskPicture(5, p); }, "Invalid masked picture: 5"},
    {"MaskedDataShort", true,
     [](DataSetContent& c) { c.Graphics.ReplaceChunks.push_back({8, std::vector<std::uint8_t>(10, 1)}); },
     [](const fs::path&) {}, [] { InitializeVGAGRAPH(); IndexedPicture p; LoadVGAGRAPHMaskPicture(8, p); },
     "LoadVGAGRAPHMaskPicture: Masked picture data is too short (EGAGRAPH.EGT)"},
    {"EgaPictureDataShort", true,
     [](DataSetContent& c) { c.Graphics.ReplaceChunks.push_back({6, std::vector<std::uint8_t>(10, 1)}); },
     [](const fs::path&) {}, [] { InitializeVGAGRAPH(); IndexedPicture p; LoadVGAGRAPHPicture(6, p); },
     "LoadVGAGRAPHPicture: Picture data is too short (EGAGRAPH.EGT)"},
    {"MissingFont", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeVGAGRAPH(); TextImage t; ConvertTextToFont(7, "A", 0, 1, t); },
     "ConvertTextToFont: Font 7 does not exist"},
    {"MissingChunk", false, NoContentChange, [](const fs::path&) {},
     [] { InitializeVGAGRAPH(); std::vector<std::uint8_t> b; LoadCachedChunk(9999, b); },
     "LoadCachedChunk: Chunk 9999 is not in the graphics file (VGAGRAPH.TST)"},
};

// The outer param is the test framework's info object and its param member is the Damage. The
// names must be plain letters and digits and must not repeat within one table.
const auto kDamageName = [](const auto& param) { return std::string(param.param.name); };
// All four tables run through the same test body. The prefix keeps the names apart, so HeaderCut
// and DictionaryCut may each occur in two tables.
INSTANTIATE_TEST_SUITE_P(Maps, DamagedFiles, ::testing::ValuesIn(kMapDamage), kDamageName);
INSTANTIATE_TEST_SUITE_P(PageFile, DamagedFiles, ::testing::ValuesIn(kPageDamage), kDamageName);
INSTANTIATE_TEST_SUITE_P(Audio, DamagedFiles, ::testing::ValuesIn(kAudioDamage), kDamageName);
INSTANTIATE_TEST_SUITE_P(Graphics, DamagedFiles, ::testing::ValuesIn(kGraphicsDamage), kDamageName);

// Every reader over every file: load everything the set holds.
void ReadEverything() {
    // Opening can fail in two ways: a reader that returns false ends the pass quietly here, while
    // one that quits throws through to the caller.
    if (!test::OpenDataSet(DataPath().GameDataFolder))
        return;
    for (int m = 0; m < GameMaps().MapCount; ++m)
        LoadMap(m);
    AudioChunk chunk;
    // Entries with a negative offset have no chunk to load and are passed over.
    for (int k = 0; k < AudioChunks().AudioChunkCount; ++k)
        if (AudioChunks().AudioOffsets[static_cast<std::size_t>(k)] >= 0)
            LoadAUDIOTChunk(k, chunk);
    IndexedPicture picture;
    // Pictures take up one unbroken run of chunks, so the start and the count are enough to reach
    // each of them.
    for (int c = Graphics().FirstPictureChunk; c < Graphics().FirstPictureChunk + Graphics().PictureCount; ++c)
        LoadVGAGRAPHPicture(c, picture);
    // OpenDataSet does not open the page file for an EGA set, so its page counts must not be used.
    if (DataPath().EgaDataSet)
        return;
    // Walls come first, sprites next and sounds last; the first sprite page decides which loader a
    // page gets.
    for (int c = 0; c < PageFile().FirstSoundPage; ++c)
        c < PageFile().FirstSpritePage ? LoadWall(c, picture) : LoadSprite(c, picture);
    std::vector<std::uint8_t> samples;
    // Sounds go by their own number and not by page.
    for (int s = 0; s < PageFile().DigitisedSoundCount; ++s)
        LoadSound(s, samples);
}

const char* const kFiles[] = {"MAPHEAD", "GAMEMAPS", "AUDIOHED", "AUDIOT", "VGAHEAD",
                              "VGADICT", "VGAGRAPH", "VSWAP"};

// Real sets may carry extra bytes at the end. A reader that worked out a count or length from the
// file size would trip over the 100000 added here.
TEST(DamagedFilesAtLarge, OversizedFilesStillLoad) {
    for (const char* name : kFiles) {
        test::TempDir dir;
        WriteDataSet(dir.Path().string(), SampleDataSet(false));
        const std::string path = dir / (std::string(name) + ".TST");
        test::WriteFile(path, test::ReadFile(path) + std::string(100000, '\x5A'));
        ASSERT_TRUE(LoadDataPath(dir.Path().string(), ""));
        // An empty text means that no reader quit.
        EXPECT_EQ(test::QuitText(ReadEverything), "") << name;
        // Each round has its own folder, so the readers let go of this set before the folder
        // object ends.
        test::CloseDataSet();
    }
}

// Truncated at every tenth of its length or filled with noise: each file
// either still reads or ends in a routine's message.
TEST(DamagedFilesAtLarge, TruncatedAndNoiseEndInAMessage) {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Each of the eight files gets twelve rounds on a freshly written set, so only one file is
    // damaged at a time.
    for (const char* name : kFiles)
        for (int cut = 0; cut < 12; ++cut) {
            test::TempDir dir;
            WriteDataSet(dir.Path().string(), SampleDataSet(false));
            const std::string path = dir / (std::string(name) + ".TST");
            std::string bytes = test::ReadFile(path);
            if (cut < 10) {
                // Multiplies before dividing: 1000 bytes with cut 3 leave 300. Cut 0 empties the
                // file and cut 9 keeps nine tenths.
                bytes.resize(bytes.size() * static_cast<std::size_t>(cut) / 10);
            } else {
                // Rounds 10 and 11 keep the length and replace each byte with the low eight bits
                // of a new number. The generator runs on, so the two rounds get different noise.
                for (auto& b : bytes)
                    b = static_cast<char>(random());
            }
            test::WriteFile(path, bytes);
            if (!LoadDataPath(dir.Path().string(), ""))
                continue; // an empty file is not counted as present
            // Only QuitRequest is caught, whereas QuitText takes any std::exception. A range or
            // memory error raised by damaged data therefore fails the test instead of passing as a
            // message.
            try {
                ReadEverything();
            } catch (const QuitRequest& quit) {
                EXPECT_NE(std::string(quit.what()), "") << name << " " << cut;
            }
            // Reached after a quit as well, when some readers may be open and others not.
            test::CloseDataSet();
        }
}

} // namespace
} // namespace velmora
