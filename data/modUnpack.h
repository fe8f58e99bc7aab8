// Small data files (dictionaries and headers) that some games keep inside
// their packed DOS executable: each known executable build is recognised by
// its size after unpacking, and its listed byte ranges are copied out into the
// temporary folder, where the data set search finds them.
//
// The executable in the game folder is never changed: a copy is unpacked into
// the temporary folder and read from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One byte range to copy out: the output file's name, where the range starts
// in the unpacked executable and how long it is.
struct UnpackFile {
    std::string name;
    std::int64_t offset;
    std::int64_t length;
};

// One known executable build. endSize -1 never matches. A non-empty error
// refuses the build; a non-empty warning is shown before extracting.
struct UnpackSetting {
    std::string section;
    std::vector<std::string> names;
    std::int64_t endSize = -1;
    std::string error;
    std::string warning;
    std::vector<UnpackFile> files;
};

// The settings shipped with the program.
const std::vector<UnpackSetting>& UnpackSettings();

// Every *.exe of the folder (any case, in name order) goes through
// UnpackageEXE.
void UnpackGameExecutables(const std::string& folder);
void UnpackGameExecutables(const std::string& folder, const std::vector<UnpackSetting>& settings);

// Matches the executable against the settings by name and unpacked size and
// extracts the first matching build's files.
void UnpackageEXE(const std::string& path, const std::vector<UnpackSetting>& settings);

// Unpacks a copy of the executable into the temporary folder (under its own
// file name) and returns the copy's size. A file that is not packed is copied
// as it is.
std::int64_t ExpandEXE(const std::string& path, std::string& copyPath);

// Writes length bytes of exe from offset into out, unless out already exists
// or length is not positive.
void ExtractData(const std::string& out, std::int64_t offset, std::int64_t length,
                 const std::vector<std::uint8_t>& exe);

// The unpacked form of a packed executable's bytes, or the bytes unchanged
// when they are not packed. A program packed twice is unpacked twice, never
// more. Throws LzexeError on damaged packed data.
std::vector<std::uint8_t> UnpackExecutableBytes(const std::vector<std::uint8_t>& exe);

} // namespace velmora
