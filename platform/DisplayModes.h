// The display's 32-bit screen sizes for the start-up window, and the way back
// from a chosen entry's mode number to the size the graphics start uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One display mode as the video driver lists it.
struct DisplayModeInfo {
    std::int32_t modeNumber = 0;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Two parallel lists: the entries' texts ("1024x768") and the mode number
// each entry carries.
struct GraphicModes {
    std::vector<std::string> names;
    std::vector<std::int32_t> numbers;
    // The driver lists no modes (the offscreen driver): any size will do.
    bool anySize = false;
    // The desktop's size, 0 when unknown; a window may be as large.
    int desktopWidth = 0;
    int desktopHeight = 0;
};

// The smallest screen a game is drawn on, and the largest any size may be.
constexpr int SmallestWidth = 320;
constexpr int SmallestHeight = 200;
constexpr int LargestSide = 16384;

// "WIDTHxHEIGHT" as two numbers; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

// The mode number of a size no display mode has (a window's, or any size
// where the driver lists none): it carries the size itself.
std::int32_t FreeSizeModeNumber(int width, int height);

// The sizes a windowed game is offered: the display's and the usual window
// sizes (FallbackDisplayModes) that fit the desktop, smallest first. Without
// a known desktop size, the list as it is.
GraphicModes WindowedGraphicModes(const GraphicModes& fullScreen);

// True when a size may be used though no entry offers it: any sensible size
// where the driver lists none, and in a window any size fitting the desktop.
bool AcceptsFreeSize(const GraphicModes& modes, bool windowed, int width, int height);

// Walks the modes in the order given and adds an entry whenever its text
// differs from the previous entry's; a repeat of the same size replaces the
// previous entry's mode number, so each size keeps its last mode.
GraphicModes BuildGraphicModes(const std::vector<DisplayModeInfo>& modes);

// The sizes offered when the video driver lists none (the offscreen driver):
// 640x400 up to 3840x2160. Their mode numbers index this list.
const std::vector<DisplayModeInfo>& FallbackDisplayModes();

// The primary display's 32-bit modes, smallest first (the last entry is the
// largest), or the fallback list when the driver offers no modes at all.
// Stops the program when the driver offers modes but none of 32 bits.
GraphicModes GetGraphicModes();

// The size and refresh rate of the mode number an entry carries (a free
// size's refresh rate is 0); false when the number is unknown.
bool LookupGraphicMode(std::int32_t modeNumber, DisplayModeInfo& mode);

} // namespace velmora
