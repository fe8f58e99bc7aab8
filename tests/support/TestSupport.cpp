/*
 * Finds the shared game data, reads and writes whole files byte for byte, and keeps two changes, a
 * temporary folder and a process-wide file size cap, only as long as the object that made them.
 */
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <fstream>
#include <random>
#include <sstream>

namespace velmora::test {

std::string GameDataFolder(const std::string& set) {
    const char* env = std::getenv("VELMORA_GAMEDATA");
    const std::filesystem::path root = env != nullptr ? env : VELMORA_GAMEDATA_DEFAULT;
    std::error_code error;
    const auto folder = root / set;
    if (!std::filesystem::is_directory(folder, error))
        return {};
    return std::filesystem::canonical(folder, error).string();
}

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 rng(seed());
    path_ = std::filesystem::temp_directory_path() / ("velmora-test-" + std::to_string(rng()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is dropped instead of throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previous_ = limit.rlim_cur;
    // Only the soft limit is changed; the hard one stays, so the destructor can raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Put back after the limit is raised, so that no write meets the low limit with the old
    // handler in force.
    std::signal(SIGXFSZ, previousHandler_);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace velmora::test
