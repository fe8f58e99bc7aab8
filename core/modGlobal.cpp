/*
 * Keeps the log path, the temporary folder and the random engine as process-wide state behind free
 * functions, next to file helpers and angle arithmetic. SetTempFolder has to come before
 * VerifyTempFolder, which may swap the folder for another, and ReleaseTempFolder belongs at the
 * end. Failures in VerifyTempFolder and ReadFileBytes end in a thrown QuitRequest, whereas
 * WriteFileAtomically hands back errno and the clean-up functions swallow their errors.
 * RemoveStaleTempFiles depends on the exact name pattern that WriteFileAtomically builds, so the
 * two must change together.
 */
#include "core/modGlobal.h"

#include "core/Services.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {
std::string debugLogPath;
std::string tempFolder;
// The folder VerifyTempFolder made in place of an unsafe one, or "".
std::string freshTempFolder;
// Default-constructed, so it starts from default_seed and each run draws the same sequence until
// ResetRandom rewinds it.
std::mt19937 randomEngine;

std::string SystemErrorText(int error) { return std::strerror(error); }
} // namespace

const std::string& DebugLogPath() { return debugLogPath; }
void SetDebugLogPath(const std::string& path) { debugLogPath = path; }

const std::string& TempFolder() { return tempFolder; }
void SetTempFolder(const std::string& path) { tempFolder = path; }

std::string DefaultTempFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute path is accepted; an unset, empty or relative value falls through to the
    // /tmp name, which carries the user id to keep users apart.
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/velmora";
    return "/tmp/velmora-" + std::to_string(static_cast<unsigned long>(::getuid()));
}

void WriteDebugLog(const std::string& message) {
    if (debugLogPath.empty())
        return;
    // Opened and closed for every line so that the log survives a crash.
    std::ofstream log(debugLogPath, std::ios::binary | std::ios::app);
    if (!log)
        return;
    // The tick count is cut to 32 bits, so the stamp wraps to 0 after 4294967295. Binary mode
    // above keeps the "\r\n" exactly as written.
    log << static_cast<std::uint32_t>(Services().clock->TickCount()) << '\t' << message << "\r\n";
}

void QuitWithMessage(const std::string& text) { throw QuitRequest(text); }

void ReportQuit(const QuitRequest& quit) {
    // Logged before the box goes up, so the text is already on record by then.
    WriteDebugLog(std::string("QUIT: ") + quit.what());
    Services().messages->ShowMessage("ERROR", std::string(quit.what()) + "\r\n\r\nUnloading...",
                                     MessageIcon::Error);
}

namespace {

// Why a folder cannot serve as the private temporary folder, or "".
std::string UnsafeBecause(const struct stat& info) {
    if (!S_ISDIR(info.st_mode))
        return "is not a folder";
    if (info.st_uid != ::getuid())
        return "belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "is writable by other users";
    return {};
}

} // namespace

void VerifyTempFolder() {
    // A shared, world-writable folder would let another user plant or delete
    // files: only a private one is used.
    struct stat info {};
    if (::lstat(tempFolder.c_str(), &info) != 0) {
        // Only a missing folder is worth creating; other errors, such as a denied parent, are
        // fatal.
        if (errno != ENOENT)
            QuitWithMessage("VerifyTempFolder: " + SystemErrorText(errno));
        if (::mkdir(tempFolder.c_str(), 0700) != 0)
            QuitWithMessage("VerifyTempFolder: " + SystemErrorText(errno));
        // Looked up again after mkdir so that a folder just made passes through the same checks as
        // one found.
        if (::lstat(tempFolder.c_str(), &info) != 0)
            QuitWithMessage("VerifyTempFolder: " + SystemErrorText(errno));
    }
    const std::string unsafe = UnsafeBecause(info);
    if (unsafe.empty())
        return;
    // Anyone can make /tmp/velmora-<uid> first; that must not keep the
    // program from starting. A fresh folder of a name nobody can guess is
    // private by construction (mkdtemp makes it 0700).
    std::string fresh = tempFolder + "-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so fresh holds the real name afterwards.
    if (::mkdtemp(fresh.data()) == nullptr)
        QuitWithMessage("VerifyTempFolder: " + tempFolder + " " + unsafe + ", and no other folder "
                        "could be made: " + SystemErrorText(errno));
    WriteDebugLog("VerifyTempFolder: " + tempFolder + " " + unsafe + "; using " + fresh);
    // From here TempFolder() yields the replacement; freshTempFolder remembers separately that it
    // is ours to delete.
    tempFolder = fresh;
    freshTempFolder = fresh;
}

void ReleaseTempFolder() {
    if (freshTempFolder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(freshTempFolder, ignored);
    // SetTempFolder may have pointed elsewhere since, and that choice is kept. Clearing
    // freshTempFolder below makes a second call do nothing.
    if (tempFolder == freshTempFolder)
        tempFolder.clear();
    freshTempFolder.clear();
}

void ClearTempFolder() {
    std::error_code error;
    // A folder that is missing or cannot be opened counts as nothing to clear.
    std::filesystem::directory_iterator it(tempFolder, error);
    if (error)
        return;
    for (const auto& entry : it) {
        std::error_code ignored;
        // Subfolders are left alone. For a symbolic link, the link itself is removed and its
        // target stays.
        if (entry.is_regular_file(ignored) || entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored); // a file in use stays
    }
}

std::int32_t ReadFileBytes(std::FILE* file, int count, long position) {
    // Positions count from 1 while fseek counts from 0, so position 1 seeks to offset 0.
    if (position > 0 && std::fseek(file, position - 1, SEEK_SET) != 0)
        QuitWithMessage("ReadFileBytes: " + SystemErrorText(errno));
    unsigned char bytes[4] = {0, 0, 0, 0};
    // Counts outside 1 to 4 are clamped, which also keeps fread inside the array.
    const int n = count < 1 ? 1 : (count > 4 ? 4 : count);
    if (std::fread(bytes, 1, static_cast<std::size_t>(n), file) != static_cast<std::size_t>(n)) {
        const int error = std::ferror(file) ? errno : 0;
        QuitWithMessage("ReadFileBytes: " +
                        (error != 0 ? SystemErrorText(error) : std::string("Input past end of file")));
    }
    std::uint32_t value = 0;
    // Starts at the last byte, the most significant: 34 12 becomes 0x12, then 0x1234 (4660). With
    // fewer than four bytes the top stays zero, so only a four-byte read can be negative; FF FF FF
    // FF gives -1.
    for (int i = n - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<std::int32_t>(value);
}

bool FileHasData(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const auto size = std::filesystem::file_size(path, error);
    // The error test must stay: on failure file_size returns the largest unsigned value, which
    // would pass as data.
    return !error && size > 0;
}

std::string FileNameFromPath(const std::string& path, bool keepExtension) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!keepExtension) {
        // Only the last extension goes: "data/a.tar.gz" gives "a.tar". A path ending in a slash
        // gives an empty name.
        const auto dot = name.find_last_of('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

double RandomFraction() {
    // 32 random bits over 2^32: uniform in [0, 1), never 1.
    return static_cast<double>(randomEngine()) / 4294967296.0;
}

int RandomByte() {
    // The fraction stays below 1, so the result runs from 0 to 255; an engine value of 2147483648
    // gives 0.5 and thus 128.
    return static_cast<int>(std::floor(256.0 * RandomFraction()));
}

void ResetRandom() { randomEngine.seed(std::mt19937::default_seed); }

float SafeAtan(float y, float x) {
    // Avoids the division by zero. The result is positive whatever the sign of y; VectorAngle
    // applies that sign itself.
    if (x == 0.0f)
        return 3.14159f / 2.0f;
    return static_cast<float>(std::atan(static_cast<double>(y) / static_cast<double>(x)));
}

float VectorAngle(float y, float x) {
    // The quotient y/x cannot tell opposite quadrants apart, so only its size is used and the
    // signs of x and y pick the quadrant. For y = -1, x = -1 the size is 0.785, mirrored to 2.356,
    // then negated to -2.356.
    float a = std::fabs(SafeAtan(y, x));
    if (x < 0.0f)
        a = 3.14159f - a;
    if (y < 0.0f)
        a = -a;
    return a;
}

namespace {

// True when a temporary file's name (what follows ".NAME-") starts with the
// id of a running process; a name without one is stale.
bool WriterIsRunning(const std::string& rest) {
    const auto dash = rest.find('-');
    // At most ten digits are accepted, enough for a 32-bit process id.
    if (dash == std::string::npos || dash == 0 || dash > 10)
        return false;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        pid = pid * 10 + (rest[i] - '0');
    }
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only tests for existence. EPERM means the process exists but
    // belongs to someone else, so it counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

void RemoveStaleTempFiles(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = "." + FileNameFromPath(path, true) + "-";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // The name must be longer than the prefix and begin with it; for "cfg/a.ini" the prefix is
        // ".a.ini-", and what follows goes to WriterIsRunning.
        if (name.size() > prefix.size() && name.rfind(prefix, 0) == 0 &&
            it->is_regular_file(ignored) && !WriterIsRunning(name.substr(prefix.size())))
            std::filesystem::remove(it->path(), ignored);
    }
}

int WriteFileAtomically(const std::string& path, const std::string& text) {
    const auto slash = path.find_last_of('/');
    // Empty for the root because a slash is added next; "/a.ini" then yields "/.a.ini-...".
    // Sharing the target's folder keeps both names on one file system, which rename requires.
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "" : path.substr(0, slash));
    std::string temp = folder + "/." + FileNameFromPath(path, true) + "-" +
                       std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    int error = 0;
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644.
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    // mkstemp creates the file as 0600, so the mode has to be set explicitly.
    if (::fchmod(fd, mode) != 0)
        error = errno;
    const char* data = text.data();
    std::size_t left = text.size();
    while (error == 0 && left > 0) {
        // write may accept only part of the data; the loop advances by what was taken and retries
        // when a signal interrupts.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Closed even after a failure, but the first error is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    // The target has not been replaced at this point, so only the temporary file needs removing.
    if (error != 0)
        ::unlink(temp.c_str());
    return error;
}


} // namespace velmora
