#include "platform/PngWrite.h"

#include "core/FileWrite.h"

#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

// Enough rows to keep glReadPixels calls few, small beside a 4K frame
// (32 rows of 3840 RGBA pixels: under half a MiB).
constexpr int StripRows = 32;

struct PngErrors {
    std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The writer keeps its first failure and ignores later writes; Commit reports it.
void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
    static_cast<AtomicFileWriter*>(png_get_io_ptr(png))->Write({data, size});
}

void OnPngFlush(png_structp) {}

// Rows [top, top + rows) of the frame, counted from the top, into strip top
// row first.
void ReadStrip(const FramebufferImage& image, int top, int rows, std::uint8_t* strip) {
    const GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
    if (!image.bottomUp) {
        glReadPixels(0, top, image.width, rows, format, GL_UNSIGNED_BYTE, strip);
        return;
    }
    glReadPixels(0, image.height - top - rows, image.width, rows, format, GL_UNSIGNED_BYTE, strip);
    const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
    for (int a = 0, b = rows - 1; a < b; ++a, --b)
        std::swap_ranges(strip + a * stride, strip + (a + 1) * stride, strip + b * stride);
}

// Everything with a destructor lives in the caller: libpng's errors jump back
// over this frame's setjmp, skipping no C++ frame between.
bool EncodeRows(png_structp png, png_infop info, const FramebufferImage& image,
                std::vector<std::uint8_t>& strip) {
    const int width = image.width;
    const int height = image.height;
    const int channels = image.channels;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    for (int top = 0; top < height; top += StripRows) {
        const int rows = std::min(StripRows, height - top);
        ReadStrip(image, top, rows, strip.data());
        if (glGetError() != GL_NO_ERROR)
            png_error(png, "cannot read the frame's pixels");
        for (int r = 0; r < rows; ++r)
            png_write_row(png, strip.data() + r * stride);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string WriteFramebufferPng(const std::string& path, const FramebufferImage& image) {
    AtomicFileWriter file(path);
    if (file.Error() != 0)
        return file.Commit();
    PngErrors errors;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot encode " + path + ": out of memory";
    }
    png_set_write_fn(png, &file, OnPngWrite, OnPngFlush);
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(image.width) * image.channels * StripRows);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    while (glGetError() != GL_NO_ERROR) {
        // An earlier call's error is not this read's.
    }
    const bool encoded = EncodeRows(png, info, image, strip);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    png_destroy_write_struct(&png, &info);
    // Left uncommitted, a half-encoded file is removed with the writer; a
    // failed write outranks the encoder's complaint, since it says why.
    if (!encoded && file.Error() == 0)
        return "cannot encode " + path + ": " + errors.message;
    return file.Commit();
}

} // namespace velmora
