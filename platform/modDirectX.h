// The graphics device: one game window with an OpenGL 3.3 core context,
// a persistent back buffer (the window itself where its surface keeps its
// pixels between frames, as the headless driver's does; otherwise an
// off-screen framebuffer copied into the window by Present in one pass),
// fades applied as the frame is presented, the fixed render states of the
// 3D view, its viewports,
// the four-vertex quads it is drawn from, and the 2D copies that screens are
// composed of. No SDL or OpenGL type appears here, so render/ and the game
// code can include it freely.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// Left, top, right, bottom in screen pixels; right and bottom exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct Viewport {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

// x, y, z, u, v: a world vertex (stride 20 bytes).
struct WorldVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(WorldVertex) == 20);

// x, y, z, rhw, u, v: a pre-transformed screen vertex (stride 24 bytes).
struct ScreenVertex {
    float x, y, z, rhw, u, v;
};
static_assert(sizeof(ScreenVertex) == 24);

struct Vector3 {
    float x, y, z;
};

// A 4x4 matrix in the row-vector convention of the original device
// (p' = p * M); m[row * 4 + column].
struct Matrix4 {
    std::array<float, 16> m{};
    static Matrix4 Identity();
    float At(int row, int column) const { return m[row * 4 + column]; }
};
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// Left-handed perspective: clip z runs 0 at the near plane to w at the far one.
Matrix4 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix4 MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
// (x, y, z, 1) * m as clip coordinates x, y, z, w.
std::array<float, 4> TransformPoint(const Matrix4& m, const Vector3& p);

// The 3D view's projection, left-handed, near 0.1, far 200. Its horizontal
// field is the fan of the view's rays (the camera plane's half-width
// cos 48 degrees, 2 atan 0.66913, about 67 degrees); the vertical field
// follows the viewport's width over height, so that with square pixels a
// cell's face is square at every screen size and with any status or side
// bar (about 45 degrees at the 320 x 200 proportions). SetupViewports sets
// it for ViewPort3D.
inline constexpr float ProjectionHalfWidth = 0.66913f;
inline constexpr float ProjectionNear = 0.1f;
inline constexpr float ProjectionFar = 200.0f;
Matrix4 ProjectionForViewport(int width, int height);

struct DeviceSettings {
    int width = 640;
    int height = 400;
    bool windowed = true;
    // A hidden window still has a working back buffer (tests, --screenshot).
    bool hidden = false;
};

// An off-screen picture in the back buffer's format, copied with CopyRects.
// A scaled surface keeps only its source image and which source column and
// row each of its own columns and rows shows, so a screen-sized picture
// costs no screen-sized buffer.
class ImageSurface {
public:
    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Stepped() const { return steps_.sourceWidth > 0; }

    // A scaled surface whose maps follow the steps floor((i * source + bias)
    // / scaled), clamped to the source, computes them as it copies and needs
    // no map texture.
    struct Steps {
        int sourceWidth = 0; // 0: not stepped
        int sourceHeight = 0;
        int columnBias = 0;
        int rowBias = 0;
    };

private:
    friend struct DeviceAccess;
    ImageSurface(unsigned name, unsigned map, int width, int height, Steps steps)
        : name_(name), map_(map), width_(width), height_(height), steps_(steps) {}
    unsigned name_;
    unsigned map_; // 0: unscaled or stepped
    int width_;
    int height_;
    Steps steps_;
};

// A texture of the 3D view with its full mip chain, sampled by point.
class DeviceTexture {
public:
    ~DeviceTexture();
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // No texel is transparent: drawn without the alpha test.
    bool Opaque() const { return opaque_; }

private:
    friend struct DeviceAccess;
    DeviceTexture(unsigned name, int width, int height, bool opaque)
        : name_(name), width_(width), height_(height), opaque_(opaque) {}
    unsigned name_;
    int width_;
    int height_;
    bool opaque_;
};

// Creates a picture surface from w x h pixels of four bytes each (blue,
// green, red, x), top row first. Needs a started device.
std::unique_ptr<ImageSurface> CreateImageSurface(int width, int height,
                                            std::span<const std::uint8_t> bgra);
// Creates a width x height surface showing sourceWidth x sourceHeight pixels
// (four bytes each as above): its column j shows source column columns[j],
// its row i source row rows[i].
std::unique_ptr<ImageSurface> CreateScaledImageSurface(int sourceWidth, int sourceHeight,
                                                       std::span<const std::uint8_t> bgra,
                                                       std::span<const int> columns,
                                                       std::span<const int> rows);
// Creates a texture from w x h pixels of four bytes (blue, green, red,
// alpha), top row first, and builds every mip level below it.
std::unique_ptr<DeviceTexture> CreateDeviceTexture(int width, int height,
                                                   std::span<const std::uint8_t> bgra);

// Starts the window, the OpenGL context and the fixed states. Failures end
// the program through QuitWithMessage with the device's messages.
bool StartDirectX(const DeviceSettings& settings);
// Releases everything in order; safe on a partly started device.
void StopDirectX();
bool DeviceStarted();

int ScreenWidth();
int ScreenHeight();

// Viewports. SetupViewports receives the 3D view's width (the side bar's left
// edge, or ScreenWidth) and the status bar's top edge in screen pixels.
void SetupViewports(int viewWidth, int statusBarTop);
const Viewport& ViewPort3D();
const Viewport& FullViewPort();
const Viewport& AboveStatusViewPort();
// Upper and lower halves of ViewPort3D as (x1, y1, x2, y2).
const std::array<ScreenRect, 2>& ViewHalves();
void SetViewport(const Viewport& viewport);
const Viewport& CurrentViewport();

// Ceiling and floor clear colours (0xAARRGGBB) and their float form. Level
// set-up sets both; a palette flash rewrites only the 32-bit colours, tinted
// from the float form.
void SetClearColours(std::uint32_t ceiling, std::uint32_t floor);
void SetTintedClearColours(std::uint32_t ceiling, std::uint32_t floor);
const std::array<std::uint32_t, 2>& ClearColours();
const std::array<std::array<float, 4>, 2>& ClearColourValues();
// Textured ceiling and floor: texture index or -1.
void SetFlatTextures(int ceiling, int floor);
const std::array<int, 2>& FlatTextures();

// Ambient light 0x00RRGGBB: every texel of the 3D view is multiplied by it.
void SetAmbient(std::uint32_t colour);
std::uint32_t Ambient();

// Textures of walls and sprites by page (or chunk) number.
void ResizeWallSpriteTextures(int count);
int WallSpriteTextureCount();
void SetWallSpriteTexture(int index, std::unique_ptr<DeviceTexture> texture);
// Makes the texture of a slot that was not set the first time it is drawn
// or asked for (nullptr: the slot stays empty); resizing or releasing the
// slots drops it.
using WallSpriteTextureMaker = std::function<std::unique_ptr<DeviceTexture>(int index)>;
void SetWallSpriteTextureMaker(WallSpriteTextureMaker maker);
const DeviceTexture* WallSpriteTexture(int index);
void ReleaseWallSpriteTextures();

// The 3D view's quads.
void SetWallQuad(float x1, float z1, float x2, float z2);
// The same with the texture's u running from u1 to u2 (half door leaves).
void SetWallQuad(float x1, float z1, float x2, float z2, float u1, float u2);
void SetFlatQuad(float x1, float z1, float x2, float z2, float h);
// One unit wide, centred on (x, y), perpendicular to the view direction.
void SetBillboardQuad(float x, float y, float dirX, float dirY);
const std::array<WorldVertex, 4>& WorldQuad();
const std::array<ScreenVertex, 4>& OverlayQuad();
void DrawWorldQuad(int texture);
// The weapon overlay from a texture index (VGA data sets).
void DrawOverlay(int texture);
// The part of the overlay square that shows the texture rectangle u0..u1,
// v0..v1 (the rest of the picture unchanged when the texture is
// transparent outside it).
void DrawOverlayPart(int texture, float u0, float v0, float u1, float v1);

void SetViewMatrix(const Matrix4& view);
const Matrix4& ViewMatrix();
const Matrix4& ProjectionMatrix();

// Frames and 2D composition. Drawing between BeginScene and EndScene is
// batched; every other operation flushes the batch first.
void BeginScene();
void EndScene();
void Present();
// Fills a rectangle (nullptr: the whole viewport) with a colour and resets
// depth to 1.0; clipped to the current viewport.
void Clear(const ScreenRect* rect, std::uint32_t colour);
// The 3D view's start: ViewHalves filled with the ceiling and floor
// colours (clipped to the current viewport) and depth reset to 1.0 over the
// whole back buffer.
void ClearView();
// Copies a rectangle of a surface to (x, y) of the back buffer, unscaled and
// opaque; clipped to the screen.
void CopyRects(const ImageSurface& source, const ScreenRect& sourceRect, int x, int y);
// Fills rectangles of the back buffer with one colour (0x00RRGGBB).
void FillRects(std::span<const ScreenRect> rects, std::uint32_t colour);
// Fills the ink cells (non-zero) of a width x height mask with one colour
// (0x00RRGGBB): the screen column x + k shows mask column columns[k] and
// the row y + k mask row rows[k]; clipped to the screen. The device keeps
// the masks drawn lately, so a text drawn again sends nothing to it.
void FillInkCells(std::span<const std::uint8_t> mask, int width, int height,
                  std::span<const int> columns, std::span<const int> rows, int x, int y,
                  std::uint32_t colour);
// The frame-rate line in the top-left corner, white.
void DrawFrameText(const std::string& text);

// The back buffer as four bytes a pixel (blue, green, red, x), top row first.
void ReadBackBuffer(std::vector<std::uint8_t>& bgra);
void WriteBackBuffer(std::span<const std::uint8_t> bgra);
// 0x00RRGGBB of one back-buffer pixel (slow; tests).
std::uint32_t BackBufferPixel(int x, int y);
// Writes the back buffer as a PNG, whole or not at all; false when the file
// cannot be written, with what failed in failure when it is given.
bool SaveBackBufferPng(const std::string& path, std::string* failure = nullptr);

// The F12 screenshot: the back buffer as the next free VelmoraNNNN.png in
// the folder (the program folder). False when none could be written.
void SetScreenshotFolder(const std::string& folder);
bool SaveScreenshot();
// The frame-rate cap: Present sleeps the rest of each frame so that frames
// come no faster than this many a second where vsync does not hold them
// back; 0 (the default, and again after StopDirectX) leaves them unbounded.
// It waits only on a real-time clock (Clock::RealTime).
void SetFrameRateCap(int framesPerSecond);
int FrameRateCap();
// The refresh rate of the game window's display; 0 when unknown.
int DisplayRefreshRate();

// Runs after every Present (the --screenshot option watches it).
void SetPresentObserver(std::function<void()> observer);
// Fades are applied when the frame is presented, leaving the back buffer
// as it is: tables[0], [1] and [2] map blue, green and red (the pixel's
// bytes 0, 1 and 2) of every pixel shown until ClearPresentFade.
using FadeTables = std::array<std::array<std::uint8_t, 256>, 3>;
// How the tables were made, for a device that can compute them per pixel
// rather than look them up: towards the targets, v + Trunc(level *
// (target - v)), or up from black, RoundEven(level * v), in single
// precision. The tables decide: a formula that does not give every entry of
// them is not used.
struct FadeFormula {
    enum class Kind { Tables, Towards, Up };
    Kind kind = Kind::Tables;
    float level = 0.0f;
    std::array<int, 3> targets{}; // blue, green, red
};
void SetPresentFade(const FadeTables& tables, const FadeFormula& formula = {});
void ClearPresentFade();
// Ends the fade and fills the whole back buffer with a colour (0x00RRGGBB,
// depth 1.0), without putting back the frame the fade started from.
void ClearPresentFadeTo(std::uint32_t colour);
// Copies the whole back buffer into a surface of its size (a screen saved
// on the device, put back with CopyRects).
std::unique_ptr<ImageSurface> CopyBackBuffer();
// With keeping on, every Present also reads back what the window is shown
// (four bytes a pixel, top row first), for tests that compare frames; off,
// the copy is dropped.
void KeepPresentedFrames(bool keep);
const std::vector<std::uint8_t>& PresentedFrame();

// Window state.
bool GameWindowHasFocus();
void MinimiseGameWindow();

// The cheapest frame, the benchmarks' reference: clears the window's own
// framebuffer and swaps (a window that is the back buffer loses its
// picture).
void PresentClearedWindow(std::uint32_t colour);
// Waits until the device has drawn everything asked of it (benchmarks).
void FinishDrawing();

// Counters for tests and benchmarks.
struct DeviceStats {
    int textureBinds = 0;
    int drawCalls = 0;
    int worldQuads = 0;
    int presents = 0;
    // Pixels sent from memory to the device: textures made, frames written.
    int uploads = 0;
};
const DeviceStats& Stats();
void ResetStats();

} // namespace velmora
