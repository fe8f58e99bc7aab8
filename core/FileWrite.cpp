#include "core/FileWrite.h"

#include "core/modGlobal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora {

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {
    const auto slash = path_.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "" : path_.substr(0, slash));
    temp_ = folder + "/." + FileNameFromPath(path_, true) + "-" +
            std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(path_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    if (::fchmod(fd_, mode) != 0)
        error_ = errno;
}

AtomicFileWriter::~AtomicFileWriter() {
    // Open still: never committed, so the temporary file goes.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (error_ == 0 && left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return error_ == 0;
}

std::string AtomicFileWriter::Commit() {
    if (fd_ >= 0) {
        if (error_ == 0 && ::fsync(fd_) != 0)
            error_ = errno;
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno;
        fd_ = -1;
        if (error_ == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0)
            error_ = errno;
        if (error_ != 0)
            ::unlink(temp_.c_str());
    }
    return error_ == 0 ? std::string() : "cannot write " + path_ + ": " + std::strerror(error_);
}

std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter file(path);
    file.Write(bytes);
    return file.Commit();
}

} // namespace velmora
