/*
 * Implements bounds-checked decoding of little-endian bytes and chunked reading from an open file,
 * with failures raised as DataError. ByteReader's reads pass through Need before touching bytes or
 * moving the position, so a failed read leaves the reader where it was. DataFile measures the file
 * once on opening and checks requests against that size before allocating. DescribeDataError turns
 * whatever was caught into one line of text, adding the file and offset when they are known.
 */
#include "data/ByteReader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace velmora {

std::string DescribeDataError(const std::exception& error, const std::string& file) {
    std::string text = error.what();
    // An absurd size makes a container throw length_error rather than bad_alloc; both are reported
    // alike.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
        dynamic_cast<const std::length_error*>(&error) != nullptr)
        text = "Out of memory";
    const auto* data = dynamic_cast<const DataError*>(&error);
    // The error's own file takes precedence over the one passed in, since it names where the
    // damage was found. A negative offset is left out of the text.
    if (data != nullptr && !data->File().empty()) {
        text += " (" + data->File();
        if (data->Offset() >= 0)
            text += " at offset " + std::to_string(data->Offset());
        return text + ")";
    }
    return file.empty() ? text : text + " (" + file + ")";
}

namespace {

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ByteReader::ByteReader(std::span<const std::uint8_t> bytes, std::size_t position)
    : bytes_(bytes), position_(position) {
    // A position equal to the size is allowed: the reader is at its end and only the next read of
    // a byte fails.
    if (position_ > bytes_.size())
        throw DataError("Input past end of data");
}

ByteReader::ByteReader(std::span<const std::uint8_t> bytes, std::string file)
    : bytes_(bytes), position_(0), file_(std::move(file)) {}

void ByteReader::Need(std::size_t count) const {
    // Relies on position_ never exceeding the size, so the subtraction cannot wrap, whereas
    // position_ + count could for a huge count.
    if (count > bytes_.size() - position_) {
        if (!file_.empty())
            throw DataError("Input past end of data", file_, static_cast<std::int64_t>(position_));
        throw DataError("Input past end of data");
    }
}

std::uint8_t ByteReader::U8() {
    Need(1);
    return bytes_[position_++];
}

std::uint16_t ByteReader::U16() {
    Need(2);
    // The second byte is the high one: 34 12 gives 0x1234.
    const std::uint16_t value =
        static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return value;
}

std::uint32_t ByteReader::U24() {
    Need(3);
    // The top eight bits stay zero, so the range is 0 to 16777215.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes_[position_]) |
                                (static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8) |
                                (static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16);
    position_ += 3;
    return value;
}

std::uint32_t ByteReader::U32() {
    Need(4);
    // Each byte is widened to unsigned 32 bits before shifting, so a last byte of 0x80 or more
    // does not land in the sign bit of an int.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes_[position_]) |
                                (static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8) |
                                (static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16) |
                                (static_cast<std::uint32_t>(bytes_[position_ + 3]) << 24);
    position_ += 4;
    return value;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
    Need(count);
    // A view into the source, not a copy; Text builds its own string from it and so outlives the
    // source.
    const auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
}

std::string ByteReader::Text(std::size_t count) {
    const auto part = Bytes(count);
    return std::string(part.begin(), part.end());
}

void ByteReader::Seek(std::size_t position) {
    if (position > bytes_.size()) {
        // Blames the requested position, unlike Need, which blames the place where the read began.
        if (!file_.empty())
            throw DataError("Input past end of data", file_, static_cast<std::int64_t>(position));
        throw DataError("Input past end of data");
    }
    position_ = position;
}

std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Both ends are checked: the constructor rejects an offset past the end, and U16 rejects one
    // with too few bytes left. In 4 bytes, offset 2 works and offset 3 throws.
    return ByteReader(bytes, offset).U16();
}

std::uint32_t LongAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return ByteReader(bytes, offset).U32();
}

DataFile::DataFile(const std::string& path) : path_(path) {
    // Owned by file_ from the start, so the throws further down still close the file.
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_)
        throw DataError(std::strerror(errno), NameOf(path), -1);
    if (std::fseek(file_.get(), 0, SEEK_END) != 0)
        throw DataError(std::strerror(errno), NameOf(path), -1);
    const long end = std::ftell(file_.get());
    if (end < 0)
        throw DataError(std::strerror(errno), NameOf(path), -1);
    size_ = end;
}

std::vector<std::uint8_t> DataFile::Read(std::int64_t offset, std::int64_t length) const {
    // Blamed on the offset where the read starts.
    const auto fail = [this](const std::string& text, std::int64_t at) {
        return DataError(text, NameOf(path_), at);
    };
    // Comparing with size_ - offset avoids overflow in offset + length. In a file of 100 bytes,
    // offset 90 with length 10 passes and length 11 throws. The order matters: offset is known to
    // lie within the file before it is subtracted.
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        throw fail("Input past end of file", offset);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (length == 0)
        return bytes;
    // Each read seeks first, so reads may come in any order, though the method moves the stream
    // position despite being const.
    if (std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0)
        throw fail(std::strerror(errno), offset);
    // Can still come up short if the file shrank after it was opened; without a stream error that
    // is reported as the end of the file.
    if (std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw fail(std::ferror(file_.get()) ? std::strerror(errno) : "Input past end of file", offset);
    return bytes;
}

// The temporary DataFile closes the file when the statement ends; the returned bytes are
// independent of it.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) { return DataFile(path).ReadAll(); }

long long RoundEven(double value) { return static_cast<long long>(std::nearbyint(value)); }

} // namespace velmora
