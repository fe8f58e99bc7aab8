/*
 * Writes a file with WriteWholeFileAtomically, then makes further writes fail in different ways
 * and compares the returned text, which is empty on success and otherwise names the path and the
 * system's reason. The cases share one folder, so the checks at the end cover what all of them
 * left behind.
 */
#include "core/FileWrite.h"
#include "tests/support/TestSupport.h"

#include <vector>

namespace velmora {
namespace {

TEST(FileWrite, AFileIsWholeOrNotThereAndTheFailureSaysWhy) {
    test::TempDir dir;
    // 0x5A is the letter Z, which lets the content be compared with a string of Z below.
    const std::vector<std::uint8_t> bytes(64 * 1024, 0x5A);
    const std::string path = dir / "shot.png";
    ASSERT_EQ(WriteWholeFileAtomically(path, bytes), "");
    EXPECT_EQ(test::ReadFile(path), std::string(bytes.size(), 'Z'));

    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t sizeLimit; // 0: none
        std::string failure;
    };
    const Case cases[] = {
        {"missing folder", dir / "missing/shot.png", 0,
         "cannot write " + (dir / "missing/shot.png") + ": No such file or directory"},
        {"a folder in the way", dir / "folder", 0,
         "cannot write " + (dir / "folder") + ": Is a directory"},
        // The old file stays whole when the disk fills up half-way.
        {"full disk", path, 1000, "cannot write " + path + ": File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string failure;
        if (c.sizeLimit != 0) {
            // The limit lasts only as long as this object, so it is confined to this block. The
            // 4000 bytes exceed the limit of 1000, and they differ from the old Z bytes, so a
            // partial overwrite would show.
            const test::FileSizeLimit full(c.sizeLimit);
            failure = WriteWholeFileAtomically(c.path, std::vector<std::uint8_t>(4000, 1));
        } else {
            failure = WriteWholeFileAtomically(c.path, bytes);
        }
        EXPECT_EQ(failure, c.failure);
    }
    // No temporary file is left beside them.
    EXPECT_EQ(test::ReadFile(path), std::string(bytes.size(), 'Z'));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    // The two entries are shot.png and folder; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

} // namespace
} // namespace velmora
