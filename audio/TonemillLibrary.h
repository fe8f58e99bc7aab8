// TonemillLibrary: the game's binding to libtonemill.so, the FM synthesis
// library that renders AdLib sound effects and IMF music.
//
// The library is loaded by name at the first call of one of its functions:
// first from the program's own folder, then through the system's normal
// search. When it cannot be loaded, AdLib sounds and music are unavailable:
// that is logged once and every call answers as the library does when it has
// no chips (nothing converted, nothing to play), so the game runs on silently.
#pragma once

#include "tonemill/tonemill.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// The six exports, for a binding to functions linked into the process.
struct TonemillFunctions {
    tonemill_api::StartConversionFn startConversion = nullptr;
    tonemill_api::StopConversionFn stopConversion = nullptr;
    tonemill_api::GetNextIMFBufferFn getNextIMFBuffer = nullptr;
    tonemill_api::CalcWAVSizeFn calcWAVSize = nullptr;
    tonemill_api::CalcSoundWAVSizeFn calcSoundWAVSize = nullptr;
    tonemill_api::ConvertSoundToWAVFn convertSoundToWAV = nullptr;
};

// Longer than this is damage, not a game's sound: a sound effect of a minute
// (137.8125 notes a second), one pass of a song of half an hour.
constexpr std::int64_t kMaxSoundEffectNotes = 8269;
constexpr int kMaxSongSeconds = 30 * 60;

class TonemillLibrary {
public:
    // Tries the candidates in order; a name without a slash uses the system search.
    explicit TonemillLibrary(std::vector<std::string> candidates);
    // Binds functions already linked into the process (the fuzz harness).
    explicit TonemillLibrary(const TonemillFunctions& linked);
    ~TonemillLibrary();
    TonemillLibrary(const TonemillLibrary&) = delete;
    TonemillLibrary& operator=(const TonemillLibrary&) = delete;

    // libtonemill.so in the program's folder, then by name.
    static std::vector<std::string> DefaultCandidates();

    // Loads at the first call; false when AdLib sounds and music are unavailable.
    bool Available();
    // The file that was loaded, empty when none.
    const std::string& LoadedPath() const { return loadedPath_; }

    // The library's functions (tonemill.h). Unavailable: StartConversion 1,
    // ConvertSoundToWAV -1, the sizes 0, GetNextIMFBuffer 0 with no bytes.
    std::int32_t StartConversion(const std::uint8_t* imfBlock);
    std::int32_t StopConversion();
    std::int32_t GetNextIMFBuffer(std::uint8_t* destination, std::int32_t* count,
                                  std::int32_t loop);
    std::int32_t CalcWAVSize();
    std::int32_t CalcSoundWAVSize(const std::uint8_t* sound);
    std::int32_t ConvertSoundToWAV(const std::uint8_t* sound, std::uint8_t* destination);

    // The library trusts its input; these check a chunk of the audio file
    // first, bounding every length against the chunk it lies in, and refuse
    // absurd lengths. The samples are 16-bit mono at 44,100 Hz. False, with
    // what is wrong in error, when the chunk is refused or the library is
    // unavailable.
    // An AdLib sound effect: a 23-byte header, then as many note bytes as it
    // states. No notes give no samples.
    bool ConvertSoundChunk(std::span<const std::uint8_t> chunk, std::vector<std::uint8_t>& samples,
                           std::string& error, std::int64_t maxNotes = kMaxSoundEffectNotes);
    // One pass through an IMF song: a length word that stays inside the chunk,
    // then the commands.
    bool ConvertSongChunk(std::span<const std::uint8_t> chunk, std::vector<std::uint8_t>& samples,
                          std::string& error, int maxSeconds = kMaxSongSeconds);

private:
    void Load();

    std::vector<std::string> candidates_;
    bool tried_ = false;
    bool linked_ = false;
    void* handle_ = nullptr;
    std::string loadedPath_;
    tonemill_api::StartConversionFn startConversion_ = nullptr;
    tonemill_api::StopConversionFn stopConversion_ = nullptr;
    tonemill_api::GetNextIMFBufferFn getNextIMFBuffer_ = nullptr;
    tonemill_api::CalcWAVSizeFn calcWAVSize_ = nullptr;
    tonemill_api::CalcSoundWAVSizeFn calcSoundWAVSize_ = nullptr;
    tonemill_api::ConvertSoundToWAVFn convertSoundToWAV_ = nullptr;
};

// The program's binding, with the default candidates.
TonemillLibrary& Tonemill();

} // namespace velmora
