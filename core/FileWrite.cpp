#include "core/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

std::string Failure(const char* step, const std::string& path, int error) {
    return std::string("cannot ") + step + " " + path + ": " + std::strerror(error);
}

// The steps between creating and renaming the temporary file; 0 or errno.
int WriteAndFlush(int fd, std::span<const std::uint8_t> bytes, const char*& step) {
    step = "write";
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    step = "flush";
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string partial = path + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure("create", partial, errno);
    const char* step = "write";
    int error = WriteAndFlush(fd, bytes, step);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
        step = "close";
    }
    if (error == 0 && std::rename(partial.c_str(), path.c_str()) != 0) {
        error = errno;
        step = "rename into";
    }
    if (error == 0)
        return {};
    std::remove(partial.c_str());
    return Failure(step, path, error);
}

} // namespace velmora
