/*
 * Loads the FM synthesis library on first use and turns AdLib sound effects and songs into
 * samples. The wrapped library calls pass through Available, which makes a single load attempt and
 * remembers the outcome. The library gets bare pointers without sizes, so the two chunk converters
 * check the stated lengths first. A song is converted in a fixed order: start, ask for the size,
 * fetch buffers, stop.
 */
#include "audio/TonemillLibrary.h"

#include "core/modGlobal.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

constexpr const char* kLibraryName = "libtonemill.so";

// The target is overwritten even when the symbol is missing, so a rejected candidate can leave
// some pointers set and others null; Load deals with that.
template <typename Fn> bool Bind(void* handle, const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(::dlsym(handle, name));
    return target != nullptr;
}

} // namespace

TonemillLibrary::TonemillLibrary(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

// With tried_ already true, Load never runs and handle_ stays null, so the destructor has nothing
// to close. The pointers are taken unchecked: the caller must supply all six.
TonemillLibrary::TonemillLibrary(const TonemillFunctions& linked)
    : tried_(true), linked_(true), startConversion_(linked.startConversion),
      stopConversion_(linked.stopConversion), getNextIMFBuffer_(linked.getNextIMFBuffer),
      calcWAVSize_(linked.calcWAVSize), calcSoundWAVSize_(linked.calcSoundWAVSize),
      convertSoundToWAV_(linked.convertSoundToWAV) {}

TonemillLibrary::~TonemillLibrary() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

std::vector<std::string> TonemillLibrary::DefaultCandidates() {
    std::vector<std::string> candidates;
    std::error_code error;
    // If the link to the running program cannot be read, the bare name remains as the only
    // candidate.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back((exe.parent_path() / kLibraryName).string());
    candidates.emplace_back(kLibraryName);
    return candidates;
}

void TonemillLibrary::Load() {
    // Set before the attempt, so that a failure is remembered too and the search is not repeated
    // for every sound.
    tried_ = true;
    std::string failures;
    for (const std::string& path : candidates_) {
        // RTLD_NOW resolves the library's functions here, so one with unresolved symbols fails now
        // and not in the middle of a conversion. RTLD_LOCAL keeps its symbols out of the lookups
        // of libraries loaded later.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror may return null; the path then stands in for the reason.
            const char* why = ::dlerror();
            failures += "; " + (why != nullptr ? std::string(why) : path);
            continue;
        }
        // A candidate counts only with all six functions; the first one missing ends the chain,
        // and the library is closed again.
        if (Bind(handle, "StartConversion", startConversion_) &&
            Bind(handle, "StopConversion", stopConversion_) &&
            Bind(handle, "GetNextIMFBuffer", getNextIMFBuffer_) &&
            Bind(handle, "CalcWAVSize", calcWAVSize_) &&
            Bind(handle, "CalcSoundWAVSize", calcSoundWAVSize_) &&
            Bind(handle, "ConvertSoundToWAV", convertSoundToWAV_)) {
            handle_ = handle;
            loadedPath_ = path;
            WriteDebugLog("TonemillLibrary: loaded " + path);
            return;
        }
        failures += "; " + path + " lacks the conversion functions";
        ::dlclose(handle);
    }
    // A rejected candidate may have bound some functions before it was closed, and those pointers
    // would lead into an unloaded library.
    startConversion_ = nullptr;
    stopConversion_ = nullptr;
    getNextIMFBuffer_ = nullptr;
    calcWAVSize_ = nullptr;
    calcSoundWAVSize_ = nullptr;
    convertSoundToWAV_ = nullptr;
    WriteDebugLog(std::string("TonemillLibrary: ") + kLibraryName +
                  " could not be loaded, AdLib sounds and music are unavailable" + failures);
}

bool TonemillLibrary::Available() {
    if (!tried_)
        Load();
    return handle_ != nullptr || linked_;
}

namespace {

constexpr std::size_t kSoundHeaderBytes = 23;
// 44,100 samples of two bytes each: 88,200 bytes a second.
constexpr std::int64_t kSongBytesPerSecond = 44100 * 2;

// Goes from the last byte to the first, so the bytes 34 12 (hex) give 1234 (hex). The caller must
// make sure that count bytes are there, and at most four fit the result.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[static_cast<std::size_t>(i)];
    return value;
}

} // namespace

bool TonemillLibrary::ConvertSoundChunk(std::span<const std::uint8_t> chunk,
                                        std::vector<std::uint8_t>& samples, std::string& error,
                                        std::int64_t maxNotes) {
    // Cleared before any check, so a refused chunk leaves no samples of an earlier one behind.
    samples.clear();
    if (!Available()) {
        error = "AdLib synthesis is unavailable";
        return false;
    }
    if (chunk.size() < kSoundHeaderBytes) {
        error = "the chunk of " + std::to_string(chunk.size()) +
                " bytes is shorter than a sound effect's 23-byte header";
        return false;
    }
    // Held in 64 bits, a count with its top bit set stays a large positive number and fails the
    // next check instead of turning negative.
    const std::int64_t notes = LittleEndian(chunk, 4);
    const auto room = static_cast<std::int64_t>(chunk.size() - kSoundHeaderBytes);
    if (notes > room) {
        error = "the sound effect's " + std::to_string(notes) + " notes run past the chunk, which holds " +
                std::to_string(room);
        return false;
    }
    if (notes > maxNotes) {
        error = "the sound effect's " + std::to_string(notes) + " notes are more than " +
                std::to_string(maxNotes);
        return false;
    }
    const std::int32_t size = CalcSoundWAVSize(chunk.data());
    samples.resize(static_cast<std::size_t>(size));
    // Each note makes 640 bytes, which is 320 samples: 10 notes need 6,400 bytes. The size is
    // compared first, so the library writes only into a buffer of the expected length. With no
    // notes the conversion is skipped and the empty result counts as a success.
    if (size != notes * 640 || (notes > 0 && ConvertSoundToWAV(chunk.data(), samples.data()) != 0)) {
        samples.clear();
        error = "the sound effect could not be converted";
        return false;
    }
    return true;
}

bool TonemillLibrary::ConvertSongChunk(std::span<const std::uint8_t> chunk,
                                       std::vector<std::uint8_t>& samples, std::string& error,
                                       int maxSeconds) {
    samples.clear();
    if (!Available()) {
        error = "AdLib synthesis is unavailable";
        return false;
    }
    if (chunk.size() < 2) {
        error = "the chunk of " + std::to_string(chunk.size()) + " bytes has no song length";
        return false;
    }
    const std::uint32_t length = LittleEndian(chunk, 2);
    if (length > chunk.size()) {
        error = "the song's length " + std::to_string(length) + " runs past the chunk of " +
                std::to_string(chunk.size()) + " bytes";
        return false;
    }
    // The library keeps reading the block while the conversion is active.
    const std::vector<std::uint8_t> block(chunk.begin(), chunk.end());
    if (StartConversion(block.data()) != 0) {
        error = "the song could not be converted";
        return false;
    }
    // The conversion is now active and reads from block, which is freed on return, so each exit
    // from here on calls StopConversion first.
    const std::int64_t size = CalcWAVSize();
    // Checked before samples grows, so a damaged song cannot ask for a huge buffer. The default of
    // 1,800 seconds allows 158,760,000 bytes.
    if (size > maxSeconds * kSongBytesPerSecond) {
        StopConversion();
        error = "one pass of the song lasts more than " + std::to_string(maxSeconds) + " seconds";
        return false;
    }
    // The games' songs wait well under a second between commands on average
    // (40 ticks at most); noise read as a song waits half a minute.
    const std::int64_t commands = length >= 6 ? (length - 6) / 4 + 1 : 0;
    // Commands are counted at four bytes each: a length of 106 gives 100 / 4 + 1 = 26, so up to 26
    // seconds pass. A length below 6 counts as no commands, and then a song with any samples is
    // refused.
    if (size > commands * kSongBytesPerSecond) {
        StopConversion();
        error = "the song's " + std::to_string(commands) + " commands last " +
                std::to_string(size / kSongBytesPerSecond) + " seconds, more than a second each";
        return false;
    }
    samples.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    while (filled < samples.size()) {
        // The count goes in as the room left, at most 32,768 bytes, and comes back as the bytes
        // delivered. Zero or less ends the loop early, and the final resize cuts off the part that
        // was not filled.
        std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(samples.size() - filled, 32768));
        GetNextIMFBuffer(samples.data() + filled, &count, 0);
        if (count <= 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    StopConversion();
    samples.resize(filled);
    return true;
}

// The fallback of 1 is nonzero, which ConvertSongChunk takes as a failed start.
std::int32_t TonemillLibrary::StartConversion(const std::uint8_t* imfBlock) {
    return Available() ? startConversion_(imfBlock) : 1;
}

std::int32_t TonemillLibrary::StopConversion() { return Available() ? stopConversion_() : 0; }

std::int32_t TonemillLibrary::GetNextIMFBuffer(std::uint8_t* destination, std::int32_t* count,
                                               std::int32_t loop) {
    // Without the library the count is set to 0, so a caller looping until its buffer is full can
    // see that nothing more will come.
    if (Available())
        return getNextIMFBuffer_(destination, count, loop);
    *count = 0;
    return 0;
}

std::int32_t TonemillLibrary::CalcWAVSize() { return Available() ? calcWAVSize_() : 0; }

std::int32_t TonemillLibrary::CalcSoundWAVSize(const std::uint8_t* sound) {
    return Available() ? calcSoundWAVSize_(sound) : 0;
}

std::int32_t TonemillLibrary::ConvertSoundToWAV(const std::uint8_t* sound,
                                                std::uint8_t* destination) {
    return Available() ? convertSoundToWAV_(sound, destination) : -1;
}

// Built at the first call and then shared, so the whole program has one binding and one load
// attempt.
TonemillLibrary& Tonemill() {
    static TonemillLibrary library(TonemillLibrary::DefaultCandidates());
    return library;
}

} // namespace velmora
