/*
 * Lists the screen sizes of display 0 as texts with mode numbers, and turns a mode number back
 * into a size. A number is either an index into the list it came from, SDL's or the fallback one,
 * or a free size that packs width and height behind bit 30. Building and looking up both read the
 * driver afresh and choose between the two lists by the same test, so an index finds its size only
 * while the driver's list stays as it was.
 */
#include "platform/DisplayModes.h"

#include "core/modGlobal.h"
#include "platform/SdlServices.h"

#include <SDL.h>
#include <algorithm>

namespace velmora {

namespace {

constexpr const char* NoModesMessage = "Error getting 32-bit graphic modes from adapter.";

bool IsThirtyTwoBit(Uint32 format) {
    // X8R8G8B8 and its relatives: four bytes a pixel, 24 or 32 bits of colour.
    return SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) >= 24;
}

// Free sizes' mode numbers: this bit, the width times 2^15, the height.
constexpr std::int32_t FreeSizeBit = 1 << 30;

// Keeps three outcomes apart: video did not start, it started but listed no real size, or it
// listed sizes of which none is 32-bit (anyMode true, modes empty).
struct DriverModes {
    bool videoOk = false;
    int desktopWidth = 0;
    int desktopHeight = 0;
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
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        result.desktopWidth = desktop.w;
        result.desktopHeight = desktop.h;
    }
    // An error gives a negative count, so the loop does not run and anyMode stays false.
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

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    // One to five digits on each side keep std::stoi from overflowing: the largest value is 99999.
    // For 1024x768 x is 4, leaving three digits after it. A second x fails the digit check below.
    if (x == 0 || x == std::string::npos || x + 1 == text.size() || x > 5 ||
        text.size() - x - 1 > 5)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    width = std::stoi(text.substr(0, x));
    height = std::stoi(text.substr(x + 1));
    return true;
}

// Both sides must stay below 32768 or the fields run into each other; LargestSide keeps within
// that. 1024x768 gives 1073741824 + 33554432 + 768 = 1107297024.
std::int32_t FreeSizeModeNumber(int width, int height) {
    return FreeSizeBit | (width << 15) | height;
}

GraphicModes WindowedGraphicModes(const GraphicModes& fullScreen) {
    if (fullScreen.anySize || fullScreen.desktopWidth <= 0 || fullScreen.desktopHeight <= 0)
        return fullScreen;
    struct Entry {
        int width;
        int height;
        std::int32_t number;
    };
    std::vector<Entry> entries;
    // The first entry of a size wins. The display's sizes go in before the usual ones, so a size
    // in both keeps its real mode number.
    const auto add = [&](int width, int height, std::int32_t number) {
        if (width > fullScreen.desktopWidth || height > fullScreen.desktopHeight)
            return;
        for (const Entry& e : entries)
            if (e.width == width && e.height == height)
                return;
        entries.push_back(Entry{width, height, number});
    };
    for (std::size_t i = 0; i < fullScreen.names.size(); ++i) {
        int width = 0;
        int height = 0;
        if (ParseSize(fullScreen.names[i], width, height))
            add(width, height, fullScreen.numbers[i]);
    }
    // The fallback list's own numbers would be taken for indexes into the driver's list, so these
    // sizes carry free-size numbers instead.
    for (const DisplayModeInfo& usual : FallbackDisplayModes())
        add(usual.width, usual.height, FreeSizeModeNumber(usual.width, usual.height));
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    GraphicModes list = fullScreen;
    list.names.clear();
    list.numbers.clear();
    for (const Entry& e : entries) {
        list.names.push_back(std::to_string(e.width) + "x" + std::to_string(e.height));
        list.numbers.push_back(e.number);
    }
    return list;
}

bool AcceptsFreeSize(const GraphicModes& modes, bool windowed, int width, int height) {
    if (width < SmallestWidth || height < SmallestHeight || width > LargestSide ||
        height > LargestSide)
        return false;
    if (modes.anySize)
        return true;
    // An unknown desktop height of 0 needs no test, since height is at least SmallestHeight here.
    return windowed && modes.desktopWidth > 0 && width <= modes.desktopWidth &&
           height <= modes.desktopHeight;
}

GraphicModes BuildGraphicModes(const std::vector<DisplayModeInfo>& modes) {
    GraphicModes list;
    for (const DisplayModeInfo& mode : modes) {
        const std::string name = std::to_string(mode.width) + "x" + std::to_string(mode.height);
        // Only neighbours are compared, so equal sizes must come together. Modes 7 and 6, both
        // 1024x768, become one entry with number 6.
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
                                {1440, 900}, {1600, 900}, {1680, 1050}, {1920, 1080}};
        std::vector<DisplayModeInfo> list;
        // The list's size before each push is the new entry's index: 640x400 gets 0, 640x480 gets
        // 1.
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
        GraphicModes list = BuildGraphicModes(FallbackDisplayModes());
        list.anySize = true;
        return list;
    }
    GraphicModes list = BuildGraphicModes(driver.modes);
    if (list.names.empty())
        QuitWithMessage(NoModesMessage);
    list.desktopWidth = driver.desktopWidth;
    list.desktopHeight = driver.desktopHeight;
    return list;
}

bool LookupGraphicMode(std::int32_t modeNumber, DisplayModeInfo& mode) {
    // Negative numbers may have bit 30 set too, so the sign is tested first. From 1107297024,
    // clearing the bit and shifting right by 15 gives 1024, and the low 15 bits give 768.
    if (modeNumber > 0 && (modeNumber & FreeSizeBit) != 0) {
        mode = DisplayModeInfo{modeNumber, (modeNumber & ~FreeSizeBit) >> 15,
                               modeNumber & 0x7FFF, 0};
        return true;
    }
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
