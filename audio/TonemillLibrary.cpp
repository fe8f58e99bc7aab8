#include "audio/TonemillLibrary.h"

#include "core/modGlobal.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

constexpr const char* kLibraryName = "libtonemill.so";

template <typename Fn> bool Bind(void* handle, const char* name, Fn& target) {
    target = reinterpret_cast<Fn>(::dlsym(handle, name));
    return target != nullptr;
}

} // namespace

TonemillLibrary::TonemillLibrary(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

TonemillLibrary::~TonemillLibrary() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

std::vector<std::string> TonemillLibrary::DefaultCandidates() {
    std::vector<std::string> candidates;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back((exe.parent_path() / kLibraryName).string());
    candidates.emplace_back(kLibraryName);
    return candidates;
}

void TonemillLibrary::Load() {
    tried_ = true;
    std::string failures;
    for (const std::string& path : candidates_) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            failures += "; " + (why != nullptr ? std::string(why) : path);
            continue;
        }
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
    return handle_ != nullptr;
}

std::int32_t TonemillLibrary::StartConversion(const std::uint8_t* imfBlock) {
    return Available() ? startConversion_(imfBlock) : 1;
}

std::int32_t TonemillLibrary::StopConversion() { return Available() ? stopConversion_() : 0; }

std::int32_t TonemillLibrary::GetNextIMFBuffer(std::uint8_t* destination, std::int32_t* count,
                                               std::int32_t loop) {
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

TonemillLibrary& Tonemill() {
    static TonemillLibrary library(TonemillLibrary::DefaultCandidates());
    return library;
}

} // namespace velmora
