// Writing a file so that it is either complete or not there, saying what
// failed: for pictures and exports whose failure the user must hear about.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

// A file written in pieces into a temporary file beside its path, every step
// checked, then flushed to the disk and renamed over it by Commit. Until then
// (and after any failure) path is as it was; a writer dropped without a
// successful Commit removes its temporary file. After the first failed step
// later writes do nothing, so a caller may check once at the end.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Write(std::span<const std::uint8_t> bytes);
    // Empty text, or what failed ("cannot write /x/shot.png: No space left on device").
    std::string Commit();
    // The errno of the first failed step, 0 while none has failed.
    int Error() const { return error_; }

private:
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
};

// The whole of bytes through an AtomicFileWriter. Returns empty text, or
// what failed; after a failure path is as it was and no temporary file is left.
std::string WriteWholeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace velmora
