/*
 * Turns one fuzz input into a flag byte and a fixed number of parts, builds such inputs from
 * parts, and keeps files for readers that need a path. The file helpers share one folder per
 * process, created on first use and removed at normal exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace velmora::fuzz {

FuzzInput SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
    FuzzInput input;
    // Sized before the empty-input return, so callers can index all count parts whatever the
    // input.
    input.parts.assign(count, {});
    if (size == 0)
        return input;
    input.flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string separator = kSeparator;
    std::size_t start = 0;
    for (std::size_t p = 0; p < count; ++p) {
        // The last part takes the rest, later separators included. With count 2, "ab#VLM#cd"
        // splits at 2, start becomes 7, and the parts are "ab" and "cd".
        const auto end = p + 1 < count ? text.find(separator, start) : std::string::npos;
        input.parts[p] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    return input;
}

std::string JoinInput(std::uint8_t flags, const std::vector<std::string>& parts) {
    std::string joined(1, static_cast<char>(flags));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0)
            joined += kSeparator;
        joined += parts[p];
    }
    return joined;
}

const std::string& ScratchFolder() {
    // Kept for the whole run: the exit handler below still needs it.
    static const std::string* const folder = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        // The process id keeps fuzzers running in parallel out of each other's files.
        const auto path = base / ("velmora-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return new std::string(path.string());
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void RemoveScratchFile(const std::string& name) {
    // With an error code, removing a file that does not exist passes quietly instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(ScratchFolder() + "/" + name, ignored);
}

} // namespace velmora::fuzz
