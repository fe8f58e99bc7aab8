/*
 * Runs clsINI against real files in a temporary folder and compares what the object answers with
 * the bytes on disk. Most tests write raw text, load it, change something through WriteValue or a
 * delete and read the file straight back, since those calls save at once. Failures show up in a
 * recording message box that the fixture puts among the platform services, so a test checks its
 * count, title and text. Loading has to come before writing where the file matters, because
 * LoadINI also sets the name that later saves use.
 */
#include "core/clsINI.h"
#include "core/modGlobal.h"
#include "core/Services.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Member order matters: path is built from dir, and services keeps the address of box, so each
// must be declared after what it uses. Destruction runs the other way round.
class IniTest : public ::testing::Test {
  protected:
    // Lists keys by position, so the result shows the stored order with duplicates included. A
    // section that does not exist has zero keys and gives an empty list.
    std::vector<std::string> Keys(const clsINI& ini, const std::string& section) const {
        std::vector<std::string> keys;
        for (int i = 0; i < ini.NumberOfKeys(section); ++i)
            keys.push_back(ini.KeyName(section, i));
        return keys;
    }
    // Overwrites the file at path and returns the loaded object, which still saves to that path.
    clsINI Load(const std::string& text) {
        test::WriteFile(path, text);
        clsINI ini;
        ini.LoadINI(path);
        return ini;
    }

    test::TempDir dir;
    // Naming the path creates nothing; a test that skips Load and WriteFile starts without a file.
    const std::string path = dir / "Velmora.ini";
    RecordingMessageBox box;
    ScopedServices services{PlatformServices{nullptr, &box, nullptr}};
};

TEST_F(IniTest, ReadsSectionsEntriesAndLineEndings) {
    // CR LF, a lone CR and a lone LF end lines.
    const clsINI ini = Load("[Settings]\r\nGame=Wolf\rFullScreen= 1 \r\n\r\n; note=x\r\n"
                            "no equals sign\r\nPath=a=b\r\nLf=one\ntwo\n=x\r\nEmpty=\r\n"
                            "[Sound\r\nMusic=True");
    ASSERT_EQ(ini.NumberOfSections(), 2);
    EXPECT_EQ(ini.SectionName(0), "Settings");
    EXPECT_EQ(ini.SectionName(1), "Soun"); // the last character goes whatever it is
    EXPECT_EQ(ini.ReadString("Settings", "Game"), "Wolf");
    EXPECT_EQ(ini.ReadString("Settings", "FullScreen"), " 1 "); // held exactly as read
    // The split is at the first equals sign, so a value may contain more of them.
    EXPECT_EQ(ini.ReadString("Settings", "Path"), "a=b");
    EXPECT_EQ(ini.ReadString("Settings", "Lf"), "one"); // "two" has no equals sign
    EXPECT_EQ(ini.ReadString("Settings", ""), "x");
    // A key that is present with an empty value counts as found, so the default is not used.
    EXPECT_EQ(ini.ReadString("Settings", "Empty", "dflt"), "");
    EXPECT_EQ(ini.ReadString("Settings", " note"), "");
    // The six are Game, FullScreen, Path, Lf, the empty key and Empty. The semicolon line and the
    // two lines without an equals sign add none.
    EXPECT_EQ(ini.NumberOfKeys("Settings"), 6);
    EXPECT_EQ(ini.ReadString("Soun", "Music"), "True");
    // Lookups are exact and case-sensitive; missing ones give the default.
    EXPECT_EQ(ini.ReadString("settings", "Game", "none"), "none");
    EXPECT_EQ(ini.ReadString("Settings", "game", "none"), "none");
    EXPECT_EQ(ini.ReadString("Nope", "Game"), "");
    EXPECT_EQ(ini.NumberOfKeys("Nope"), 0);
    // An unknown section or an index past the end gives an empty string, so callers need no range
    // check first.
    EXPECT_EQ(ini.KeyName("Nope", 0), "");
    EXPECT_EQ(ini.SectionName(7), "");
}

TEST_F(IniTest, LinesWithoutAHomeAreIgnored) {
    // Orphan comes before any section, and a lone "[" opens none, so both entries are dropped.
    // "[]" does open a section, one with an empty name, and takes k.
    const clsINI ini = Load("Orphan=1\r\n[\r\nStill=orphan\r\n[]\r\nk=v\r\n");
    ASSERT_EQ(ini.NumberOfSections(), 1);
    EXPECT_EQ(ini.SectionName(0), "");
    EXPECT_EQ(Keys(ini, ""), (std::vector<std::string>{"k"}));
}

TEST_F(IniTest, DuplicateSectionsFirstWinsBothSaved) {
    clsINI ini = Load("[Keys]\r\nUse=space\r\n[Keys]\r\nUse=lctrl\r\n");
    EXPECT_EQ(ini.ReadString("Keys", "Use"), "space");
    ini.SaveFile();
    // Both sections are written in file order, with a blank line between them that the input did
    // not have.
    EXPECT_EQ(test::ReadFile(path), "[Keys]\r\nUse=space\r\n\r\n[Keys]\r\nUse=lctrl\r\n");
}

TEST_F(IniTest, ReadLongTakesTheLeadingNumberRoundedHalfToEven) {
    const clsINI ini = Load("[N]\r\nempty=\r\nabc=12abc\r\nhalf=2.5\r\nhalf3=3.5\r\n"
                            "neg=-7.5\r\nblanks= 1 2 3x\r\nexp=1e3\r\nword=abc\r\nhuge=1e20\r\n");
    struct Case {
        const char* key;
        std::int32_t expected;
    };
    // Blanks inside the number are skipped, so " 1 2 3x" reads as 123. Halves go to the even
    // neighbour: 2.5 to 2, 3.5 to 4, -7.5 to -8. 1e20 is held at the 32-bit maximum. An empty or
    // wordy value is 0; only an absent key gives the default 42.
    const Case cases[] = {{"empty", 0},         {"abc", 12},     {"half", 2},   {"half3", 4},
                          {"neg", -8},          {"blanks", 123}, {"exp", 1000}, {"word", 0},
                          {"huge", 2147483647}, {"missing", 42}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadLong("N", c.key, 42), c.expected) << c.key;
    EXPECT_EQ(ini.ReadLong("NoSection", "x", -3), -3);
}

TEST_F(IniTest, KeysAreInsertedNumbersFirstThenByCharacterCode) {
    clsINI ini;
    // No file has been loaded here, so saving is turned off before the first write.
    ini.AllowSaveFile(false);
    for (const char* key : {"b", "10", "9", "A"})
        ini.WriteValue("S", key, "");
    // Compared as text "10" would come before "9"; as numbers 9 is first. Then "A" (65) precedes
    // "b" (98).
    EXPECT_EQ(Keys(ini, "S"), (std::vector<std::string>{"9", "10", "A", "b"}));

    // Equal numbers and equal keys go after the existing ones; 2.4 reads as 2.
    const clsINI loaded = Load("[S]\r\nz=1\r\n2=a\r\nZ=1\r\n2.4=b\r\n-1=c\r\nz=2\r\n1e1=d\r\n");
    // Loading sorts as well: -1 goes to the front, 2.4 lands behind 2, 1e1 counts as 10, and the
    // second z stays behind the first.
    EXPECT_EQ(Keys(loaded, "S"),
              (std::vector<std::string>{"-1", "2", "2.4", "1e1", "Z", "z", "z"}));
    // With two z keys a lookup stops at the first, which holds 1.
    EXPECT_EQ(loaded.ReadString("S", "z"), "1");
}

TEST_F(IniTest, WritesAndDeletesSaveTheWholeFile) {
    clsINI ini;
    ini.LoadINI(path); // missing file: starts empty
    EXPECT_EQ(ini.NumberOfSections(), 0);
    EXPECT_EQ(ini.FileName(), path);
    ini.WriteValue("Settings", "Resolution", "640x480");
    ini.WriteValue("Settings", "FullScreen", "1");
    ini.WriteValue("Sound", "Music", "True");
    ini.WriteValue("Settings", "Resolution", "800x600"); // replaced in place
    // FullScreen was written second but sorts before Resolution. Sections are not sorted; they
    // keep the order in which they were created.
    EXPECT_EQ(test::ReadFile(path), "[Settings]\r\nFullScreen=1\r\nResolution=800x600\r\n\r\n"
                                    "[Sound]\r\nMusic=True\r\n");
    ini.DeleteKey("Settings", "FullScreen");
    ini.DeleteKey("Settings", "Missing");
    ini.DeleteSection("Nothing");
    // Deleting a key or section that is not there changes nothing in the text.
    EXPECT_EQ(test::ReadFile(path),
              "[Settings]\r\nResolution=800x600\r\n\r\n[Sound]\r\nMusic=True\r\n");
    ini.DeleteSection("Settings");
    EXPECT_EQ(test::ReadFile(path), "[Sound]\r\nMusic=True\r\n");

    clsINI again;
    again.LoadINI(path);
    EXPECT_EQ(again.ReadString("Sound", "Music"), "True");
    // Neither loading a file that does not exist nor the missed deletes raise a message.
    EXPECT_EQ(box.count, 0);
}

TEST_F(IniTest, DeletesSaveEvenWhenNothingChanged) {
    test::WriteFile(path, "[A]\nb=c"); // as a Linux editor saves it
    clsINI ini;
    ini.LoadINI(path);
    ini.DeleteKey("None", "x");
    // No key was removed, yet the LF became CR LF and the last line gained an ending, which proves
    // that a save took place.
    EXPECT_EQ(test::ReadFile(path), "[A]\r\nb=c\r\n");
}

TEST_F(IniTest, RenamingAKeyNeitherSortsNorSaves) {
    clsINI ini = Load("[S]\r\na=1\r\nb=2\r\n");
    ini.KeyName("S", 0, "z");
    ini.KeyName("S", 5, "q");
    ini.KeyName("Nope", 0, "q");
    // The renamed "z" stays ahead of "b", and the calls with index 5 or an unknown section are
    // ignored.
    EXPECT_EQ(Keys(ini, "S"), (std::vector<std::string>{"z", "b"}));
    EXPECT_EQ(test::ReadFile(path), "[S]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniTest, SavingCanBeSwitchedOff) {
    clsINI ini;
    ini.LoadINI(path);
    ini.AllowSaveFile(false);
    ini.WriteValue("S", "k", "v");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ini.ReadString("S", "k"), "v");
}

TEST_F(IniTest, FailedSaveTellsTheUserKeepsDataAndLeavesNoLitter) {
    // A folder in the file's place makes the final rename fail, even for root.
    std::filesystem::create_directory(path);
    clsINI ini;
    ini.LoadINI(path);
    ini.WriteValue("S", "new", "2");
    // One message after both the load and the write means that loading a folder in the file's
    // place is silent and only the save is reported.
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.lastTitle, "Could not save INI file.");
    EXPECT_EQ(box.lastText, "clsINI.SaveFile: Is a directory");
    EXPECT_EQ(ini.ReadString("S", "new"), "2");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The single entry is the folder at path itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(IniTest, AFailingSaveIsToldOnceUntilASaveWorksAgain) {
    // The folder in the file's place stands for a full disk: every save of
    // the selection's five values fails the same way.
    std::filesystem::create_directory(path);
    clsINI ini;
    ini.LoadINI(path);
    // Five writes mean five failed saves, but only the first is told.
    for (const char* key : {"Resolution", "FullScreen", "Game", "Script", "DebugLog"})
        ini.WriteValue("Settings", key, "1");
    EXPECT_EQ(box.count, 1);
    std::filesystem::remove(path);
    ini.WriteValue("Settings", "Game", "2");
    EXPECT_EQ(box.count, 1);
    // The values kept in memory during the failures reach the disk with the first save that works.
    EXPECT_NE(test::ReadFile(path).find("Game=2\r\n"), std::string::npos);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    ini.WriteValue("Settings", "Game", "3");
    ini.WriteValue("Settings", "Game", "4");
    EXPECT_EQ(box.count, 2); // a new failure after a good save is told again
}

TEST_F(IniTest, TemporaryFilesOfAKilledSaveAreRemovedAtTheNextStart) {
    // A save writes .NAME-PID-XXXXXX beside the file, then renames it.
    const std::string name = std::filesystem::path(path).filename().string();
    // Carries this process's own ID, so it counts as a save still in progress and must stay.
    const std::string mine = "." + name + "-" + std::to_string(::getpid()) + "-aB3dE6";
    const std::string kept[] = {name, mine, "other.tmp", "." + name, ".other.ini-1-abcdef"};
    // 2147483646 is above any process ID Linux gives out, so no running process owns that file.
    // The second name has no ID at all and is removed too.
    const std::string removed[] = {"." + name + "-2147483646-x1y2z3", "." + name + "-Qw3rTy"};
    for (const std::string& file : kept)
        if (file != name)
            test::WriteFile(dir / file, "x");
    test::WriteFile(path, "[S]\r\n");
    for (const std::string& file : removed)
        test::WriteFile(dir / file, "x");
    RemoveStaleTempFiles(path);
    for (const std::string& file : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
    for (const std::string& file : removed)
        EXPECT_FALSE(std::filesystem::exists(dir / file)) << file;
}

TEST_F(IniTest, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    test::WriteFile(path, "[S]\r\nold=1\r\n");
    clsINI ini;
    ini.LoadINI(path);
    // Creating or renaming an entry needs write permission on the folder, so the save fails and
    // the old file stays as it was.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    ini.WriteValue("S", "new", "2");
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(box.lastText, "clsINI.SaveFile: Permission denied");
    EXPECT_EQ(test::ReadFile(path), "[S]\r\nold=1\r\n");
}

TEST_F(IniTest, SaveReplacesTheFileAtomicallyKeepingItsMode) {
    test::WriteFile(path, "[S]\r\nold=1\r\n");
    // 0640 differs from the usual 0644 and from the 0600 of a private temporary file, so it can
    // only appear afterwards if it was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    clsINI ini;
    ini.LoadINI(path);
    ini.WriteValue("S", "new", "2");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file was renamed over the old
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(test::ReadFile(path), "[S]\r\nnew=2\r\nold=1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(IniTest, SavingIntoAMissingFolderFails) {
    clsINI ini;
    ini.LoadINI(dir / "missing/Velmora.ini");
    ini.WriteValue("S", "k", "v");
    // Only the save is told, and it does not create the folder.
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.lastText, "clsINI.SaveFile: No such file or directory");
}

TEST_F(IniTest, OnlyARegularFileOfAtMostOneMebibyteIsReadOrReplaced) {
    // The prefix is 7 bytes, so cap has 1048576 - 7 = 1048569 and the whole file is exactly
    // 1048576 bytes.
    const std::string cap(1024 * 1024 - 7, 'x'); // with "[S]\r\nk=": 1 MiB
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string refusal; // empty: read and saved as usual
    };
    // A plain open of the pipe would wait for a writer and /dev/zero has no end, so neither may be
    // read like an ordinary file. The last two cases stand one byte apart on either side of the
    // limit.
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
        {"link to a device",
         [&] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); },
         "is not a regular file"},
        {"one byte too long", [&] { test::WriteFile(path, "[S]\r\nk=" + cap + "x"); },
         "is larger than 1 MiB"},
        {"exactly the cap", [&] { test::WriteFile(path, "[S]\r\nk=" + cap); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the entry of the previous case; for the link this removes the link and not the
        // device.
        std::filesystem::remove(path);
        // Assigns into the same object, because services still points at it.
        box = RecordingMessageBox{};
        c.make();
        struct stat before {};
        // lstat looks at the link itself, so the inode compared below is that of the entry at path
        // and not of the device.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        clsINI ini;
        ini.LoadINI(path);
        if (c.refusal.empty()) {
            EXPECT_EQ(box.count, 0);
            EXPECT_EQ(ini.ReadString("S", "k").size(), cap.size());
            continue;
        }
        EXPECT_EQ(ini.NumberOfSections(), 0);
        EXPECT_EQ(box.lastTitle, "Could not read INI file.");
        EXPECT_EQ(box.lastText, "clsINI.LoadINI: " + path + " " + c.refusal);
        // A refused load leaves the object usable, but saving must refuse the same entry, or the
        // write would replace something that was never read.
        ini.WriteValue("S", "k", "v");
        EXPECT_EQ(box.lastTitle, "Could not save INI file.");
        EXPECT_NE(box.lastText.find(c.refusal), std::string::npos) << box.lastText;
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino); // left in place
    }
}

TEST_F(IniTest, SavingThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory(dir / "real");
    const std::string target = dir / "real/settings.ini";
    test::WriteFile(target, "[S]\r\nold=1\r\n");
    // The link text is relative and is resolved from the folder that holds the link, not from the
    // working directory.
    ASSERT_EQ(::symlink("real/settings.ini", path.c_str()), 0);
    clsINI ini;
    ini.LoadINI(path);
    ini.WriteValue("S", "new", "2");
    EXPECT_EQ(box.count, 0) << box.lastText;
    // The rename has to go to the resolved target; renaming over path would turn the link into a
    // plain file and leave the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(test::ReadFile(target), "[S]\r\nnew=2\r\nold=1\r\n");
}

TEST_F(IniTest, LoadingAgainDiscardsEverything) {
    clsINI ini = Load("[A]\r\nx=1\r\n");
    // An empty name loads nothing, yet the old sections and the old file name are still dropped.
    ini.LoadINI("");
    EXPECT_EQ(ini.NumberOfSections(), 0);
    EXPECT_EQ(ini.FileName(), "");
}

} // namespace
} // namespace velmora
