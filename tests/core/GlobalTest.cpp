/*
 * Covers the shared helpers for angles, file reading, random bytes, the debug log, quitting and
 * the temporary folder. Several of them keep state for the whole process, namely the log path, the
 * temporary folder and the random sequence, so tests set that state first and those that set a
 * path clear it at the end. Where ticks or message boxes matter, ScopedServices puts in a fake
 * clock and a recording box, which makes the output exact. Quitting is an exception here, so tests
 * can catch it and go on.
 */
#include "core/modGlobal.h"
#include "core/Services.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <functional>
#include <sys/stat.h>

namespace velmora {
namespace {

TEST(VectorAngle, QuadrantsAndAxes) {
    struct Case {
        float y, x, expected;
    };
    // The expected values use the short constants 3.14159 and 1.570795, and EXPECT_FLOAT_EQ is
    // strict enough to reject a full-precision pi in their place. Two cases differ from atan2: the
    // zero vector gives 1.570795 instead of 0, and y = -0 with negative x gives the positive half
    // turn.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},          {1.0f, 0.0f, 1.570795f},  {0.0f, -1.0f, 3.14159f},
        {-1.0f, 0.0f, -1.570795f},   {0.0f, 0.0f, 1.570795f},  {-0.0f, -1.0f, 3.14159f},
        {1.0f, 1.0f, 0.7853982f},    {-1.0f, -1.0f, -(3.14159f - 0.7853982f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VectorAngle(c.y, c.x), c.expected) << "y=" << c.y << " x=" << c.x;
}

TEST(ReadFileBytes, LittleEndianSignedOnlyForFourBytes) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
    std::fwrite(bytes, 1, sizeof bytes, f);
    // The last argument is a position counted from 1, so position 7 below reads the bytes 0x34
    // 0x12 as 0x1234. Two bytes of 0xFF give 65535, while four fill the sign bit and give -1.
    EXPECT_EQ(ReadFileBytes(f, 2, 1), 65535);
    EXPECT_EQ(ReadFileBytes(f, 4, 1), -1);
    EXPECT_EQ(ReadFileBytes(f, 2, 7), 0x1234);
}

TEST(ReadFileBytes, ReadingPastTheEndQuits) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputc(1, f);
    try {
        ReadFileBytes(f, 4, 1);
        FAIL() << "no quit";
    } catch (const QuitRequest& quit) {
        // A result of 0 from rfind with start 0 means that the text begins with this prefix.
        EXPECT_EQ(std::string(quit.what()).rfind("ReadFileBytes: ", 0), 0u);
    }
    std::fclose(f);
}

TEST(FileHelpers, FileHasDataAndFileNameFromPath) {
    test::TempDir dir;
    test::WriteFile(dir / "empty", "");
    test::WriteFile(dir / "full", "x");
    EXPECT_FALSE(FileHasData(""));
    EXPECT_FALSE(FileHasData(dir / "empty"));
    EXPECT_FALSE(FileHasData(dir / "missing"));
    // A folder counts as having no data, although its path exists.
    EXPECT_FALSE(FileHasData(dir.Path().string()));
    EXPECT_TRUE(FileHasData(dir / "full"));

    EXPECT_EQ(FileNameFromPath("a/b/WOLF3D.EXE", true), "WOLF3D.EXE");
    EXPECT_EQ(FileNameFromPath("a/b/WOLF3D.EXE", false), "WOLF3D");
    // Only the last dot of the last path part starts the extension: .gz goes, while .tar and the
    // dot in the folder name stay.
    EXPECT_EQ(FileNameFromPath("a.b/name.tar.gz", false), "name.tar");
    EXPECT_EQ(FileNameFromPath("plain", false), "plain");
}

TEST(RandomByte, SameSequenceEveryRunAndInRange) {
    ResetRandom();
    int first[16];
    for (int& v : first)
        v = RandomByte();
    ResetRandom();
    // Guards against a generator that returns one constant, which would pass the comparison of the
    // two runs.
    bool varied = false;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(RandomByte(), first[i]);
        varied = varied || first[i] != first[0];
    }
    EXPECT_TRUE(varied);
    for (int i = 0; i < 10000; ++i) {
        const int v = RandomByte();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 255);
    }
}

TEST(DebugLog, LinesCarryTickAndTabAndCrLf) {
    test::TempDir dir;
    FakeClock clock(1234);
    ScopedServices scope({&clock, nullptr, nullptr});
    // An empty path turns logging off, so the next line must leave no trace in the file compared
    // below.
    SetDebugLogPath("");
    WriteDebugLog("not written");
    SetDebugLogPath(dir / "Debug.log");
    WriteDebugLog("LoadMapHeader: one");
    clock.Advance(10);
    WriteDebugLog("two");
    SetDebugLogPath("");
    EXPECT_EQ(test::ReadFile(dir / "Debug.log"), "1234\tLoadMapHeader: one\r\n1244\ttwo\r\n");
}

TEST(QuitWithMessage, UnwindsAndReportsWithLogAndBox) {
    test::TempDir dir;
    RecordingMessageBox box;
    FakeClock clock(7);
    ScopedServices scope({&clock, &box, nullptr});
    // The box must appear with logging off and on, hence a count of 2, while the log gains a line
    // only in the second round.
    for (const bool logging : {false, true}) {
        SetDebugLogPath(logging ? dir / "Debug.log" : "");
        try {
            QuitWithMessage("Could not find data files at: x");
            FAIL();
        } catch (const QuitRequest& quit) {
            ReportQuit(quit);
        }
    }
    SetDebugLogPath("");
    EXPECT_EQ(box.count, 2);
    EXPECT_EQ(box.lastTitle, "ERROR");
    // The box adds the unloading note to the message; the log line carries the message alone.
    EXPECT_EQ(box.lastText, "Could not find data files at: x\r\n\r\nUnloading...");
    EXPECT_EQ(test::ReadFile(dir / "Debug.log"), "7\tQUIT: Could not find data files at: x\r\n");
}

TEST(TempFolder, PrivateFolderCreatedAndCleared) {
    test::TempDir dir;
    SetTempFolder(dir / "velmora");
    VerifyTempFolder();
    EXPECT_EQ(TempFolder(), dir / "velmora");
    struct stat info {};
    ASSERT_EQ(::stat(TempFolder().c_str(), &info), 0);
    // The mask keeps just the permission bits: full access for the owner and none for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    test::WriteFile(TempFolder() + "/MAPHEAD.WL1", "x");
    std::filesystem::create_directory(TempFolder() + "/sub");
    // Clearing removes the files directly in the folder but leaves subfolders standing.
    ClearTempFolder();
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "/MAPHEAD.WL1"));
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "/sub"));
    ReleaseTempFolder(); // the usual folder stays for the next run
    EXPECT_TRUE(std::filesystem::is_directory(dir / "velmora"));
    // The folder setting is shared by the whole process and must not carry over into later tests.
    SetTempFolder("");
}

TEST(TempFolder, AnUnsafeFolderOfThatNameGivesWayToAFreshPrivateOne) {
    // Someone else's /tmp/velmora-<uid> must neither be used nor stop the
    // program: a fresh private folder beside it is made instead.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make; // false: cannot be made here
    };
    const Case cases[] = {
        {"writable by others",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             // Set explicitly because the umask would normally take the write permission for
             // others away at creation.
             return ::chmod(p.c_str(), 0777) == 0;
         }},
        {"a file",
         [](const std::string& p) {
             test::WriteFile(p, "x");
             return true;
         }},
        {"a link to a folder",
         [](const std::string& p) {
             std::filesystem::create_directory(p + ".target");
             ::chmod((p + ".target").c_str(), 0700);
             // The target is private and belongs to this user, so the link itself is the only
             // ground for turning the path down.
             std::filesystem::create_directory_symlink(p + ".target", p);
             return true;
         }},
        {"another user's",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             ::chmod(p.c_str(), 0700);
             // Without root rights this fails, and the loop skips the case. The mode is already
             // 0700, so ownership alone is at fault.
             return ::chown(p.c_str(), 12345, 12345) == 0; // root only
         }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string named = dir / "velmora-1000";
        if (!c.make(named))
            continue;
        SetTempFolder(named);
        EXPECT_NO_THROW(VerifyTempFolder()) << c.what;
        const std::string fresh = TempFolder();
        EXPECT_NE(fresh, named) << c.what;
        // The replacement keeps the requested name as its prefix, followed by a dash and a further
        // part.
        EXPECT_EQ(fresh.rfind(named + "-", 0), 0u) << fresh;
        struct stat info {};
        // lstat does not follow links, so the checks below apply to the entry itself and a link to
        // a folder would fail them.
        ASSERT_EQ(::lstat(fresh.c_str(), &info), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // A second call must accept the replacement instead of making another folder, or paths
        // already handed out would go stale.
        VerifyTempFolder(); // the fresh one is kept
        EXPECT_EQ(TempFolder(), fresh);
        // At the end of the run the fresh folder goes; the one of the name
        // is left as it was found.
        test::WriteFile(fresh + "/MAPHEAD.WL1", "x");
        // Unlike a folder used under its requested name, the replacement is removed together with
        // the file still in it.
        ReleaseTempFolder();
        EXPECT_FALSE(std::filesystem::exists(fresh)) << c.what;
        // symlink_status looks at the link itself, so the link case checks that the link is still
        // there and not merely its target.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(named))) << c.what;
    }
    SetTempFolder("");
}

} // namespace
} // namespace velmora
