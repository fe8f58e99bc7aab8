// Screenshots written as PNG row by row: the frame is read off the device in
// strips and each strip is encoded as it comes, so neither the whole image nor
// the whole encoded file is ever held in memory.
#pragma once

#include <string>

namespace velmora {

struct FramebufferImage {
    int width = 0;
    int height = 0;
    int channels = 3; // 3: RGB, 4: RGBA
    // A window's rows run bottom-up; the game's back buffer keeps the
    // screen's top in its first row.
    bool bottomUp = true;
};

// Writes the pixels of the bound read framebuffer (and read buffer) to path as
// an 8-bit PNG, top row first, through an AtomicFileWriter. Returns empty
// text, or what failed; after a failure path is as it was and no temporary
// file is left.
std::string WriteFramebufferPng(const std::string& path, const FramebufferImage& image);

} // namespace velmora
