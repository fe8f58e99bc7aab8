// The data writers' byte output (data/ByteWriter.h) and their refusal.
#pragma once

#include "data/ByteWriter.h"

#include <stdexcept>
#include <string>

namespace velmora {

// A writer refuses content its format cannot hold.
class WriterError : public std::runtime_error {
public:
    explicit WriterError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace velmora
