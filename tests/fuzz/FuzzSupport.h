// Shared pieces of the libFuzzer harnesses: splitting one input into the
// files of a format, writing them into a private scratch folder, and running
// a reader with its orderly fatal stop counted as a clean outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::fuzz {

// Separates the files inside one fuzz input (seeds are written with it).
inline constexpr char kSeparator[] = "#VLM#";

// The first byte (flags for the harness) and up to count parts split at the
// separator; missing parts are empty.
struct FuzzInput {
    std::uint8_t flags = 0;
    std::vector<std::string> parts;
};
FuzzInput SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count);
// The inverse, for the seed writer.
std::string JoinInput(std::uint8_t flags, const std::vector<std::string>& parts);

// A scratch folder for this process (under /dev/shm when it exists).
const std::string& ScratchFolder();
// Writes bytes as a file in the scratch folder and returns its path.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);
void RemoveScratchFile(const std::string& name);

// Runs body; a QuitRequest (a reader's message on damaged data) is a clean
// end. Anything else escapes and libFuzzer reports it.
template <typename Body> void RunReader(Body body);

} // namespace velmora::fuzz

#include "core/modGlobal.h"

template <typename Body> void velmora::fuzz::RunReader(Body body) {
    try {
        body();
    } catch (const velmora::QuitRequest&) {
    }
}
