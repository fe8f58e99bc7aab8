#include "platform/DisplayModes.h"

#include "core/modGlobal.h"
#include "platform/SdlServices.h"

#include <SDL.h>

namespace velmora {

namespace {

constexpr const char* NoModesMessage = "Error getting 32-bit graphic modes from adapter.";

bool IsThirtyTwoBit(Uint32 format) {
    // X8R8G8B8 and its relatives: four bytes a pixel, 24 or 32 bits of colour.
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) >= 24;
}

struct DriverModes {
    bool videoOk = false;
    std::string videoError;
    bool anyMode = false; // any mode with a real size, of whatever format
    // 32-bit modes, smallest first.
    std::vector<DisplayModeInfo> modes;
};

DriverModes ReadDriverModes() {
    DriverModes result;
    const SdlVideo video;
    if (!video.Ok()) {
        result.videoError = video.Error();
        return result;
    }
    result.videoOk = true;
    const int count = SDL_GetNumDisplayModes(0);
    // SDL lists the largest size first and, within a size, the highest
    // refresh rate first; walk it backwards so sizes grow and each size's
    // last mode is its fastest.
    for (int i = count - 1; i >= 0; --i) {
        SDL_DisplayMode mode{};
        // The offscreen driver lists one mode of size 0x0 and no format.
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
            continue;
        result.anyMode = true;
        if (!IsThirtyTwoBit(mode.format))
            continue;
        result.modes.push_back(DisplayModeInfo{i, mode.w, mode.h, mode.refresh_rate});
    }
    return result;
}

} // namespace

GraphicModes BuildGraphicModes(const std::vector<DisplayModeInfo>& modes) {
    GraphicModes list;
    for (const DisplayModeInfo& mode : modes) {
        const std::string name = std::to_string(mode.width) + "x" + std::to_string(mode.height);
        if (!list.names.empty() && list.names.back() == name) {
            list.numbers.back() = mode.modeNumber;
        } else {
            list.names.push_back(name);
            list.numbers.push_back(mode.modeNumber);
        }
    }
    return list;
}

const std::vector<DisplayModeInfo>& FallbackDisplayModes() {
    static const std::vector<DisplayModeInfo> modes = [] {
        const int sizes[][2] = {{640, 400},  {640, 480},  {800, 600},   {1024, 768},
                                {1280, 720}, {1280, 800}, {1280, 1024}, {1366, 768},
                                {1440, 900}, {1600, 900}, {1680, 1050}, {1920, 1080},
                                {2560, 1440}, {3840, 2160}};
        std::vector<DisplayModeInfo> list;
        for (const auto& size : sizes)
            list.push_back(
                DisplayModeInfo{static_cast<std::int32_t>(list.size()), size[0], size[1], 60});
        return list;
    }();
    return modes;
}

GraphicModes GetGraphicModes() {
    const DriverModes driver = ReadDriverModes();
    if (!driver.videoOk)
        QuitWithMessage("GetGraphicModes: the video system did not start: " + driver.videoError);
    if (driver.videoOk && !driver.anyMode) {
        WriteDebugLog("GetGraphicModes: the video driver lists no modes; offering the usual sizes");
        return BuildGraphicModes(FallbackDisplayModes());
    }
    GraphicModes list = BuildGraphicModes(driver.modes);
    if (list.names.empty())
        QuitWithMessage(NoModesMessage);
    return list;
}

bool LookupGraphicMode(std::int32_t modeNumber, DisplayModeInfo& mode) {
    const DriverModes driver = ReadDriverModes();
    const std::vector<DisplayModeInfo>& modes =
        driver.videoOk && !driver.anyMode ? FallbackDisplayModes() : driver.modes;
    for (const DisplayModeInfo& candidate : modes) {
        if (candidate.modeNumber == modeNumber) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

} // namespace velmora
