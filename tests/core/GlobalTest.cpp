#include "core/modGlobal.h"
#include "core/Services.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <sys/stat.h>

namespace velmora {
namespace {

TEST(VectorAngle, QuadrantsAndAxes) {
    struct Case {
        float y, x, expected;
    };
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
    EXPECT_FALSE(FileHasData(dir.Path().string()));
    EXPECT_TRUE(FileHasData(dir / "full"));

    EXPECT_EQ(FileNameFromPath("a/b/WOLF3D.EXE", true), "WOLF3D.EXE");
    EXPECT_EQ(FileNameFromPath("a/b/WOLF3D.EXE", false), "WOLF3D");
    EXPECT_EQ(FileNameFromPath("a.b/name.tar.gz", false), "name.tar");
    EXPECT_EQ(FileNameFromPath("plain", false), "plain");
}

TEST(RandomByte, SameSequenceEveryRunAndInRange) {
    ResetRandom();
    int first[16];
    for (int& v : first)
        v = RandomByte();
    ResetRandom();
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
    EXPECT_EQ(box.lastText, "Could not find data files at: x\r\n\r\nUnloading...");
    EXPECT_EQ(test::ReadFile(dir / "Debug.log"), "7\tQUIT: Could not find data files at: x\r\n");
}

TEST(TempFolder, PrivateFolderCreatedClearedAndForeignOnesRefused) {
    test::TempDir dir;
    SetTempFolder(dir / "velmora");
    VerifyTempFolder();
    struct stat info {};
    ASSERT_EQ(::stat(TempFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    test::WriteFile(TempFolder() + "/MAPHEAD.WL1", "x");
    std::filesystem::create_directory(TempFolder() + "/sub");
    ClearTempFolder();
    EXPECT_FALSE(std::filesystem::exists(TempFolder() + "/MAPHEAD.WL1"));
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "/sub"));

    ::chmod(TempFolder().c_str(), 0777);
    EXPECT_THROW(VerifyTempFolder(), QuitRequest);
    test::WriteFile(dir / "file", "x");
    SetTempFolder(dir / "file");
    EXPECT_THROW(VerifyTempFolder(), QuitRequest);
    SetTempFolder("");
}

} // namespace
} // namespace velmora
