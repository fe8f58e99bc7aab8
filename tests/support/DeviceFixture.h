// A started graphics device for a test: a hidden game window of the given
// size on the headless video driver, stopped again at the end of the test.
#pragma once

#include "platform/modDirectX.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::test {

class ScopedDevice {
public:
    ScopedDevice(int width, int height) {
        // Headless unless the caller chose drivers.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        DeviceSettings settings;
        settings.width = width;
        settings.height = height;
        settings.windowed = true;
        settings.hidden = true;
        StartDirectX(settings);
        SetupViewports(width, height);
    }
    ~ScopedDevice() { StopDirectX(); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;
};

// 0x00RRGGBB of back-buffer pixel (x, y) from a ReadBackBuffer copy.
inline std::uint32_t PixelAt(const std::vector<std::uint8_t>& bgra, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return (static_cast<std::uint32_t>(bgra[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bgra[at + 1]) << 8) | bgra[at];
}

} // namespace velmora::test
