/*
 * Builds executables that match entries of the build table, puts them into a temporary game folder
 * and runs UnpackGameExecutables on it. The extracted files land in a second temporary folder,
 * where they are compared with the pattern planted at each listed range. ProgramFor plants that
 * pattern and ExpectedContent computes it again, so the two must agree. Other tests cover repeated
 * packing, files already present, warning and error entries, and executables that are damaged or
 * too short, which end in a QuitRequest.
 */
#include "core/modGlobal.h"
#include "data/Lzexe.h"
#include "data/modUnpack.h"
#include "core/Services.h"
#include "tests/support/TestSupport.h"
#include "tools/LzexeWriter.h"

#include <filesystem>
#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Every file of a folder with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // The map sorts by file name, so two snapshots compare equal whatever order the directory is
    // listed in. An added, missing or changed file makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadFile(entry.path().string());
    return files;
}

// Returns a reference into the table behind UnpackSettings, which the tests hold on to while they
// run. An unknown name throws, so a renamed section fails the test at once.
const UnpackSetting& Section(const std::string& name) {
    for (const UnpackSetting& setting : UnpackSettings())
        if (setting.section == name)
            return setting;
    throw std::runtime_error("no section " + name);
}

// A program whose unpacked file is exactly the build's EndSize long, with a
// recognisable pattern at each listed range.
DosExecutable ProgramFor(const UnpackSetting& setting) {
    DosExecutable program;
    const std::size_t header = 0x20; // no relocations: two paragraphs
    // The image is endSize less the header, because a build is recognised by the length of the
    // whole unpacked file.
    program.image.assign(static_cast<std::size_t>(setting.endSize) - header, 0);
    // The filler stays below 0x40 and the planted ranges start at 0x80, so a range read from the
    // wrong place is easy to tell apart.
    for (std::size_t i = 0; i < program.image.size(); ++i)
        program.image[i] = static_cast<std::uint8_t>((i / 7) & 0x3F);
    for (std::size_t f = 0; f < setting.files.size(); ++f) {
        const UnpackFile& file = setting.files[f];
        // Table offsets count from the start of the file, header included, so the header is taken
        // off to index the image; an offset below 0x20 would wrap around. File 1 holds 0x90 to
        // 0x9C over and over, as i % 13 runs from 0 to 12.
        for (std::int64_t i = 0; i < file.length; ++i)
            program.image[static_cast<std::size_t>(file.offset) - header +
                          static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(0x80 + f * 16 + i % 13);
    }
    return program;
}

// Must use the same formula as ProgramFor; change both together.
std::string ExpectedContent(const UnpackSetting& setting, std::size_t f) {
    std::string bytes;
    for (std::int64_t i = 0; i < setting.files[f].length; ++i)
        bytes.push_back(static_cast<char>(0x80 + f * 16 + i % 13));
    return bytes;
}

// A packed file as the program a second packing packs: its header goes, its
// load image and registers stay.
DosExecutable AsProgram(const std::vector<std::uint8_t>& exe) {
    // Uses at(), so a file too short for its header throws instead of reading past the end.
    const auto word = [&exe](std::size_t at) {
        return static_cast<std::uint16_t>(exe.at(at) | (exe.at(at + 1) << 8));
    };
    DosExecutable program;
    // Word 0x08 is the header length in paragraphs: 2 drops 32 bytes. The packer's mark goes with
    // the header, so an inner packing can only be recognised by its stub. Relocations are not
    // carried over, which suits programs from ProgramFor, as they have none.
    program.image.assign(exe.begin() + word(0x08) * 16, exe.end());
    program.initialIP = word(0x14);
    program.initialCS = word(0x16);
    program.initialSP = word(0x10);
    program.initialSS = word(0x0E);
    program.minAlloc = word(0x0A);
    program.maxAlloc = word(0x0C);
    return program;
}

// Gives each test its own game and output folder. The temporary folder setting is global, so SetUp
// points it at this test's folder and TearDown resets it before the members, and with them the
// folders, are destroyed.
class UnpackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(game.Path());
        fs::create_directories(temp.Path());
        SetTempFolder(temp.Path().string());
    }
    void TearDown() override { SetTempFolder(""); }
    void PutExe(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::WriteFile(game / name, AsText(bytes));
    }
    test::TempDir game;
    test::TempDir temp;
};

TEST_F(UnpackTest, ExtractsABuiltInBuildFromAPackedCopyAndLeavesTheGameFolderAlone) {
    const UnpackSetting& setting = Section("Catacomb 3D - v1.00");
    for (const LzexeVersion version : {LzexeVersion::V090, LzexeVersion::V091}) {
        // Files already in the output folder are kept, so without this the second version would
        // pass on what the first one extracted.
        fs::remove_all(temp.Path());
        fs::create_directories(temp.Path());
        // Lower case: names compare without regard to case.
        PutExe("cat3d.exe", PackLzexe(ProgramFor(setting), version));
        test::WriteFile(game / "README.TXT", "text");
        // Taken after both files are written, so a difference later can only come from the
        // unpacking.
        const auto before = Snapshot(game.Path());

        UnpackGameExecutables(game.Path().string());

        EXPECT_EQ(Snapshot(game.Path()), before);
        const auto extracted = Snapshot(temp.Path());
        // The exact count also shows that no unpacked copy of the executable is left beside the
        // extracted files.
        ASSERT_EQ(extracted.size(), setting.files.size());
        for (std::size_t f = 0; f < setting.files.size(); ++f)
            EXPECT_EQ(extracted.at(setting.files[f].name), ExpectedContent(setting, f))
                << setting.files[f].name;
        // EGAHEAD's length is written in hexadecimal in the table.
        EXPECT_EQ(extracted.at("EGAHEAD.C3D").size(), 0x59Du);
    }
}

TEST_F(UnpackTest, AProgramPackedTwiceIsUnpackedTwiceButNoMore) {
    const UnpackSetting& setting = Section("Catacomb 3D - v1.00");
    const std::vector<std::uint8_t> plain = WriteDosExecutable(ProgramFor(setting));
    const std::vector<std::uint8_t> once = PackLzexe(ProgramFor(setting), LzexeVersion::V091);
    // Each further layer packs the load image of the one before, and the versions alternate so
    // that both stubs occur as inner layers.
    const std::vector<std::uint8_t> twice = PackLzexe(AsProgram(once), LzexeVersion::V090);
    const std::vector<std::uint8_t> thrice = PackLzexe(AsProgram(twice), LzexeVersion::V091);
    EXPECT_EQ(UnpackExecutableBytes(once), plain);
    EXPECT_EQ(UnpackExecutableBytes(twice), plain);
    // Two rounds leave the innermost packing of three.
    const std::vector<std::uint8_t> third = UnpackExecutableBytes(thrice);
    EXPECT_EQ(DetectLzexeStub(third), LzexeVersion::V091);
    // The version is passed in because the header of this file no longer carries a mark.
    EXPECT_EQ(UnpackLzexe(third, LzexeVersion::V091), plain);
    // An unpacked program does not look like a stub; one that only looks like
    // one (its packed data unusable) stays as the first round left it.
    EXPECT_EQ(DetectLzexeStub(plain), LzexeVersion::None);
    // Zeroes 16 bytes of packed data and leaves the stub alone, so the inner program is still
    // taken for a packed one but cannot be unpacked. The result must then equal a single round of
    // UnpackLzexe.
    std::vector<std::uint8_t> lookalike = once;
    std::fill(lookalike.begin() + 0x20, lookalike.begin() + 0x30, std::uint8_t{0});
    const std::vector<std::uint8_t> outer = PackLzexe(AsProgram(lookalike), LzexeVersion::V091);
    EXPECT_EQ(UnpackExecutableBytes(outer), UnpackLzexe(outer));

    // The same double packing once more through the folder scan, which has to reach the real size
    // before it can find the build.
    PutExe("CAT3D.EXE", twice);
    UnpackGameExecutables(game.Path().string());
    const auto extracted = Snapshot(temp.Path());
    ASSERT_EQ(extracted.size(), setting.files.size());
    for (std::size_t f = 0; f < setting.files.size(); ++f)
        EXPECT_EQ(extracted.at(setting.files[f].name), ExpectedContent(setting, f)) << setting.files[f].name;
}

TEST_F(UnpackTest, ExtractsFromAnUnpackedExecutableAtTheTableOffsets) {
    const UnpackSetting& setting = Section("Dangerous Dave 3");
    PutExe("DAVE.EXE", WriteDosExecutable(ProgramFor(setting)));
    UnpackGameExecutables(game.Path().string());
    const auto extracted = Snapshot(temp.Path());
    ASSERT_EQ(extracted.size(), 5u);
    // The numbers 1 and 4 are positions in the build's file list, counted from 0; they select the
    // pattern planted for that file.
    EXPECT_EQ(extracted.at("AUDIOHED.DAV"), ExpectedContent(setting, 1));
    EXPECT_EQ(extracted.at("MAPHEAD.DAV"), ExpectedContent(setting, 4));
}

TEST_F(UnpackTest, ExistingFilesAreKeptAndOtherSizesExtractNothing) {
    const UnpackSetting& setting = Section("Catacomb Armageddon");
    PutExe("CATARM.EXE", PackLzexe(ProgramFor(setting), LzexeVersion::V091));
    // Placed before the run under a name the build also extracts.
    test::WriteFile(temp / "MAPHEAD.ARM", "mine");
    UnpackGameExecutables(game.Path().string());
    EXPECT_EQ(test::ReadFile(temp / "MAPHEAD.ARM"), "mine");
    // The kept file is one of the five, so the other four were still extracted around it.
    EXPECT_EQ(Snapshot(temp.Path()).size(), 5u);

    // One byte more than any known build: nothing.
    fs::remove_all(temp.Path());
    fs::create_directories(temp.Path());
    // One extra byte makes the unpacked file endSize + 1 long. The match is exact, so the right
    // file name alone is not enough.
    DosExecutable other = ProgramFor(setting);
    other.image.push_back(0);
    PutExe("CATARM.EXE", PackLzexe(other, LzexeVersion::V091));
    UnpackGameExecutables(game.Path().string());
    EXPECT_TRUE(Snapshot(temp.Path()).empty());
}

TEST_F(UnpackTest, ErrorAndWarningEntries) {
    RecordingMessageBox box;
    // Puts the recording box in place of the message box for the rest of this test, so the warning
    // can be read back.
    ScopedServices scope({nullptr, &box, nullptr});
    PutExe("KEEN6.EXE", WriteDosExecutable(ProgramFor(Section("Commander Keen 6 - v1.0"))));
    UnpackGameExecutables(game.Path().string());
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.lastTitle, "Warning");
    EXPECT_EQ(box.lastText,
              "Shellpry Warning: Commander Keen 6 - v1.0 - Not all Tile16Ms are "
              "stored in EGAGRAPH.  Maps shown using Tile16Ms will not look correct.");
    // A warning does not stop the work: all five files are written after it.
    EXPECT_EQ(Snapshot(temp.Path()).size(), 5u);

    // Same file name, other build: only the unpacked size tells 1.0 from 1.4. This entry carries
    // an error, which ends the run with a QuitRequest instead of a message box.
    PutExe("KEEN6.EXE", WriteDosExecutable(ProgramFor(Section("Commander Keen 6 - v1.4"))));
    try {
        UnpackGameExecutables(game.Path().string());
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        EXPECT_STREQ(quit.what(), "Shellpry Error: Commander Keen 6 - v1.4 - Narvo does not "
                                  "currently load version 1.4 properly.");
    }
}

TEST_F(UnpackTest, DamagedPackedExecutableQuitsWithoutWriting) {
    const UnpackSetting& setting = Section("Catacomb 3D - v1.00");
    std::vector<std::uint8_t> packed = PackLzexe(ProgramFor(setting), LzexeVersion::V091);
    // Half the file keeps the header and its mark, so it is still taken for a packed program and
    // fails while unpacking.
    packed.resize(packed.size() / 2);
    PutExe("CAT3D.EXE", packed);
    const auto before = Snapshot(game.Path());
    try {
        UnpackGameExecutables(game.Path().string());
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        // rfind with position 0 tests for a prefix. What follows is the reason, which is left open
        // here.
        EXPECT_EQ(std::string(quit.what()).rfind("ExpandEXE: CAT3D.EXE: ", 0), 0u) << quit.what();
    }
    EXPECT_EQ(Snapshot(game.Path()), before);
    EXPECT_TRUE(Snapshot(temp.Path()).empty());
}

TEST_F(UnpackTest, RangesBeyondTheExecutableQuit) {
    // An empty program is just its padded header, 0x20 bytes, and that is the end size given
    // below.
    PutExe("TEST.EXE", WriteDosExecutable({}));
    // The name has spaces around it and is in lower case, yet must match TEST.EXE. PAST.TST ends
    // at 0x10 + 0x11 = 0x21, one byte beyond the file, while NONE.TST stays inside, so the message
    // must name the second entry.
    const std::vector<UnpackSetting> settings = {
        {"Test", {" test.exe "}, 0x20, "", "", {{"NONE.TST", 0x10, 0}, {"PAST.TST", 0x10, 0x11}}}};
    try {
        UnpackGameExecutables(game.Path().string(), settings);
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        EXPECT_STREQ(quit.what(), "ExtractData: Input past end of file (PAST.TST)");
    }
    EXPECT_TRUE(Snapshot(temp.Path()).empty());
}

TEST_F(UnpackTest, ExpandEXEWritesTheCopyIntoTheTemporaryFolder) {
    const UnpackSetting& setting = Section("Corridor 7 - Disk");
    const std::vector<std::uint8_t> packed = PackLzexe(ProgramFor(setting), LzexeVersion::V091);
    PutExe("C7.EXE", packed);
    std::string copy;
    // The return value is the unpacked length, and the path of the copy comes back through the
    // second argument.
    EXPECT_EQ(ExpandEXE(game / "C7.EXE", copy), setting.endSize);
    EXPECT_EQ(fs::path(copy), temp.Path() / "C7.EXE");
    EXPECT_EQ(test::ReadFile(copy), AsText(WriteDosExecutable(ProgramFor(setting))));
    // The packed file in the game folder must be the same as before, since only the copy is
    // written.
    EXPECT_EQ(test::ReadFile(game / "C7.EXE"), AsText(packed));
}

TEST_F(UnpackTest, SharewareFolderHasNoBuiltInBuild) {
    VELMORA_REQUIRE_GAMEDATA(folder, "wolf3d-shareware-1.4");
    // Without a settings argument the built-in table is used. No entry fits these executables, so
    // nothing is extracted and no error is raised.
    UnpackGameExecutables(folder);
    EXPECT_TRUE(Snapshot(temp.Path()).empty());
}

} // namespace
} // namespace velmora
