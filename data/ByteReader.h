// The one checked little-endian reader every data format loader sits on, and
// the open data file it reads chunks from. Both throw DataError instead of
// reading outside their bytes; the loaders turn that into their own fatal
// message.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

// A damaged or unreadable data file. The text is the description that follows
// the failing routine's prefix in the fatal message.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& text) : std::runtime_error(text) {}
    // Damage found at a known place: the file's name and the byte offset in
    // it (-1 when only the file is known).
    DataError(const std::string& text, std::string file, std::int64_t offset)
        : std::runtime_error(text), file_(std::move(file)), offset_(offset) {}
    const std::string& File() const { return file_; }
    std::int64_t Offset() const { return offset_; }

private:
    std::string file_;
    std::int64_t offset_ = -1;
};

// The description of whatever a loader caught, for its fatal message, naming
// the file it concerns: "Input past end of file (VSWAP.WL1 at offset 742900)".
// An error that knows no file of its own is blamed on file, when given.
std::string DescribeDataError(const std::exception& error, const std::string& file = {});

// Reads little-endian values from a byte span, throwing DataError at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t position = 0);
    // Over a whole file's bytes: running out names the file and the offset.
    ByteReader(std::span<const std::uint8_t> bytes, std::string file);

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U24();
    std::uint32_t U32();
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    // The next count bytes; the span stays valid as long as the source does.
    std::span<const std::uint8_t> Bytes(std::size_t count);
    std::string Text(std::size_t count);

    void Seek(std::size_t position);
    void Skip(std::size_t count) { Seek(position_ + count); }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ >= bytes_.size(); }

private:
    void Need(std::size_t count) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t position_;
    std::string file_;
};

// Little-endian values at a fixed place in a byte array, checked.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t LongAt(std::span<const std::uint8_t> bytes, std::size_t offset);

// A data file kept open for reading chunks on demand with one seek and one
// read each. Reads outside the file throw DataError, so a damaged directory
// can never make a reader allocate more than the file holds.
class DataFile {
public:
    // Throws DataError with the system's description when it cannot open.
    explicit DataFile(const std::string& path);

    const std::string& Path() const { return path_; }
    std::int64_t Size() const { return size_; }
    std::vector<std::uint8_t> Read(std::int64_t offset, std::int64_t length) const;
    std::vector<std::uint8_t> ReadAll() const { return Read(0, size_); }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t size_ = 0;
};

// The whole of a small file (headers, dictionaries); throws DataError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Rounds to the nearest whole number, halves to the even neighbour.
long long RoundEven(double value);

} // namespace velmora
