// The format rules one at a time, on small writer-built or hand-made files:
// map file forms, plane presence, wall sizes, sprites, the extra sound file,
// audio groups and sparse chunks, Huffman, pictures, tiles, fonts and texts.
#include "core/modGlobal.h"
#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modHuffmanExpand.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "tests/data/DataSetHelpers.h"
#include "tests/support/TestSupport.h"
#include "tools/writers/ByteWriter.h"
#include "tools/writers/DataSetWriter.h"
#include "tools/writers/HuffmanWriter.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Checks the format rules either by handing a decoder a few bytes directly or by changing a sample
// set, writing it to a temporary folder and reading it back. The readers hold the open set in
// global state, so a test that opens several sets closes each before the next. Where a test needs
// a file form the writer is not asked for, it overwrites or patches the written file before the
// set is opened. TearDown also puts back the temp folder setting, which some tests change.
class Formats : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so neither an open set nor a changed temp folder reaches
    // the next test.
    void TearDown() override {
        test::CloseDataSet();
        SetTempFolder(savedTemp);
    }
    // Empties the folder between sets of one test.
    void Reset() {
        test::CloseDataSet();
        // remove_all deletes the folder itself along with its files, so it has to be made again
        // before anything is written.
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
    }
    // Files of an earlier set stay in the folder unless they have the same name. The VGA sample
    // ends in TST and the EGA sample in EGT, and a VGA set wins over an EGA one, so a test that
    // goes from VGA to EGA has to call Reset in between.
    bool Open(const DataSetContent& content) {
        WriteDataSet(dir.Path().string(), content);
        return test::OpenDataSet(dir.Path().string());
    }
    test::TempDir dir;
    // Read when the fixture is constructed, before a test body can change the setting.
    std::string savedTemp = TempFolder();
};

// The writer's content holds 16-bit words and the map reader 32-bit ones. The source is unsigned,
// so 0xFFFF becomes 65535 and not -1.
std::vector<std::int32_t> Widen(const std::vector<std::uint16_t>& plane) {
    return {plane.begin(), plane.end()};
}

// ---- Maps ----

struct MapForm {
    const char* name;
    MapHeaderForm form;
    // Selects the MAPTEMP kind of map file; the reader has to report the same through
    // MapFileIsTemp.
    bool rlewOnly;
    int planes;
    // Room for the name in each map header, in characters; a longer name is cut to it.
    int nameLength;
};
// googletest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const MapForm& f, std::ostream* os) { *os << f.name; }

// Formats already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MapForms : public Formats, public ::testing::WithParamInterface<MapForm> {};

// Writes the sample maps in one header form and checks that the reader finds out the form, plane
// count and name length from the files alone.
TEST_P(MapForms, RoundTrip) {
    const MapForm& form = GetParam();
    DataSetContent content = SampleDataSet(false);
    content.Maps.Form = form.form;
    content.Maps.RlewOnly = form.rlewOnly;
    content.Maps.PlaneCount = form.planes;
    content.Maps.NameLength = form.nameLength;
    for (auto& map : content.Maps.Maps) {
        // Puts "NNNNN " in front of the name. With a name length of 8 that leaves room for at most
        // two characters of the old name, so the shortest form also exercises the cut.
        map.Name = std::string(static_cast<std::size_t>(form.nameLength), 'N').substr(0, 5) + " " + map.Name;
        // Drops planes beyond the form's count, or adds planes filled with 7, which cannot be
        // mistaken for the zeros of an absent plane.
        map.Planes.resize(static_cast<std::size_t>(form.planes),
                          std::vector<std::uint16_t>(static_cast<std::size_t>(map.Width * map.Height), 7));
    }
    ASSERT_TRUE(Open(content));
    EXPECT_EQ(DataPath().MapFileIsTemp, form.rlewOnly);
    EXPECT_EQ(GameMaps().PlaneCount, form.planes);
    EXPECT_EQ(GameMaps().MapNameLength, form.nameLength);
    for (int m = 0; m < 2; ++m) {
        ASSERT_TRUE(LoadMap(m));
        const MapContent& map = content.Maps.Maps[static_cast<std::size_t>(m)];
        // The name is expected cut to the header's room, not rejected.
        EXPECT_EQ(GameMaps().MapName, map.Name.substr(0, static_cast<std::size_t>(form.nameLength)));
        ASSERT_EQ(GameMaps().MapPlanes.size(), static_cast<std::size_t>(form.planes));
        for (int p = 0; p < form.planes; ++p)
            EXPECT_EQ(GameMaps().MapPlanes[static_cast<std::size_t>(p)],
                      Widen(map.Planes[static_cast<std::size_t>(p)]))
                << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MapForms,
    ::testing::Values(MapForm{"Gamemaps", MapHeaderForm::Plain, false, 3, 16},
                      MapForm{"Maptemp", MapHeaderForm::Plain, true, 3, 16},
                      MapForm{"Ted6v10", MapHeaderForm::Ted6v10, false, 2, 16},
                      MapForm{"Ted6v11", MapHeaderForm::Ted6v11, false, 4, 32},
                      MapForm{"Ted6v11Maptemp", MapHeaderForm::Ted6v11, true, 3, 8}),
    [](const auto& param) { return std::string(param.param.name); });

// Plane 1 is absent in both rounds, which makes plane 2 start exactly where plane 0 ends. In a VGA
// set plane 2 then counts as absent too, while in an EGA set it is read normally.
TEST_F(Formats, AbsentPlanesDecodeAsZerosAndEgaPlaneTwoMayFollowPlaneZero) {
    for (const bool ega : {false, true}) {
        DataSetContent content = SampleDataSet(ega);
        MapContent& map = content.Maps.Maps[0];
        map.Planes[1].clear(); // written absent: plane 2 starts where plane 0 ends
        ASSERT_TRUE(Open(content));
        ASSERT_TRUE(LoadMap(0));
        // An absent plane still comes back at full size, 64 * 64 words, so callers can index it
        // like the others.
        const std::vector<std::int32_t> zeros(64 * 64, 0);
        EXPECT_EQ(GameMaps().MapPlanes[0], Widen(map.Planes[0]));
        EXPECT_EQ(GameMaps().MapPlanes[1], zeros);
        EXPECT_EQ(GameMaps().MapPlanes[2], ega ? Widen(map.Planes[2]) : zeros) << "ega " << ega;
        Reset();
    }
}

// The header lists 1000, 2000, 0 and 3000. Counting ends at the 0, so there are two maps and the
// offset 3000 is not looked at.
TEST_F(Formats, MapCountStopsAtTheFirstOffsetThatIsNotPositive) {
    ByteWriter head;
    head.U16(0xABCD);
    for (const std::uint32_t offset : {1000u, 2000u, 0u, 3000u})
        head.U32(offset);
    // Fills the table up to 100 offsets after the four written above.
    head.Zeros(96 * 4);
    ByteWriter data;
    data.Text("TED5v1.0");
    // The file is padded to 3200 bytes so that offsets 1000 and 2000 lie inside it; the map
    // headers found there are all zeros.
    data.Zeros(3200 - data.Size());
    DataSetContent content = SampleDataSet(false);
    // The whole sample is written first because the path search needs the other files too; the two
    // map files are then replaced.
    WriteDataSet(dir.Path().string(), content);
    WriteBinaryFile(dir / "MAPHEAD.TST", head.Take());
    WriteBinaryFile(dir / "GAMEMAPS.TST", data.Take());
    ASSERT_TRUE(LoadDataPath(dir.Path().string(), ""));
    ASSERT_TRUE(InitializeGAMEMAPS());
    EXPECT_EQ(GameMaps().MapCount, 2);
    // A map whose first plane has neither start nor length is not loaded.
    EXPECT_FALSE(LoadMap(0));
}

TEST(MapNames, CutAtNulAndTrimmed) {
    // The length is given because a string made from the literal alone would end at the NUL, and
    // the blanks after it would not be tested.
    EXPECT_EQ(CleanMapName(std::string("Map 1\0          ", 16)), "Map 1");
    EXPECT_EQ(CleanMapName("  Lead  "), "Lead");
    EXPECT_EQ(CleanMapName(std::string(16, ' ')), "");
}

// The last argument is the output length in bytes. Words are stored low byte first, and a tag in
// the high byte turns the low byte into a count.
TEST(Carmack, TagEscapesAndCopies) {
    std::vector<std::uint8_t> out;
    // A literal whose high byte is the near tag.
    ASSERT_TRUE(CarmackExpand(std::vector<std::uint8_t>{0x00, 0xA7, 0x12}, out, 2));
    // A count of 0 before the tag means a literal: the low byte 0x12 follows, which makes the word
    // 0xA712.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x12, 0xA7}));
    // One word, then a near copy of 5 words from 1 word back repeats it.
    ASSERT_TRUE(CarmackExpand(std::vector<std::uint8_t>{0x34, 0x12, 5, 0xA7, 1}, out, 12));
    // The copy overlaps its own output, so it has to go word by word from the front: each copied
    // word is the source of the next. One literal and five copies make 6 words, or 12 bytes.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12,
                                              0x34, 0x12, 0x34, 0x12}));
    // A far copy of 2 words from word 0, and a far-tag literal.
    ASSERT_TRUE(CarmackExpand(
        std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04, 2, 0xA8, 0, 0, 0x00, 0xA8, 0x55}, out, 10));
    // A far copy counts from the start of the output, not back from the current position. Two
    // literal words, two copied and one escaped make 5 words, or 10 bytes.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 0x55, 0xA8}));
}

TEST(Rlew, RunsAndAZeroCount) {
    // Filled with 0xEE and two bytes longer than the expanded data, to show where writing stops.
    std::vector<std::uint8_t> out(10, 0xEE);
    // Length 8 bytes: a run of 0 words, then a run of 3 words of 0x0201, then 0x0403.
    const std::vector<std::uint8_t> source{8, 0, 0xCD, 0xAB, 0, 0, 9, 9, 0xCD, 0xAB, 3, 0,
                                           1, 2, 3, 4};
    ASSERT_TRUE(RLEWExpand(source, out, 0xABCD));
    // The run of 0 words still uses up its value word 0x0909 but writes nothing. Three words of
    // 0x0201 and one of 0x0403 make the 8 bytes the first word announces, and the last two bytes
    // stay 0xEE.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 1, 2, 1, 2, 3, 4, 0xEE, 0xEE}));
}

TEST_F(Formats, RealMapsReEncodedDecodeToTheSamePlanes) {
    for (const char* set : {"wolf3d-shareware-1.4", "sod-demo"}) {
        const std::string folder = test::GameDataFolder(set);
        // Skipping leaves the whole test, not just this round of the loop.
        if (folder.empty())
            GTEST_SKIP() << "data set " << set << " not found";
        ASSERT_TRUE(test::OpenDataSet(folder));
        DataSetContent content = SampleDataSet(false);
        content.Maps.Maps.clear();
        // The real set's own tag is used for encoding again, so words equal to the tag need
        // escaping here just as they did there.
        content.Maps.RlewTag = GameMaps().RlewTag;
        // Holds copies, because GameMaps() is overwritten by each LoadMap and again when the
        // rewritten set is opened.
        std::vector<std::vector<std::vector<std::int32_t>>> original;
        for (int m = 0; m < GameMaps().MapCount; ++m) {
            ASSERT_TRUE(LoadMap(m));
            MapContent map{GameMaps().MapName, GameMaps().MapWidth, GameMaps().MapHeight, {}};
            // Narrows the planes back to 16-bit words for the writer. The comparison below uses
            // the copies that were not narrowed, so a value lost here would show.
            for (const auto& plane : GameMaps().MapPlanes)
                map.Planes.emplace_back(plane.begin(), plane.end());
            content.Maps.Maps.push_back(map);
            original.push_back(GameMaps().MapPlanes);
        }
        test::CloseDataSet();
        ASSERT_TRUE(Open(content));
        ASSERT_EQ(GameMaps().MapCount, static_cast<int>(original.size()));
        for (int m = 0; m < GameMaps().MapCount; ++m) {
            ASSERT_TRUE(LoadMap(m));
            EXPECT_EQ(GameMaps().MapPlanes, original[static_cast<std::size_t>(m)]) << set << " " << m;
            EXPECT_EQ(GameMaps().MapName, content.Maps.Maps[static_cast<std::size_t>(m)].Name);
        }
        test::CloseDataSet();
    }
}

// ---- Page file ----

TEST_F(Formats, WallSizeFollowsChunkZero) {
    // The first chunk of the page file is a wall of 64 * 64 = 4096 or 128 * 128 = 16384 bytes, and
    // the reader has to report the matching side for walls and sprites alike.
    for (const int size : {64, 128}) {
        DataSetContent content = SampleDataSet(false);
        const auto area = static_cast<std::size_t>(size * size);
        content.Pages.WallSize = size;
        content.Pages.Walls = {std::vector<std::uint8_t>(area), {}};
        // 251 does not divide into the row length, so rows differ from one another and a swapped
        // row or column is noticed.
        for (std::size_t i = 0; i < area; ++i)
            content.Pages.Walls[0][i] = static_cast<std::uint8_t>(i % 251);
        // 255 marks a transparent sprite pixel. Only two pixels are left opaque, in the first and
        // last columns, so the columns between them hold no posts.
        std::vector<std::uint8_t> sprite(area, 255);
        sprite[area - 1] = 9; // bottom-right corner only
        sprite[static_cast<std::size_t>(size)] = 3; // row 1, column 0
        content.Pages.Sprites = {sprite};
        ASSERT_TRUE(Open(content));
        EXPECT_EQ(PageFile().WallSize, size);
        EXPECT_EQ(PageFile().SpriteSize, size);
        IndexedPicture picture;
        ASSERT_TRUE(LoadWall(0, picture));
        EXPECT_EQ(picture.Pixels, content.Pages.Walls[0]);
        ASSERT_TRUE(LoadSprite(PageFile().FirstSpritePage, picture));
        EXPECT_EQ(picture.Width, size);
        EXPECT_EQ(picture.Pixels, sprite);
        test::CloseDataSet();
    }
}

TEST_F(Formats, SpritePostsLeaveGapsTransparent) {
    // Column 5 with posts over rows 10-19 and 30-39, built by hand.
    ByteWriter chunk;
    // The first and last column are both 5, so the chunk has one column offset. These three words
    // take 6 bytes, which is why the post list starts at offset 6.
    chunk.U16(5);
    chunk.U16(5);
    chunk.U16(6); // the post list follows
    // Two posts of three words each and the closing zero take 14 bytes after the 6 of the header,
    // so the pixels start at byte 20.
    const std::size_t pixels = 6 + 14;
    // A post is its end row times 2, a pixel offset, and its start row times 2. The end row is
    // exclusive: 20 for rows 10-19.
    chunk.U16(20 * 2);
    // The offset is stored less the start row, so that adding the row gives the pixel's place: 20
    // - 10 = 10, and row 10 reads byte 20.
    chunk.U16(static_cast<std::uint32_t>(pixels - 10));
    chunk.U16(10 * 2);
    chunk.U16(40 * 2);
    // The second post's pixels follow the first ten: 20 - 30 + 10 = 0, so row 30 reads byte 30.
    chunk.U16(static_cast<std::uint32_t>(pixels - 30 + 10));
    chunk.U16(30 * 2);
    // A zero in place of an end row closes the post list.
    chunk.U16(0);
    for (int i = 0; i < 20; ++i)
        chunk.U8(static_cast<std::uint32_t>(100 + i));
    DataSetContent content = SampleDataSet(false);
    // One fully transparent sprite is written to get a sprite page whose table entries can be
    // redirected.
    content.Pages.Sprites = {std::vector<std::uint8_t>(64 * 64, 255)};
    WriteDataSet(dir.Path().string(), content);
    // Point the sprite page at the hand-made chunk, appended to the file.
    std::string file = test::ReadFile(dir / "VSWAP.TST");
    // The casts to unsigned char matter where char is signed: a byte of 128 or more would
    // otherwise turn negative.
    const int pageCount = static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8);
    const int firstSprite = static_cast<unsigned char>(file[2]);
    // After three header words come a 4-byte offset for each page and then a 2-byte length for
    // each page. With 10 pages, page 2 would have its offset at 6 + 2 * 4 = 14 and its length at 6
    // + 40 + 4 = 50.
    const std::size_t lengthAt = 6 + static_cast<std::size_t>(pageCount) * 4 + static_cast<std::size_t>(firstSprite) * 2;
    const std::size_t offsetAt = 6 + static_cast<std::size_t>(firstSprite) * 4;
    // Taken before the chunk is appended, so it is the position where the chunk will start.
    const std::size_t offset = file.size();
    const std::vector<std::uint8_t> bytes = chunk.Take();
    file.append(bytes.begin(), bytes.end());
    for (int b = 0; b < 4; ++b)
        file[offsetAt + static_cast<std::size_t>(b)] = static_cast<char>((offset >> (8 * b)) & 0xFF);
    // The chunk is 20 bytes of tables and 20 pixels, 40 in all, so its length fits in the low
    // byte.
    file[lengthAt] = static_cast<char>(bytes.size());
    file[lengthAt + 1] = 0;
    test::WriteFile(dir / "VSWAP.TST", file);
    ASSERT_TRUE(test::OpenDataSet(dir.Path().string()));
    IndexedPicture picture;
    ASSERT_TRUE(LoadSprite(firstSprite, picture));
    for (int row = 0; row < 64; ++row) {
        // Rows 10-19 give 100-109 and rows 30-39 give 110-119, in step with the 20 pixel bytes;
        // the other rows of the column stay transparent.
        const int expected = row >= 10 && row < 20 ? 100 + row - 10 : row >= 30 && row < 40 ? 110 + row - 30 : 255;
        EXPECT_EQ(picture.Pixels[static_cast<std::size_t>(row * 64 + 5)], expected) << row;
    }
    // The column beside the only drawn one has to stay empty even at a row where a post exists.
    EXPECT_EQ(picture.Pixels[10 * 64 + 4], 255);
}

// The seed shifts where the sequence starts, so sounds returned in the wrong order are noticed:
// seed 7 begins with 119 and seed 8 with 136.
std::vector<std::uint8_t> Samples(std::size_t count, int seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed) * 17) & 0xFF);
    return bytes;
}

struct ExtraCase {
    const char* name;
    // Selects the wider table entries, which can hold a sound length above 65535.
    bool longEntries;
    int pageFileSounds; // -1: no sound information chunk
    // Whether the extra sounds take over numbering from 0 instead of following the page file's
    // sounds.
    bool replaces;
};
void PrintTo(const ExtraCase& c, std::ostream* os) { *os << c.name; }

class ExtraSounds : public Formats, public ::testing::WithParamInterface<ExtraCase> {};

TEST_P(ExtraSounds, NumberedAfterThePageFilesOrReplacingThem) {
    const ExtraCase& c = GetParam();
    DataSetContent content = SampleDataSet(false);
    content.Pages.WithSoundInfo = c.pageFileSounds >= 0;
    // Leaves no spare entries in the sound table, so that the counts below follow from the sounds
    // alone.
    content.Pages.UnusedSoundEntries = 0;
    content.Pages.Sounds.clear();
    // Runs no rounds for -1, so a file without sound information has no sounds either. The lengths
    // differ by one, so mixed-up sounds also differ in size.
    for (int s = 0; s < c.pageFileSounds; ++s)
        content.Pages.Sounds.push_back(Samples(1000 + static_cast<std::size_t>(s), s));
    // The second extra sound spans two pages; with long entries, beyond 16 bits.
    const std::size_t big = c.longEntries ? 70000 : 6000;
    // With pages of 4096 bytes the first sound fills one page exactly, the second needs 2 pages
    // for 6000 bytes or 18 for 70000, and the third uses a small part of one.
    content.ExtraSounds = ExtraSoundContent{{Samples(4096, 7), Samples(big, 8), Samples(10, 9)}, c.longEntries};
    ASSERT_TRUE(Open(content));
    const PageFileState& pages = PageFile();
    // With three page file sounds the extra ones are numbered 3 to 5. When they replace them, or
    // there is no sound information at all, they are 0 to 2.
    const int before = c.replaces ? 0 : c.pageFileSounds;
    EXPECT_EQ(pages.FirstExtraSound, before);
    EXPECT_EQ(pages.DigitisedSoundCount, before + 3);
    std::vector<std::uint8_t> samples;
    for (int s = 0; s < before; ++s) {
        ASSERT_TRUE(LoadSound(s, samples));
        EXPECT_EQ(samples, content.Pages.Sounds[static_cast<std::size_t>(s)]);
    }
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(LoadSound(before + s, samples)) << s;
        EXPECT_EQ(samples, content.ExtraSounds->Sounds[static_cast<std::size_t>(s)]) << s;
    }
    // Chunks after the page file's come from AUDIOMUS.
    // Pages 1 + (2 or 18) + 1, then the sound information chunk.
    EXPECT_EQ(pages.FirstExtraPage + (c.longEntries ? 21 : 5), pages.PageCount);
}

INSTANTIATE_TEST_SUITE_P(Audiomus, ExtraSounds,
                         ::testing::Values(ExtraCase{"ShortAfterThree", false, 3, false},
                                           ExtraCase{"LongAfterTwo", true, 2, false},
                                           ExtraCase{"ShortReplacingOne", false, 1, true},
                                           ExtraCase{"LongWithoutSoundInfo", true, -1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Formats, WithoutAudiomusEveryChunkComesFromThePageFile) {
    ASSERT_TRUE(Open(SampleDataSet(false)));
    EXPECT_EQ(PageFile().ExtraSoundFile, nullptr);
    // The extra range starts at the page count, so no valid page number falls into it.
    EXPECT_EQ(PageFile().FirstExtraPage, PageFile().PageCount);
    EXPECT_EQ(LoadVSWAPChunk(PageFile().PageCount - 1).size(), 3u * 4u + 2u * 4u);
}

TEST_F(Formats, PageFileWithoutSoundInformationHasNoSounds) {
    DataSetContent content = SampleDataSet(false);
    content.Pages.WithSoundInfo = false;
    ASSERT_TRUE(Open(content));
    // The sound range starts past the last page and is therefore empty.
    EXPECT_EQ(PageFile().FirstSoundPage, PageFile().PageCount);
    EXPECT_EQ(PageFile().DigitisedSoundCount, 0);
    // The table keeps one entry even without sounds, so its size is not the number of sounds.
    ASSERT_EQ(PageFile().SoundInfoTable.size(), 1u);
    std::vector<std::uint8_t> samples;
    EXPECT_FALSE(LoadSound(0, samples));
}

// ---- Audio ----

TEST(AudioGroups, FirstMusicChunkRule) {
    // Turns chunk sizes into an offset list one entry longer: sizes 50 and 60 give offsets 0, 50
    // and 110.
    const auto offsets = [](std::vector<int> sizes) {
        std::vector<std::int32_t> result{0};
        for (const int size : sizes)
            result.push_back(size < 0 ? -1 : result.back() + size);
        return result;
    };
    // Chunks 2 to 5 are tiny, the one of 4 bytes included, and chunk 6 with 900 bytes is the first
    // large one after them.
    EXPECT_EQ(FindFirstMusicChunk(offsets({50, 60, 0, 0, 0, 4, 900, 800}), 8, false), 6);
    // EGA sets move a transition at k mod 3 = 2 one chunk on.
    EXPECT_EQ(FindFirstMusicChunk(offsets({50, 0, 0, 0, 0, 700, 800}), 7, false), 5);
    // The large chunk is number 5, and 5 mod 3 = 2, so the start moves to 6.
    EXPECT_EQ(FindFirstMusicChunk(offsets({50, 0, 0, 0, 0, 700, 800}), 7, true), 6);
    // Without a run of tiny chunks there is no music start.
    EXPECT_EQ(FindFirstMusicChunk(offsets({50, 60, 70, 80}), 4, false), 0);
    // The last transition wins.
    EXPECT_EQ(FindFirstMusicChunk(offsets({9, 0, 9, 9, 0, 0, 9, 9}), 8, false), 6);
}

TEST_F(Formats, AudioHeaderOf301OffsetsHolds300Chunks) {
    DataSetContent content = SampleDataSet(false);
    content.Audio.Chunks.assign(300, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(Open(content));
    // The header holds one offset more than there are chunks, because the last one marks the end
    // of the final chunk.
    EXPECT_EQ(fs::file_size(dir / "AUDIOHED.TST"), 4u * 301u);
    EXPECT_EQ(AudioChunks().AudioChunkCount, 300);
}

TEST_F(Formats, SparseAudioChunkExtendsTheOneBefore) {
    DataSetContent content = SampleDataSet(false);
    content.Audio.Chunks[5] = std::nullopt;
    ASSERT_TRUE(Open(content));
    AudioChunk chunk;
    ASSERT_TRUE(LoadAUDIOTChunk(4, chunk));
    // Length is the written size, while Bytes comes back one byte longer, so the two are not
    // interchangeable for a chunk in front of a sparse one.
    EXPECT_EQ(chunk.Length, static_cast<int>(content.Audio.Chunks[4]->size()));
    EXPECT_EQ(chunk.Bytes.size(), content.Audio.Chunks[4]->size() + 1);
    // Asking for the sparse chunk itself ends the program with a message, where other failures
    // return false.
    EXPECT_EQ(test::QuitText([&] { LoadAUDIOTChunk(5, chunk); }),
              "LoadAUDIOTChunk: Tried to load sparse tile at chunk 5");
}

TEST_F(Formats, HuffmanAudioChunkOfFewerThanFiveBytesReportsNoLength) {
    DataSetContent content = SampleDataSet(true);
    ASSERT_TRUE(Open(content));
    // Patch chunk 6 (an empty placeholder) into 3 raw bytes by moving the
    // following offsets is not needed: write a set whose chunk 0 is 3 bytes.
    test::CloseDataSet();
    AudioContent audio = content.Audio;
    WriteDataSet(dir.Path().string(), content);
    // Encodes the same audio again to get the raw file images. The dictionary already in the
    // folder is kept, so chunks from this call have to match it.
    const AudioFiles files = WriteAudioFiles(audio);
    std::vector<std::uint8_t> data = files.Data;
    std::vector<std::uint8_t> header = files.Header;
    // Insert 3 bytes as a new chunk 0.
    data.insert(data.begin(), {0x10, 0x20, 0x30});
    ByteWriter newHeader;
    // The new chunk starts at 0 and the old offsets all move up by 3. Old offsets 0 and n become 3
    // and n + 3, which makes the old chunk 0 chunk 1.
    newHeader.U32(0);
    for (std::size_t i = 0; i + 4 <= header.size(); i += 4) {
        // The top byte is cast before the shift because a value of 128 or more shifted by 24 would
        // not fit in an int.
        const std::uint32_t offset = header[i] | (header[i + 1] << 8) | (header[i + 2] << 16) |
                                     (static_cast<std::uint32_t>(header[i + 3]) << 24);
        newHeader.U32(offset + 3);
    }
    WriteBinaryFile(dir / "AUDIOT.EGT", data);
    WriteBinaryFile(dir / "AUDIOHED.EGT", newHeader.Take());
    ASSERT_TRUE(test::OpenDataSet(dir.Path().string()));
    AudioChunk chunk;
    ASSERT_TRUE(LoadAUDIOTChunk(0, chunk));
    // Such a short chunk still loads successfully; only the length shows that it holds nothing
    // usable.
    EXPECT_EQ(chunk.Length, 0);
    ASSERT_TRUE(LoadAUDIOTChunk(1, chunk));
    // Chunk 1 decoding to the former chunk 0 shows that the moved offsets are right.
    EXPECT_EQ(chunk.Bytes, *content.Audio.Chunks[0]);
}

// ---- Huffman ----

HuffmanNodes TwoLeafDictionary() {
    // Only the head node is filled, and both its branches are bytes, so each bit gives one output
    // byte: 0 gives 65 and 1 gives 66.
    HuffmanNodes nodes{};
    nodes[kHuffmanHeadNode] = {65, 66};
    return nodes;
}

TEST(Huffman, DecodesLowestBitFirst) {
    std::vector<std::uint8_t> out;
    std::int64_t expected = 3;
    // 0x05 is 00000101 in binary. Read from the lowest bit it gives 1, 0, 1, and the expected
    // length of 3 leaves the other five bits unread.
    ASSERT_TRUE(HuffExpand(std::vector<std::uint8_t>{0x05}, out, expected, TwoLeafDictionary(), false));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{66, 65, 66}));
    // An expected length of 0 decodes nothing.
    out.clear();
    expected = 0;
    ASSERT_TRUE(HuffExpand(std::vector<std::uint8_t>{0xFF}, out, expected, TwoLeafDictionary(), false));
    EXPECT_TRUE(out.empty());
    // Data that ends early leaves the rest as it was.
    out.assign(12, 7);
    expected = 12;
    ASSERT_TRUE(HuffExpand(std::vector<std::uint8_t>{0x00}, out, expected, TwoLeafDictionary(), false));
    // One input byte holds eight codes, so eight bytes are written. Running out of input is not a
    // failure, and the output keeps its size of 12.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{65, 65, 65, 65, 65, 65, 65, 65, 7, 7, 7, 7}));
}

TEST(Huffman, GrowKeepsDecodingPastTheExpectedLength) {
    std::vector<std::uint8_t> out;
    std::int64_t expected = 2;
    // With the last argument true, expected is also a result: it comes back as the number of bytes
    // decoded.
    ASSERT_TRUE(HuffExpand(std::vector<std::uint8_t>{0xFF, 0x00}, out, expected, TwoLeafDictionary(), true));
    // Stops at the last byte once at least the expected length is out.
    EXPECT_EQ(expected, 8);
    // The whole of 0xFF is decoded although two bytes were asked for. The final 0x00 adds nothing,
    // or there would be 65s at the end.
    EXPECT_EQ(out, std::vector<std::uint8_t>(8, 66));
}

TEST(Huffman, WriterDictionaryRoundTripsAnyData) {
    const std::vector<std::uint8_t> text{'v', 'e', 'l', 'm', 'o', 'r', 'a', 0, 255, 'v', 'v'};
    const HuffmanNodes nodes = BuildHuffmanDictionary({text});
    const auto packed = HuffCompress(text, nodes);
    EXPECT_LT(packed.size(), text.size());
    std::vector<std::uint8_t> out;
    std::int64_t expected = static_cast<std::int64_t>(text.size());
    ASSERT_TRUE(HuffExpand(packed, out, expected, nodes, false));
    EXPECT_EQ(out, text);
    // Bytes absent from the fitted data still have codes.
    const std::vector<std::uint8_t> other{1, 2, 3, 200};
    // The length is passed by reference, so it is set again before each call.
    expected = 4;
    out.clear();
    ASSERT_TRUE(HuffExpand(HuffCompress(other, nodes), out, expected, nodes, false));
    EXPECT_EQ(out, other);
    EXPECT_EQ(ParseHuffmanDictionary(HuffmanDictionaryBytes(nodes))[254].Bit0, nodes[254].Bit0);
}

TEST(Huffman, InvalidNodeEndsTheProgram) {
    HuffmanNodes nodes{};
    // The input byte 0 takes the zero branch straight to 600, which is neither a byte value nor a
    // node of the table; the valid 66 is not reached.
    nodes[kHuffmanHeadNode] = {600, 66};
    std::vector<std::uint8_t> out;
    std::int64_t expected = 1;
    EXPECT_EQ(test::QuitText([&] { HuffExpand(std::vector<std::uint8_t>{0}, out, expected, nodes, false); }),
              "modHuffmanExpand.HuffExpand: Huffman node value 600 is invalid");
}

// ---- Graphics ----

TEST(PicturePlanes, FourPlanesBecomeRows) {
    // Planes 0-3 of 2 bytes each: a b, c d, e f, g h.
    const std::vector<std::uint8_t> planes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    std::vector<std::uint8_t> rows;
    ASSERT_TRUE(FixPicturePlanesForBMP(planes, 8, 1, rows));
    // Pixel x comes from plane x mod 4, so the first bytes of the four planes, a c e g, come
    // before their second bytes, b d f h.
    EXPECT_EQ(std::string(rows.begin(), rows.end()), "acegbdfh");
    // Two rows of 8 pixels need 16 bytes and the planes hold 8, which ends the program rather than
    // returning false.
    EXPECT_EQ(test::QuitText([&] { FixPicturePlanesForBMP(planes, 8, 2, rows); }),
              "FixPicturePlanesForBMP: Input past end of data");
}

TEST_F(Formats, TileAtlasPlacesTilesByColumnAndRow) {
    for (const bool ega : {false, true}) {
        DataSetContent content = SampleDataSet(ega);
        std::vector<IndexedPicture> tiles;
        const int count = ega ? 104 : 35;
        for (int t = 0; t < count; ++t) {
            IndexedPicture tile{8, 8, std::vector<std::uint8_t>(64)};
            // Neighbouring tiles start 3 apart, so a tile put in its neighbour's place is noticed.
            // EGA pixels have 16 colours, hence the smaller range.
            for (int i = 0; i < 64; ++i)
                tile.Pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((t * 3 + i) % (ega ? 16 : 256));
            tiles.push_back(tile);
        }
        // Extra[0] is the first chunk after the pictures, which is why the atlas is loaded from
        // PictureChunkEnd.
        content.Graphics.Extra[0].Bytes = EncodeTiles(tiles, ega);
        ASSERT_TRUE(Open(content));
        IndexedPicture atlas;
        ASSERT_TRUE(LoadTileAtlas(Graphics().PictureChunkEnd, atlas));
        // The atlas is 8 tiles wide for EGA, giving 13 rows for 104 tiles, and 5 wide for VGA,
        // giving 7 rows for 35. VGA tile 7 is in column 2 of row 1, so its first pixel is at x 16,
        // y 8.
        const int across = ega ? 8 : 5;
        ASSERT_EQ(atlas.Width, across * 8);
        for (int t = 0; t < count; ++t)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(atlas.Pixels[static_cast<std::size_t>(((t / across) * 8 + y) * atlas.Width + (t % across) * 8 + x)],
                              tiles[static_cast<std::size_t>(t)].Pixels[static_cast<std::size_t>(y * 8 + x)])
                        << "ega " << ega << " tile " << t;
        Reset();
    }
}

TEST_F(Formats, TextImageWidthsLinesAndBackground) {
    DataSetContent content = SampleDataSet(false);
    FontContent font;
    font.Height = 10;
    // The glyphs are solid, so every pixel of a character is drawn and the edges of the text show
    // exactly.
    for (const auto& [c, w] : {std::pair{'A', 8}, {'B', 8}, {'C', 5}}) {
        font.Widths[static_cast<std::size_t>(c)] = w;
        font.Glyphs[static_cast<std::size_t>(c)] = std::vector<std::uint8_t>(static_cast<std::size_t>(w * 10), 1);
    }
    font.Widths[200] = 4; // a width without a glyph
    content.Graphics.Fonts = {font};
    ASSERT_TRUE(Open(content));
    TextImage image;
    // The 3 is the background colour and the 9 the text colour. The lines are 8 + 8 = 16 and 5
    // pixels wide, so the image takes the wider one and two lines of 10 rows.
    ASSERT_TRUE(ConvertTextToFont(1, "AB\r\nC", 3, 9, image));
    EXPECT_EQ(image.Width, 16);
    EXPECT_EQ(image.Height, 20);
    for (int x = 0; x < 16; ++x) {
        // Row 15 lies in the second line: C covers x 0-4 and the background fills the rest. Row 5
        // lies in the first line, which A and B fill completely.
        EXPECT_EQ(image.Pixels[static_cast<std::size_t>(15 * 16 + x)], x < 5 ? 9 : 3) << x;
        EXPECT_EQ(image.Pixels[static_cast<std::size_t>(5 * 16 + x)], 9) << x;
    }
    // Widths round up to a multiple of 4.
    ASSERT_TRUE(ConvertTextToFont(1, "C", 3, 9, image));
    EXPECT_EQ(image.Width, 8);
    // An empty text gives one byte and leaves the sizes alone.
    image.Width = 77;
    ASSERT_TRUE(ConvertTextToFont(1, "", 3, 9, image));
    EXPECT_EQ(image.Pixels.size(), 1u);
    EXPECT_EQ(image.Width, 77);
    // A text of width 0 draws nothing.
    EXPECT_FALSE(ConvertTextToFont(1, "zz", 3, 9, image));
    // A character with a width but no glyph ends the program, while the z above, with neither,
    // just adds no width.
    EXPECT_EQ(test::QuitText([&] { ConvertTextToFont(1, "A\xC8", 3, 9, image); }),
              "ConvertTextToFont: Character 200 has no glyph");
}

TEST_F(Formats, PictureTableEndsAtTheFirstEmptyOrOversizedEntry) {
    struct Case {
        std::vector<std::uint16_t> table;
        int count;
    };
    // A single zero side is enough to end the table, as in the third case, and 2049 is already too
    // wide in the second. Valid entries after the ending one are not counted.
    const Case cases[] = {
        {{320, 200, 0, 0, 16, 8}, 1},
        {{320, 200, 16, 8, 2049, 1}, 2},
        {{320, 200, 16, 0, 16, 8}, 1},
        {{320, 200, 16, 8, 64, 64}, 3},
    };
    for (const Case& c : cases) {
        DataSetContent content = SampleDataSet(false);
        ByteWriter table;
        for (const auto v : c.table)
            table.U16(v);
        content.Graphics.PictureTableBytes = table.Take();
        ASSERT_TRUE(Open(content));
        EXPECT_EQ(Graphics().PictureCount, c.count);
        // Chunk numbers after the pictures follow the table, so a table that ends early also moves
        // everything counted from PictureChunkEnd.
        EXPECT_EQ(Graphics().PictureChunkEnd, Graphics().FirstPictureChunk + c.count);
        test::CloseDataSet();
    }
}

TEST_F(Formats, AreaNamesKeepALeadingEmptyLineAndStopAt27) {
    DataSetContent content = SampleDataSet(false);
    std::vector<std::string> lines{"", "Hall"};
    for (int i = 0; i < 30; ++i)
        lines.push_back("Room " + std::to_string(i));
    // The list has 32 lines: an empty one, Hall, and Room 0 to Room 29.
    content.Graphics.Extra[3].Bytes = EncodeTextLines(lines);
    ASSERT_TRUE(Open(content));
    ASSERT_TRUE(LoadAreaNames(Graphics().PictureChunkEnd + 3));
    // The empty first line is joined to the next with its line break and does not take a name of
    // its own, so Room n ends up at index n + 1. Index 26 is the last, and Rooms 26 to 29 are
    // dropped.
    EXPECT_EQ(Graphics().AreaNames[0], "\r\nHall");
    EXPECT_EQ(Graphics().AreaNames[1], "Room 0");
    EXPECT_EQ(Graphics().AreaNames[26], "Room 25");
    EXPECT_EQ(Graphics().AreaNames.size(), 27u);
}

// ---- Data file set ----

TEST_F(Formats, VgaSetWinsOverEgaAndNamesMatchWithoutCase) {
    DataSetContent vga = SampleDataSet(false);
    vga.Extension = "WL6";
    DataSetContent ega = SampleDataSet(true);
    ega.Extension = "C3D";
    // Both sets share the folder and differ only in their extensions, so the search has to choose
    // between two sets.
    WriteDataSet(dir.Path().string(), vga);
    WriteDataSet(dir.Path().string(), ega);
    // Lower-case names are found too.
    fs::rename(dir / "VSWAP.WL6", dir / "vswap.wl6");
    ASSERT_TRUE(LoadDataPath(dir.Path().string(), ""));
    EXPECT_EQ(DataPath().DataFileExtension, "WL6");
    EXPECT_FALSE(DataPath().EgaDataSet);
    // The path keeps the spelling found on disk, which matters on file systems that tell upper and
    // lower case apart.
    EXPECT_EQ(fs::path(DataPath().PageFilePath).filename(), "vswap.wl6");
    EXPECT_TRUE(DataPath().AudioDictionaryPath.empty());
}

TEST_F(Formats, HeadersExtractedIntoTheTempFolder) {
    test::TempDir temp;
    SetTempFolder(temp.Path().string());
    WriteDataSet(dir.Path().string(), SampleDataSet(false));
    // rename moves files only within one file system; both folders come from TempDir.
    fs::rename(dir / "MAPHEAD.TST", temp / "MAPHEAD.TST");
    fs::rename(dir / "AUDIOHED.TST", temp / "AUDIOHED.TST");
    ASSERT_TRUE(LoadDataPath(dir.Path().string(), ""));
    EXPECT_EQ(DataPath().MapHeaderPath, temp / "MAPHEAD.TST");
    // Opens the set and loads a map as well, to show that the moved headers are actually read and
    // not only found.
    ASSERT_TRUE(test::OpenDataSet(dir.Path().string()));
    ASSERT_TRUE(LoadMap(0));
    // VGAHEAD must be in the game folder itself.
    fs::rename(dir / "VGAHEAD.TST", temp / "VGAHEAD.TST");
    EXPECT_FALSE(LoadDataPath(dir.Path().string(), ""));
}

TEST_F(Formats, RequiredFilesAndAlternativeNames) {
    struct Case {
        const char* name;
        // Applied to a freshly written, complete sample just before the search, so each case
        // differs from a good set by this one change.
        std::function<void(const test::TempDir&)> change;
        bool found;
        std::string failure; // what the message names, once the set's extension is known
    };
    const auto fifo = [](const std::string& path) {
        // mkfifo fails if the path exists, so the regular file goes first.
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
    // The missing VGAGRAPH file is the one failure with no text: without it no extension is
    // recognised, so there is no file name to report.
    std::vector<Case> cases = {
        {"complete", [](const test::TempDir&) {}, true, ""},
        {"no map data", [](const test::TempDir& d) { fs::remove(d / "GAMEMAPS.TST"); }, false,
         "no GAMEMAPS.TST or MAPTEMP.TST"},
        {"no map header", [](const test::TempDir& d) { fs::remove(d / "MAPHEAD.TST"); }, false, "no MAPHEAD.TST"},
        {"AUDIO name", [](const test::TempDir& d) { fs::rename(d / "AUDIOT.TST", d / "AUDIO.TST"); }, true, ""},
        {"no audio data", [](const test::TempDir& d) { fs::remove(d / "AUDIOT.TST"); }, false, "no AUDIOT.TST"},
        {"no audio header", [](const test::TempDir& d) { fs::remove(d / "AUDIOHED.TST"); }, false,
         "no AUDIOHED.TST"},
        {"GFXTILES name", [](const test::TempDir& d) { fs::rename(d / "VSWAP.TST", d / "GFXTILES.TST"); }, true, ""},
        {"no page file", [](const test::TempDir& d) { fs::remove(d / "VSWAP.TST"); }, false, "no VSWAP.TST"},
        {"no dictionary", [](const test::TempDir& d) { fs::remove(d / "VGADICT.TST"); }, false, "no VGADICT.TST"},
        {"no header", [](const test::TempDir& d) { fs::remove(d / "VGAHEAD.TST"); }, false, "no VGAHEAD.TST"},
        {"no graphics", [](const test::TempDir& d) { fs::remove(d / "VGAGRAPH.TST"); }, false, ""},
        // A FIFO would block its reader for ever; a folder cannot be read as one.
        {"page file is a FIFO", [&](const test::TempDir& d) { fifo(d / "VSWAP.TST"); }, false,
         "VSWAP.TST is not a regular file"},
        {"map header is a folder",
         [](const test::TempDir& d) {
             // A folder cannot be created while a file of that name exists.
             fs::remove(d / "MAPHEAD.TST");
             fs::create_directory(d / "MAPHEAD.TST");
         },
         false, "MAPHEAD.TST is not a regular file"},
    };
    if (::geteuid() != 0) // root reads every file
        cases.push_back({"unreadable audio file",
                         [](const test::TempDir& d) { fs::permissions(d / "AUDIOT.TST", fs::perms::none); },
                         false, "AUDIOT.TST cannot be read: Permission denied"});
    // Headers are also looked for in the temp folder, so the setting is emptied to keep stray
    // files there from satisfying the missing header cases.
    SetTempFolder("");
    for (const Case& c : cases) {
        // Each case has its own folder because the changes remove, rename or replace files.
        test::TempDir folder;
        WriteDataSet(folder.Path().string(), SampleDataSet(false));
        c.change(folder);
        EXPECT_EQ(LoadDataPath(folder.Path().string(), ""), c.found) << c.name;
        // Also checked for the sets that are found: the text has to be empty then, even right
        // after a case that failed.
        EXPECT_EQ(DataPath().SearchFailure, c.failure) << c.name;
        if (!c.found) {
            EXPECT_EQ(DataFilesNotFoundMessage(folder.Path().string()),
                      "Could not find data files at: " + folder.Path().string() +
                          (c.failure.empty() ? "" : " (" + c.failure + ")"))
                << c.name;
        }
    }
    // A given extension is used as it is; a missing folder is not a set.
    test::TempDir folder;
    WriteDataSet(folder.Path().string(), SampleDataSet(false));
    EXPECT_TRUE(LoadDataPath(folder.Path().string(), "TST"));
    EXPECT_FALSE(LoadDataPath(folder.Path().string(), "WL6"));
    EXPECT_FALSE(LoadDataPath((folder / "missing"), ""));
    // The fixture's own folder has not been written to in this test, so it stands for a folder
    // without any set.
    EXPECT_EQ(FindDefaultFileType(dir.Path().string()), "");
}

TEST_F(Formats, EgaSetWithoutAudioDictionaryIsAccepted) {
    DataSetContent content = SampleDataSet(true);
    // Without Huffman coding the writer leaves out the audio dictionary, which an EGA set may lack
    // without being rejected.
    content.Audio.Huffman = false;
    ASSERT_TRUE(Open(content));
    EXPECT_TRUE(DataPath().EgaDataSet);
    EXPECT_FALSE(DataPath().AudioDictionaryPresent);
    EXPECT_TRUE(DataPath().PageFilePath.empty());
    AudioChunk chunk;
    ASSERT_TRUE(LoadAUDIOTChunk(0, chunk));
    EXPECT_EQ(chunk.Length, 30);
}

TEST_F(Formats, TheHandlerBuildsThePaletteOnceTheSetIsFound) {
    WriteDataSet(dir.Path().string(), SampleDataSet(false));
    std::string seen;
    // The handler reads the extension itself, which shows that DataPath() is already filled in
    // when it is called.
    SetDataSetFoundHandler([&seen] { seen = DataPath().DataFileExtension; });
    EXPECT_TRUE(LoadDataPath(dir.Path().string(), ""));
    // The handler refers to the local variable seen, so it has to be removed before the test ends,
    // or a later search would write to a variable that no longer exists. The check above is an
    // EXPECT so that this line is reached even if it fails.
    SetDataSetFoundHandler(nullptr);
    EXPECT_EQ(seen, "TST");
}

} // namespace
} // namespace velmora
