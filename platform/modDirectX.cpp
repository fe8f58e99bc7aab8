#include "platform/modDirectX.h"

#include "core/FileWrite.h"
#include "core/Services.h"
#include "core/modGlobal.h"
#include "platform/DeviceInternal.h"
#include "platform/GlObjects.h"
#include "platform/PngWrite.h"

#include <SDL.h>
#include <stb_easy_font.h>
// Private copy of the writer: other modules may carry their own.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>

namespace velmora {

// Gives the device's own code access to the GL names behind the handles.
struct DeviceAccess {
    static GLuint Name(const ImageSurface& s) { return s.name_; }
    static GLuint Map(const ImageSurface& s) { return s.map_; }
    static const ImageSurface::Steps& Steps(const ImageSurface& s) { return s.steps_; }
    static GLuint Name(const DeviceTexture& t) { return t.name_; }
    static std::unique_ptr<ImageSurface> MakeSurface(GLuint name, int w, int h, GLuint map = 0,
                                                     ImageSurface::Steps steps = {}) {
        return std::unique_ptr<ImageSurface>(new ImageSurface(name, map, w, h, steps));
    }
    static std::unique_ptr<DeviceTexture> MakeTexture(GLuint name, int w, int h, bool opaque) {
        return std::unique_ptr<DeviceTexture>(new DeviceTexture(name, w, h, opaque));
    }
};

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
};

// One 2D vertex: position in screen pixels, the offset from the target pixel
// to the source texel (copies), the fill colour (fills) and the texture
// coordinate (copies by sampling).
struct Vertex2D {
    float x, y;
    std::int32_t offsetX, offsetY;
    std::uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex2D) == 28);

enum class BatchKind { None, World, Copy, Fill };

// A mask of ink cells drawn lately, kept as a surface showing the ink in
// its colour over transparent texels.
struct InkSurface {
    std::vector<std::uint8_t> mask;
    int width = 0;
    int height = 0;
    std::vector<int> columns;
    std::vector<int> rows;
    std::uint32_t colour = 0;
    std::unique_ptr<ImageSurface> surface;
};
// The most ink masks kept (a screen's lines of text and then some).
constexpr std::size_t MaxInkSurfaces = 48;

struct DirectXState {
    bool started = false;
    bool videoStarted = false;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<void, ContextDeleter> context;
    bool focused = true;

    int width = 0;
    int height = 0;
    // A window surface that keeps its pixels between frames (the headless
    // driver's single off-screen buffer) is itself the back buffer: frames
    // are drawn straight into it and presenting costs no pass. Otherwise the
    // back buffer is a framebuffer object, copied into the window by Present.
    bool direct = false;
    gl::Framebuffer backBuffer;
    gl::Texture backColour;
    gl::Renderbuffer backDepth;

    // The 3D view's quads: opaque textures, and those with transparent
    // texels, whose alpha test (a discard) also keeps the rasteriser from
    // testing depth before shading; each tinted by the light, and untinted
    // for the full white light.
    std::array<gl::Program, 4> quadPrograms;
    std::array<GLint, 4> quadMatrix{-1, -1, -1, -1};
    std::array<GLint, 4> quadTint{-1, -1, -1, -1};
    // 2D batches: fills, copies, and copies of scaled surfaces through their
    // maps or by their steps, one program each (a software rasteriser runs
    // both sides of a branch).
    std::array<gl::Program, 5> flatPrograms;
    std::array<GLint, 5> flatScreen{-1, -1, -1, -1, -1};
    GLint flatSteps = -1;
    GLint flatInverse = -1;
    GLint flatLast = -1;
    gl::VertexArray quadArray;
    gl::Buffer quadBuffer;
    gl::VertexArray flatArray;
    gl::Buffer flatBuffer;
    gl::Texture whiteTexture;
    // Present: one pass drawing the back buffer into the window, a copy or,
    // while a fade runs, through the fade's three 256-entry tables (kept as
    // one uniform array of levels, red, green, blue) or the formula that
    // made them.
    // Indexed by PresentKind: scaled or not, flipped or not, how the levels
    // are found.
    std::array<gl::Program, 12> presentPrograms;
    std::array<GLint, 12> presentSize{};
    std::array<GLint, 12> presentTable{};
    std::array<GLint, 12> presentLevel{};
    std::array<GLint, 12> presentTargets{};
    std::array<float, 256 * 4> fadeLevels{};
    FadeFormula fadeFormula;
    gl::VertexArray presentArray;
    bool fading = false;
    // The back buffer while a fade runs on a direct window, which shows the
    // faded frames.
    gl::Texture fadeFrame;
    gl::Framebuffer fadeFrameBuffer;
    // The window's pixels are in fadeFrame (a fade on a direct window runs).
    bool fadeFrameKept = false;

    Viewport viewport;
    Viewport viewPort3D;
    Viewport fullViewPort;
    Viewport aboveStatusViewPort;
    std::array<ScreenRect, 2> viewHalves{};
    std::array<std::uint32_t, 2> clearColours{};
    std::array<std::array<float, 4>, 2> clearColourValues{};
    std::array<int, 2> flatTextures{-1, -1};
    std::uint32_t ambient = 0x00FFFFFF;

    std::array<WorldVertex, 4> worldQuad{};
    std::array<ScreenVertex, 4> overlayQuad{};
    int lastTexture = -1;
    std::vector<std::unique_ptr<DeviceTexture>> textures;
    // Slots set or made (or found empty) already; the rest are made when
    // first used.
    std::vector<bool> texturesMade;
    WallSpriteTextureMaker textureMaker;

    Matrix4 view = Matrix4::Identity();
    Matrix4 projection = Matrix4::Identity();

    BatchKind batch = BatchKind::None;
    GLuint batchTexture = 0;
    GLuint batchMap = 0;
    // The steps of the batch's surface (its texture name stands for them).
    ImageSurface::Steps batchSteps;
    bool batchOpaque = false; // world batches: the texture has no transparent texel
    bool batchSampled = false; // copies: see CopiedBySampling
    bool batchKeyed = false;   // copies: transparent texels leave the pixels alone
    int batchScaledWidth = 0;
    int batchScaledHeight = 0;
    std::vector<WorldVertex> worldBatch;
    std::vector<Vertex2D> flatBatch;
    // Least recently drawn first.
    std::vector<InkSurface> inks;

    DeviceStats stats;
    std::string screenshotFolder = ".";
    std::function<void()> presentObserver;
    int frameRateCap = 0;
    // The tick count (fractional) before which the next frame is not shown.
    double nextPresent = -1.0e300;
    // Set at each Present: the next one waits for it, so that at most one
    // frame is queued (a software renderer would otherwise let frames, and
    // the memory they hold, pile up while the game runs ahead).
    GLsync frameFence = nullptr;
    bool keepPresented = false;
    std::vector<std::uint8_t> presented;
};

DirectXState dx;

const char* const QuadVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 uMatrix;
out vec2 vTexCoord;
void main() {
    vTexCoord = aTexCoord;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Alpha test: texels with alpha below 8 of 255 are not drawn. The tint
// multiplies each texel by the light (white leaves it as it is, so the
// software rasteriser is spared the multiply then). Compiled for each kind,
// ALPHA_TEST and TINT defined before it.
const char* const QuadFragmentShader = R"(
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec3 uTint;
out vec4 oColour;
void main() {
    vec4 texel = texture(uTexture, vTexCoord);
#if ALPHA_TEST
    if (floor(texel.a * 255.0 + 0.5) < 8.0)
        discard;
#endif
#if TINT
    oColour = vec4(texel.rgb * uTint, texel.a);
#else
    oColour = texel;
#endif
}
)";

// The lowest alpha the alpha test lets through.
constexpr std::uint8_t AlphaTestLimit = 8;

// Indices of the quad programs.
enum QuadKind {
    QuadOpaque = 0,
    QuadAlphaTested = 1,
    QuadTintedOpaque = 2,
    QuadTintedAlphaTested = 3
};
const char* const QuadKindDefines[] = {
    "#version 330 core\n#define ALPHA_TEST 0\n#define TINT 0\n",
    "#version 330 core\n#define ALPHA_TEST 1\n#define TINT 0\n",
    "#version 330 core\n#define ALPHA_TEST 0\n#define TINT 1\n",
    "#version 330 core\n#define ALPHA_TEST 1\n#define TINT 1\n",
};

const char* const FlatVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in ivec2 aOffset;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
flat out ivec2 vOffset;
flat out vec4 vColour;
void main() {
    vOffset = aOffset;
    vColour = aColour;
    gl_Position = vec4(aPosition.x * 2.0 / uScreen.x - 1.0, aPosition.y * 2.0 / uScreen.y - 1.0,
                       0.0, 1.0);
}
)";

// Fills take the vertex colour. Copies fetch texels by integer position, so
// pictures land pixel for pixel; a scaled surface looks its source column
// and row up in its map (row 0 the columns, row 1 the rows), or computes
// them from its steps: floor((p * source + bias + 0.5) / scaled), exact in
// single precision for any screen (the quotient stays half a step from a
// whole number), clamped to the source. Compiled once for each kind, COPY,
// SCALED and STEPPED defined before it.
const char* const FlatFragmentShader = R"(
flat in ivec2 vOffset;
flat in vec4 vColour;
uniform sampler2D uTexture;
uniform isampler2D uMap;
uniform ivec4 uSteps;  // source width, height; column bias, row bias
uniform vec2 uInverse; // 1 / scaled width, 1 / scaled height
uniform ivec2 uLast;   // the last source column and row
out vec4 oColour;
void main() {
#if COPY
    ivec2 p = ivec2(gl_FragCoord.xy) + vOffset;
#if SCALED
    p = ivec2(texelFetch(uMap, ivec2(p.x, 0), 0).r, texelFetch(uMap, ivec2(p.y, 1), 0).r);
#endif
#if STEPPED
    vec2 n = vec2(p * uSteps.xy + uSteps.zw) + 0.5;
    p = clamp(ivec2(floor(n * uInverse)), ivec2(0), uLast);
#endif
    oColour = texelFetch(uTexture, p, 0);
#else
    oColour = vColour;
#endif
}
)";

// A stepped surface whose steps repeat within a few scaled pixels is sampled
// by point at an interpolated coordinate that falls well inside the source
// texel each pixel shows (see SampledOffset). The rasteriser copies such
// plain texture reads without per-pixel arithmetic, over twice as fast.
const char* const SampledVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 3) in vec2 aTexCoord;
uniform vec2 uScreen;
out vec2 vTexCoord;
void main() {
    vTexCoord = aTexCoord;
    gl_Position = vec4(aPosition.x * 2.0 / uScreen.x - 1.0, aPosition.y * 2.0 / uScreen.y - 1.0,
                       0.0, 1.0);
}
)";
const char* const SampledFragmentShader = R"(#version 330 core
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 oColour;
void main() {
    oColour = texture(uTexture, vTexCoord);
}
)";

// The kinds of 2D batch, as indices of the flat programs.
enum FlatKind {
    FlatFill = 0,
    FlatCopy = 1,
    FlatScaledCopy = 2,
    FlatSteppedCopy = 3,
    FlatSampledCopy = 4
};
const char* const FlatKindDefines[] = {
    "#version 330 core\n#define COPY 0\n#define SCALED 0\n#define STEPPED 0\n",
    "#version 330 core\n#define COPY 1\n#define SCALED 0\n#define STEPPED 0\n",
    "#version 330 core\n#define COPY 1\n#define SCALED 1\n#define STEPPED 0\n",
    "#version 330 core\n#define COPY 1\n#define SCALED 0\n#define STEPPED 1\n",
};

// The source index the stepped copy computes for index i of a scaled size,
// in the shader's own single-precision arithmetic.
int SteppedIndex(int i, int source, int scaled, int bias) {
    const float n = static_cast<float>(i * source + bias) + 0.5f;
    const float inverse = 1.0f / static_cast<float>(scaled);
    return std::clamp(static_cast<int>(std::floor(n * inverse)), 0, source - 1);
}

// The bias (0 or -1) whose steps give every index of the map; nullopt when
// neither does.
std::optional<int> StepBias(std::span<const int> map, int source) {
    const int scaled = static_cast<int>(map.size());
    for (const int bias : {0, -1}) {
        bool all = true;
        for (int i = 0; i < scaled && all; ++i)
            all = SteppedIndex(i, source, scaled, bias) == map[i];
        if (all)
            return bias;
    }
    return std::nullopt;
}

// A triangle over the whole window, no vertex data; the window's texture
// coordinates run 0 to 1 across it.
const char* const PresentVertexShader = R"(#version 330 core
out vec2 vTexCoord;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vTexCoord = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// The window's row 0 is the bottom one, the back buffer's the top one (FLIP
// where they differ). A window of the back buffer's size samples it by
// point at the pixel's centre, cheaper here than fetching the texel; one of
// another size takes the nearest pixel (SCALE). Blue, green and red of every
// pixel go through the fade's tables (entry v holds the three levels for the
// value v), or through the formula that made them, computed in single
// precision (LEVELS 1 towards the targets, 2 up from black), where that
// gives the tables. Compiled once for each kind, FLIP, SCALE and LEVELS
// defined before it.
const char* const PresentFragmentShader = R"(
in vec2 vTexCoord;
uniform sampler2D uFrame;
uniform vec4 uFadeTable[256];
uniform ivec4 uSize; // back buffer width, height; window width, height
uniform float uLevel;
uniform vec3 uTargets; // red, green, blue
out vec4 oColour;
void main() {
#if SCALE
    ivec2 source = ivec2(gl_FragCoord.xy);
    source = ivec2(source.x * uSize.x / uSize.z, source.y * uSize.y / uSize.w);
#if FLIP
    source.y = uSize.y - 1 - source.y;
#endif
    vec4 c = texelFetch(uFrame, source, 0);
#else
    vec2 t = vTexCoord;
#if FLIP
    t.y = 1.0 - t.y;
#endif
    vec4 c = texture(uFrame, t);
#endif
    vec3 v = floor(c.rgb * 255.0 + 0.5);
#if LEVELS == 0
    ivec3 i = ivec3(v);
    oColour = vec4(uFadeTable[i.r].r, uFadeTable[i.g].g, uFadeTable[i.b].b, 1.0);
#elif LEVELS == 1
    oColour = vec4((v + trunc(uLevel * (uTargets - v))) / 255.0, 1.0);
#else
    oColour = vec4(roundEven(uLevel * v) / 255.0, 1.0);
#endif
}
)";

int PresentKind(bool scale, bool flip, FadeFormula::Kind levels) {
    return static_cast<int>(levels) * 4 + (scale ? 2 : 0) + (flip ? 1 : 0);
}
std::string PresentKindDefines(int kind) {
    return "#version 330 core\n#define SCALE " + std::to_string(kind >> 1 & 1) + "\n#define FLIP " +
           std::to_string(kind & 1) + "\n#define LEVELS " + std::to_string(kind >> 2) + "\n";
}

// The level the present pass computes for value v of a channel, in its own
// single-precision arithmetic.
int FormulaLevel(const FadeFormula& formula, int target, int v) {
    const auto value = static_cast<float>(v);
    if (formula.kind == FadeFormula::Kind::Towards)
        return v +
               static_cast<int>(std::trunc(formula.level * (static_cast<float>(target) - value)));
    return static_cast<int>(std::nearbyint(formula.level * value));
}

bool GivesTheTables(const FadeFormula& formula, const FadeTables& tables) {
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            if (FormulaLevel(formula, formula.targets[c], v) != tables[c][v])
                return false;
    return true;
}

// The formula with a level that gives every entry of the tables, or the
// tables themselves. Where the level's product with a value lies just short
// of a whole number, single precision rounds it onto that number: a level
// a few floats away keeps the product on the tables' side of it.
FadeFormula FormulaFor(const FadeTables& tables, const FadeFormula& formula) {
    if (formula.kind == FadeFormula::Kind::Tables)
        return formula;
    FadeFormula candidate = formula;
    for (const float towards : {0.0f, 2.0f}) {
        candidate.level = formula.level;
        for (int step = 0; step < 4; ++step) {
            if (GivesTheTables(candidate, tables))
                return candidate;
            candidate.level = std::nextafter(candidate.level, towards);
        }
    }
    return {};
}

gl::Shader CompileShader(GLenum kind, const char* source) {
    gl::Shader shader(glCreateShader(kind));
    glShaderSource(shader.Get(), 1, &source, nullptr);
    glCompileShader(shader.Get());
    GLint ok = 0;
    glGetShaderiv(shader.Get(), GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader.Get(), sizeof log, nullptr, log);
        WriteDebugLog(std::string("StartDirectX: shader: ") + log);
        return {};
    }
    return shader;
}

gl::Program LinkProgram(const char* vertex, const char* fragment) {
    const gl::Shader vs = CompileShader(GL_VERTEX_SHADER, vertex);
    const gl::Shader fs = CompileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs)
        return {};
    gl::Program program(glCreateProgram());
    glAttachShader(program.Get(), vs.Get());
    glAttachShader(program.Get(), fs.Get());
    glLinkProgram(program.Get());
    GLint ok = 0;
    glGetProgramiv(program.Get(), GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(program.Get(), sizeof log, nullptr, log);
        WriteDebugLog(std::string("StartDirectX: program: ") + log);
        return {};
    }
    return program;
}

// The GL clip space differs from the original device's: y points down the
// back buffer's rows (top row first) and z runs -w..w instead of 0..w.
Matrix4 GlFromDevice() {
    Matrix4 f{};
    f.m = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    return f;
}

Matrix4 ScreenToClip() {
    Matrix4 o{};
    o.m = {2.0f / static_cast<float>(dx.width),
           0,
           0,
           0,
           0,
           2.0f / static_cast<float>(dx.height),
           0,
           0,
           0,
           0,
           2,
           0,
           -1,
           -1,
           -1,
           1};
    return o;
}

void ApplyGlViewport(const Viewport& v) { glViewport(v.X, v.Y, v.Width, v.Height); }

GLuint BackBufferName() { return dx.direct ? 0 : dx.backBuffer.Get(); }

void BindBackBuffer() { glBindFramebuffer(GL_FRAMEBUFFER, BackBufferName()); }

// Colour and depth of the bound framebuffer, inside the scissor when one is
// on.
void ClearColourAndDepth(std::uint32_t colour) {
    glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Where the back buffer's pixels are read from: during a fade on a direct
// window, the frame kept aside.
GLuint ReadBackBufferName() {
    return dx.direct && dx.fadeFrameKept ? dx.fadeFrameBuffer.Get() : BackBufferName();
}

const DeviceTexture* SlotTexture(int index) {
    if (index < 0 || index >= static_cast<int>(dx.textures.size()))
        return nullptr;
    if (!dx.texturesMade[index]) {
        dx.texturesMade[index] = true;
        // Making a texture binds it but leaves a pending batch alone: the
        // batch binds its own texture when it is drawn.
        if (dx.textureMaker)
            dx.textures[index] = dx.textureMaker(index);
    }
    return dx.textures[index].get();
}

GLuint TextureName(int index) {
    if (const DeviceTexture* texture = SlotTexture(index))
        return DeviceAccess::Name(*texture);
    // An empty slot draws the quad untextured: white, tinted by the light.
    return dx.whiteTexture.Get();
}

bool TextureOpaque(int index) {
    const DeviceTexture* texture = SlotTexture(index);
    return texture == nullptr || texture->Opaque();
}

// The tinted kinds are made when a light first needs them (flashes are
// rare, and each program holds the rasteriser's code for it).
void MakeQuadProgram(int kind) {
    const std::string fragment = std::string(QuadKindDefines[kind]) + QuadFragmentShader;
    dx.quadPrograms[kind] = LinkProgram(QuadVertexShader, fragment.c_str());
    if (!dx.quadPrograms[kind])
        QuitWithMessage("Error creating d3dDevice!");
    const GLuint program = dx.quadPrograms[kind].Get();
    dx.quadMatrix[kind] = glGetUniformLocation(program, "uMatrix");
    dx.quadTint[kind] = glGetUniformLocation(program, "uTint");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
}

void DrawQuadVertices(const WorldVertex* vertices, std::size_t count, GLuint texture,
                      bool opaque, const Matrix4& matrix, std::uint32_t tint, const Viewport& vp,
                      bool scissor) {
    const bool tinted = (tint & 0x00FFFFFF) != 0x00FFFFFF;
    const int kind = (opaque ? QuadOpaque : QuadAlphaTested) + (tinted ? QuadTintedOpaque : 0);
    if (!dx.quadPrograms[kind])
        MakeQuadProgram(kind);
    glUseProgram(dx.quadPrograms[kind].Get());
    glUniformMatrix4fv(dx.quadMatrix[kind], 1, GL_FALSE, matrix.m.data());
    if (tinted)
        glUniform3f(dx.quadTint[kind], static_cast<float>((tint >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((tint >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(tint & 0xFF) / 255.0f);
    ApplyGlViewport(scissor ? dx.fullViewPort : vp);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.X, vp.Y, vp.Width, vp.Height);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(dx.quadArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, dx.quadBuffer.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(WorldVertex)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    ++dx.stats.drawCalls;
}

void Flush() {
    if (dx.batch == BatchKind::None)
        return;
    BindBackBuffer();
    if (dx.batch == BatchKind::World) {
        const Matrix4 matrix = Multiply(Multiply(dx.view, dx.projection), GlFromDevice());
        DrawQuadVertices(dx.worldBatch.data(), dx.worldBatch.size(), dx.batchTexture,
                         dx.batchOpaque, matrix, dx.ambient, dx.viewport, false);
        dx.worldBatch.clear();
    } else {
        const ImageSurface::Steps& steps = dx.batchSteps;
        const int kind = dx.batch != BatchKind::Copy ? FlatFill
                         : dx.batchMap != 0               ? FlatScaledCopy
                         : dx.batchSampled                ? FlatSampledCopy
                         : steps.sourceWidth > 0          ? FlatSteppedCopy
                                                          : FlatCopy;
        glUseProgram(dx.flatPrograms[kind].Get());
        glUniform2f(dx.flatScreen[kind], static_cast<float>(dx.width), static_cast<float>(dx.height));
        if (kind == FlatSteppedCopy) {
            glUniform4i(dx.flatSteps, steps.sourceWidth, steps.sourceHeight, steps.columnBias,
                        steps.rowBias);
            glUniform2f(dx.flatInverse, 1.0f / static_cast<float>(dx.batchScaledWidth),
                        1.0f / static_cast<float>(dx.batchScaledHeight));
            glUniform2i(dx.flatLast, steps.sourceWidth - 1, steps.sourceHeight - 1);
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, dx.batch == BatchKind::Copy ? dx.batchMap : 0);
        glViewport(0, 0, dx.width, dx.height);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, dx.batch == BatchKind::Copy ? dx.batchTexture : 0);
        glBindVertexArray(dx.flatArray.Get());
        glBindBuffer(GL_ARRAY_BUFFER, dx.flatBuffer.Get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dx.flatBatch.size() * sizeof(Vertex2D)),
                     dx.flatBatch.data(), GL_STREAM_DRAW);
        // Alpha is 0 or 1: a texel either replaces the pixel or leaves it.
        if (dx.batchKeyed) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dx.flatBatch.size()));
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        dx.flatBatch.clear();
        ++dx.stats.drawCalls;
    }
    dx.batch = BatchKind::None;
    dx.batchTexture = 0;
    dx.batchMap = 0;
    dx.batchSteps = {};
    dx.batchSampled = false;
    dx.batchKeyed = false;
}

void Begin(BatchKind kind, GLuint texture, GLuint map = 0, bool keyed = false) {
    if (dx.batch != kind || dx.batchTexture != texture || dx.batchMap != map ||
        dx.batchKeyed != keyed)
        Flush();
    dx.batchKeyed = keyed;
    dx.batch = kind;
    dx.batchTexture = texture;
    dx.batchMap = map;
    dx.batchSteps = {};
    dx.batchSampled = false;
}

// The longest period (in scaled indices) of a stepped axis that is sampled
// by an interpolated coordinate: its sampled points then stay 1/128 of a
// source texel or more inside the texel they show, twice the coarsest
// texture-coordinate precision that graphics hardware is held to.
constexpr int MaxSampledPeriod = 64;

// Where an axis of a stepped surface is sampled, in source texels, at the
// centre of scaled index i: i * source / scaled + offset. Its map is
// floor((i * source + bias) / scaled), a floor of that line, whose
// fractions are whole multiples of 1 / period: half of that above it (bias
// 0) or below it (bias -1, which steps back where the line meets a whole
// number) lands every point inside its own texel. nullopt where the period
// is too long for that.
std::optional<double> SampledOffset(int source, int scaled, int bias) {
    const int period = scaled / std::gcd(source, scaled);
    if (period > MaxSampledPeriod)
        return std::nullopt;
    return (bias == 0 ? 0.5 : -0.5) / period;
}

// Stepped with short periods both ways: copied by sampling.
bool CopiedBySampling(const ImageSurface& source) {
    const ImageSurface::Steps& steps = DeviceAccess::Steps(source);
    return steps.sourceWidth > 0 &&
           SampledOffset(steps.sourceWidth, source.Width(), steps.columnBias) &&
           SampledOffset(steps.sourceHeight, source.Height(), steps.rowBias);
}

void BeginCopy(const ImageSurface& source, bool keyed) {
    Begin(BatchKind::Copy, DeviceAccess::Name(source), DeviceAccess::Map(source), keyed);
    dx.batchSteps = DeviceAccess::Steps(source);
    dx.batchSampled = CopiedBySampling(source);
    dx.batchScaledWidth = source.Width();
    dx.batchScaledHeight = source.Height();
}

void AddFlatRect(int left, int top, int right, int bottom, int offsetX, int offsetY,
                 std::uint32_t colour) {
    const auto x0 = static_cast<float>(left);
    const auto y0 = static_cast<float>(top);
    const auto x1 = static_cast<float>(right);
    const auto y1 = static_cast<float>(bottom);
    const auto r = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    const auto g = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    const auto b = static_cast<std::uint8_t>(colour & 0xFF);
    const Vertex2D v[6] = {
        {x0, y0, offsetX, offsetY, r, g, b, 255, 0, 0},
        {x1, y0, offsetX, offsetY, r, g, b, 255, 0, 0},
        {x0, y1, offsetX, offsetY, r, g, b, 255, 0, 0},
        {x0, y1, offsetX, offsetY, r, g, b, 255, 0, 0},
        {x1, y0, offsetX, offsetY, r, g, b, 255, 0, 0},
        {x1, y1, offsetX, offsetY, r, g, b, 255, 0, 0},
    };
    dx.flatBatch.insert(dx.flatBatch.end(), std::begin(v), std::end(v));
}

// The texture coordinate of scaled edge p (pixel centres at i + 0.5) of an
// axis copied by sampling.
float SampledCoordinate(int p, int source, int scaled, int bias) {
    const double offset = SampledOffset(source, scaled, bias).value_or(0.0);
    return static_cast<float>(((p - 0.5) * source / scaled + offset) / source);
}

// The scaled columns left..right and rows top..bottom of a surface copied by
// sampling, to (x, y).
void AddSampledCopy(const ImageSurface& source, int left, int top, int right, int bottom, int x,
                    int y) {
    const ImageSurface::Steps& steps = DeviceAccess::Steps(source);
    const int sw = steps.sourceWidth;
    const int sh = steps.sourceHeight;
    const float u0 = SampledCoordinate(left, sw, source.Width(), steps.columnBias);
    const float u1 = SampledCoordinate(right, sw, source.Width(), steps.columnBias);
    const float v0 = SampledCoordinate(top, sh, source.Height(), steps.rowBias);
    const float v1 = SampledCoordinate(bottom, sh, source.Height(), steps.rowBias);
    const auto x0 = static_cast<float>(x);
    const auto y0 = static_cast<float>(y);
    const auto x1 = static_cast<float>(x + (right - left));
    const auto y1 = static_cast<float>(y + (bottom - top));
    const Vertex2D v[6] = {
        {x0, y0, 0, 0, 0, 0, 0, 255, u0, v0}, {x1, y0, 0, 0, 0, 0, 0, 255, u1, v0},
        {x0, y1, 0, 0, 0, 0, 0, 255, u0, v1}, {x0, y1, 0, 0, 0, 0, 0, 255, u0, v1},
        {x1, y0, 0, 0, 0, 0, 0, 255, u1, v0}, {x1, y1, 0, 0, 0, 0, 0, 255, u1, v1},
    };
    dx.flatBatch.insert(dx.flatBatch.end(), std::begin(v), std::end(v));
}

bool MakeBackBuffer() {
    dx.backColour = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, dx.backColour.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dx.width, dx.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    dx.backBuffer = gl::MakeFramebuffer();
    BindBackBuffer();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           dx.backColour.Get(), 0);
    struct DepthFormat {
        GLenum format;
        const char* logLine;
    };
    const DepthFormat formats[] = {
        {GL_DEPTH_COMPONENT32, "D3DFMT_D32, D3DFMT_X8R8G8B8"},
        {GL_DEPTH_COMPONENT24, "D3DFMT_D24X8, D3DFMT_X8R8G8B8"},
        {GL_DEPTH_COMPONENT16, "D3DFMT_D16, D3DFMT_X4R4G4B4"},
    };
    for (const DepthFormat& f : formats) {
        dx.backDepth = gl::MakeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, dx.backDepth.Get());
        glRenderbufferStorage(GL_RENDERBUFFER, f.format, dx.width, dx.height);
        if (glGetError() != GL_NO_ERROR)
            continue;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  dx.backDepth.Get());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            WriteDebugLog(f.logLine);
            return true;
        }
    }
    return false;
}

// The window keeps its pixels across a swap when a cleared colour survives
// one; only then, and with a depth buffer of its own, can it be the back
// buffer.
// VELMORA_BACK_BUFFER=framebuffer keeps the framebuffer object anyway (the
// tests compare the two ways).
bool WindowKeepsItsPixels() {
    if (const char* mode = std::getenv("VELMORA_BACK_BUFFER");
        mode != nullptr && std::strcmp(mode, "framebuffer") == 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") != 0)
        return false;
    int drawableW = 0;
    int drawableH = 0;
    SDL_GL_GetDrawableSize(dx.window.get(), &drawableW, &drawableH);
    if (drawableW != dx.width || drawableH != dx.height)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    if (glGetError() != GL_NO_ERROR || depthBits < 24)
        return false;
    glViewport(0, 0, dx.width, dx.height);
    glClearColor(10.0f / 255.0f, 20.0f / 255.0f, 30.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(dx.window.get());
    std::uint8_t p[4] = {};
    glReadPixels(dx.width / 2, dx.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    if (p[0] != 10 || p[1] != 20 || p[2] != 30)
        return false;
    WriteDebugLog(depthBits >= 32 ? "D3DFMT_D32, D3DFMT_X8R8G8B8" : "D3DFMT_D24X8, D3DFMT_X8R8G8B8");
    return true;
}

GLuint PresentProgram(int kind) {
    if (!dx.presentPrograms[kind]) {
        const std::string fragment = PresentKindDefines(kind) + PresentFragmentShader;
        dx.presentPrograms[kind] = LinkProgram(PresentVertexShader, fragment.c_str());
        if (!dx.presentPrograms[kind])
            QuitWithMessage("Error creating d3dDevice!");
        const GLuint program = dx.presentPrograms[kind].Get();
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uFrame"), 0);
        // -1 where the kind has no such uniform: ignored.
        dx.presentTable[kind] = glGetUniformLocation(program, "uFadeTable");
        dx.presentSize[kind] = glGetUniformLocation(program, "uSize");
        dx.presentLevel[kind] = glGetUniformLocation(program, "uLevel");
        dx.presentTargets[kind] = glGetUniformLocation(program, "uTargets");
    }
    return dx.presentPrograms[kind].Get();
}

void MakePipelines() {
    for (int kind = QuadOpaque; kind <= QuadAlphaTested; ++kind)
        MakeQuadProgram(kind);
    for (int kind = FlatFill; kind <= FlatSampledCopy; ++kind) {
        if (kind == FlatSampledCopy) {
            dx.flatPrograms[kind] = LinkProgram(SampledVertexShader, SampledFragmentShader);
        } else {
            const std::string fragment = std::string(FlatKindDefines[kind]) + FlatFragmentShader;
            dx.flatPrograms[kind] = LinkProgram(FlatVertexShader, fragment.c_str());
        }
        if (!dx.flatPrograms[kind])
            QuitWithMessage("Error creating d3dDevice!");
    }
    dx.flatSteps = glGetUniformLocation(dx.flatPrograms[FlatSteppedCopy].Get(), "uSteps");
    dx.flatInverse = glGetUniformLocation(dx.flatPrograms[FlatSteppedCopy].Get(), "uInverse");
    dx.flatLast = glGetUniformLocation(dx.flatPrograms[FlatSteppedCopy].Get(), "uLast");
    for (int kind = FlatFill; kind <= FlatSampledCopy; ++kind) {
        const GLuint program = dx.flatPrograms[kind].Get();
        dx.flatScreen[kind] = glGetUniformLocation(program, "uScreen");
        glUseProgram(program);
        // -1 where the kind has no such sampler: ignored.
        glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(program, "uMap"), 1);
    }

    dx.quadArray = gl::MakeVertexArray();
    dx.quadBuffer = gl::MakeBuffer();
    glBindVertexArray(dx.quadArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, dx.quadBuffer.Get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                          reinterpret_cast<const void*>(offsetof(WorldVertex, u)));

    dx.flatArray = gl::MakeVertexArray();
    dx.flatBuffer = gl::MakeBuffer();
    glBindVertexArray(dx.flatArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, dx.flatBuffer.Get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribIPointer(1, 2, GL_INT, sizeof(Vertex2D),
                           reinterpret_cast<const void*>(offsetof(Vertex2D, offsetX)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(offsetof(Vertex2D, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(offsetof(Vertex2D, u)));
    glBindVertexArray(0);

    // The present programs are linked when first used: a window needs only a
    // few of the kinds, and each linked program holds memory of its own.
    dx.presentArray = gl::MakeVertexArray();
    dx.fading = false;

    dx.whiteTexture = gl::MakeTexture();
    glBindTexture(GL_TEXTURE_2D, dx.whiteTexture.Get());
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Fixed states: no culling, depth test less-or-equal, no blending; the alpha
// test and the light live in the fragment shader.
void InitRenderStates() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    dx.view = Matrix4::Identity();
    dx.projection = ProjectionForViewport(dx.width, dx.height);
    dx.ambient = 0x00FFFFFF;
    dx.fullViewPort = {0, 0, dx.width, dx.height, 0.0f, 1.0f};
    dx.viewPort3D = dx.fullViewPort;
    dx.aboveStatusViewPort = dx.fullViewPort;
    dx.viewport = dx.fullViewPort;
    BindBackBuffer();
    glViewport(0, 0, dx.width, dx.height);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void StartGraphics(const DeviceSettings& settings) {
    WriteDebugLog("Starting DirectX");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        WriteDebugLog(std::string("StartDirectX: ") + SDL_GetError());
        QuitWithMessage("Error creating d3dDevice!");
    }
    dx.videoStarted = true;
    WriteDebugLog("Starting Direct3D");
    dx.width = settings.width;
    dx.height = settings.height;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // A window that may serve as the back buffer (the headless driver's)
    // gets a depth buffer; another needs none, the back buffer has its own.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (!settings.windowed)
        flags |= SDL_WINDOW_FULLSCREEN;
    dx.window.reset(SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     dx.width, dx.height, flags));
    if (!dx.window) {
        WriteDebugLog(std::string("StartDirectX: ") + SDL_GetError());
        QuitWithMessage("Error creating d3dDevice!");
    }
    if (!settings.windowed) {
        SDL_DisplayMode mode{};
        mode.w = dx.width;
        mode.h = dx.height;
        SDL_DisplayMode closest{};
        if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(dx.window.get()), &mode, &closest))
            SDL_SetWindowDisplayMode(dx.window.get(), &closest);
    }
    dx.context.reset(SDL_GL_CreateContext(dx.window.get()));
    if (!dx.context) {
        WriteDebugLog(std::string("StartDirectX: ") + SDL_GetError());
        QuitWithMessage("Error creating d3dDevice!");
    }
    SDL_GL_MakeCurrent(dx.window.get(), dx.context.get());
    WriteDebugLog("HAL Available.");
    WriteDebugLog(std::string("OpenGL: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
                  ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    SDL_GL_SetSwapInterval(1);
    while (glGetError() != GL_NO_ERROR) {
    }
    dx.direct = WindowKeepsItsPixels();
    if (!dx.direct && !MakeBackBuffer())
        QuitWithMessage("Unable to establish a back buffer depth for the graphics adapter.");
    MakePipelines();
    InitRenderStates();
    dx.focused = true;
}

// The frame-rate cap. Where vsync holds, the swap itself waits for the
// display and these waits end early or not at all; where it does not (many
// software renderers, remote displays), they keep a loop that never sleeps
// from drawing thousands of frames a second on every core.
constexpr double FrameSlackMs = 2.0;

bool FrameRateCapped() {
    const Clock* clock = Services().clock;
    return dx.frameRateCap > 0 && clock != nullptr && clock->RealTime();
}

void WaitForFrameTime() {
    if (!FrameRateCapped())
        return;
    Clock& clock = *Services().clock;
    const double early = dx.nextPresent - static_cast<double>(clock.TickCount());
    if (early >= 1.0)
        clock.Sleep(static_cast<int>(std::lround(early)));
}

// The next frame is due one period after this one, on the schedule while it
// is kept; after a slow frame (or a swap that waited for the display) one
// period from now, less a little slack so that a vsync'ed swap is not missed.
void NoteFrameShown() {
    if (!FrameRateCapped())
        return;
    const double period = 1000.0 / dx.frameRateCap;
    const auto now = static_cast<double>(Services().clock->TickCount());
    dx.nextPresent = std::max(dx.nextPresent + period, now + period - FrameSlackMs);
}

} // namespace


ImageSurface::~ImageSurface() {
    if (dx.context && name_ != 0) {
        // A pending copy may still read from this texture.
        if (dx.batchTexture == name_)
            Flush();
        glDeleteTextures(1, &name_);
        if (map_ != 0)
            glDeleteTextures(1, &map_);
    }
}

DeviceTexture::~DeviceTexture() {
    if (dx.context && name_ != 0) {
        if (dx.batchTexture == name_)
            Flush();
        glDeleteTextures(1, &name_);
    }
}

Matrix4 Matrix4::Identity() {
    Matrix4 r{};
    r.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return r;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    return r;
}

Matrix4 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    const float depth = zFar / (zFar - zNear);
    Matrix4 r{};
    r.m = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zNear * depth, 0};
    return r;
}

Matrix4 ProjectionForViewport(int width, int height) {
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.6f;
    const float fovY = 2.0f * std::atan(ProjectionHalfWidth / aspect);
    return MatrixPerspectiveFovLH(fovY, aspect, ProjectionNear, ProjectionFar);
}

Matrix4 MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    auto normal = [](Vector3 v) {
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return len > 0.0f ? Vector3{v.x / len, v.y / len, v.z / len} : v;
    };
    auto cross = [](Vector3 a, Vector3 b) {
        return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const Vector3 z = normal({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 x = normal(cross(up, z));
    const Vector3 y = cross(z, x);
    Matrix4 r{};
    r.m = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
           -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
    return r;
}

std::array<float, 4> TransformPoint(const Matrix4& m, const Vector3& p) {
    std::array<float, 4> r{};
    for (int j = 0; j < 4; ++j)
        r[j] = p.x * m.m[j] + p.y * m.m[4 + j] + p.z * m.m[8 + j] + m.m[12 + j];
    return r;
}

namespace {
// Uploads width x height BGRA pixels as a new texture sampled by point; 0
// when there is no device or too few pixels.
GLuint UploadBgraTexture(int width, int height, std::span<const std::uint8_t> bgra) {
    if (!dx.context || width <= 0 || height <= 0 ||
        bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 bgra.data());
    ++dx.stats.uploads;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}
} // namespace

std::unique_ptr<ImageSurface> CreateImageSurface(int width, int height,
                                            std::span<const std::uint8_t> bgra) {
    const GLuint name = UploadBgraTexture(width, height, bgra);
    if (name == 0)
        return nullptr;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return DeviceAccess::MakeSurface(name, width, height);
}

std::unique_ptr<ImageSurface> CreateScaledImageSurface(int sourceWidth, int sourceHeight,
                                                       std::span<const std::uint8_t> bgra,
                                                       std::span<const int> columns,
                                                       std::span<const int> rows) {
    const int width = static_cast<int>(columns.size());
    const int height = static_cast<int>(rows.size());
    if (width <= 0 || height <= 0)
        return nullptr;
    const GLuint name = UploadBgraTexture(sourceWidth, sourceHeight, bgra);
    if (name == 0)
        return nullptr;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Copies by sampling may fall a fraction of a texel outside the first
    // row or column, which the map clamps to.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const std::optional<int> columnBias = StepBias(columns, sourceWidth);
    const std::optional<int> rowBias = StepBias(rows, sourceHeight);
    if (columnBias && rowBias)
        return DeviceAccess::MakeSurface(name, width, height, 0,
                                         {sourceWidth, sourceHeight, *columnBias, *rowBias});
    const int mapWidth = std::max(width, height);
    std::vector<std::int32_t> map(static_cast<std::size_t>(mapWidth) * 2, 0);
    for (int j = 0; j < width; ++j)
        map[j] = std::clamp(columns[j], 0, sourceWidth - 1);
    for (int i = 0; i < height; ++i)
        map[mapWidth + i] = std::clamp(rows[i], 0, sourceHeight - 1);
    GLuint mapName = 0;
    glGenTextures(1, &mapName);
    glBindTexture(GL_TEXTURE_2D, mapName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32I, mapWidth, 2, 0, GL_RED_INTEGER, GL_INT, map.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return DeviceAccess::MakeSurface(name, width, height, mapName);
}

std::unique_ptr<ImageSurface> CopyBackBuffer() {
    if (!dx.context)
        return nullptr;
    Flush();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dx.width, dx.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBackBufferName());
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, dx.width, dx.height);
    BindBackBuffer();
    return DeviceAccess::MakeSurface(name, dx.width, dx.height);
}

namespace {
// The next mip level of w x h pixels of four bytes: each texel the rounded
// mean of the 2 x 2 block above it (a box filter), edge texels repeated
// where a side is odd or 1.
std::vector<std::uint8_t> HalveBox(std::span<const std::uint8_t> bgra, int width, int height,
                                   int& halfWidth, int& halfHeight) {
    halfWidth = std::max(1, width / 2);
    halfHeight = std::max(1, height / 2);
    std::vector<std::uint8_t> half(static_cast<std::size_t>(halfWidth) * halfHeight * 4);
    const auto at = [&](int x, int y, int c) {
        return bgra[(static_cast<std::size_t>(std::min(y, height - 1)) * width +
                     std::min(x, width - 1)) * 4 + c];
    };
    for (int y = 0; y < halfHeight; ++y)
        for (int x = 0; x < halfWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                half[(static_cast<std::size_t>(y) * halfWidth + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return half;
}
} // namespace

std::unique_ptr<DeviceTexture> CreateDeviceTexture(int width, int height,
                                                   std::span<const std::uint8_t> bgra) {
    const GLuint name = UploadBgraTexture(width, height, bgra);
    if (name == 0)
        return nullptr;
    // Full mip chain, but sampled by point from the top level only, as the
    // original device's default sampler states did. Made here rather than by
    // the device, whose software rasteriser would finish the frame so far
    // to draw them when a texture is made in the middle of one.
    std::vector<std::uint8_t> level(bgra.begin(),
                                    bgra.begin() + static_cast<std::ptrdiff_t>(width) * height * 4);
    int w = width;
    int h = height;
    for (int n = 1; w > 1 || h > 1; ++n) {
        int halfWidth = 0;
        int halfHeight = 0;
        level = HalveBox(level, w, h, halfWidth, halfHeight);
        w = halfWidth;
        h = halfHeight;
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Only the top level is sampled: its alphas decide.
    bool opaque = true;
    for (std::size_t i = 3; i < static_cast<std::size_t>(width) * height * 4 && opaque; i += 4)
        opaque = bgra[i] >= AlphaTestLimit;
    return DeviceAccess::MakeTexture(name, width, height, opaque);
}

bool StartDirectX(const DeviceSettings& settings) {
    if (dx.started)
        StopDirectX();
    try {
        StartGraphics(settings);
        dx.lastTexture = -1;
        dx.stats = {};
        dx.started = true;
        StartSoundDevice();
        StartInputDevices();
    } catch (...) {
        StopDirectX();
        throw;
    }
    return true;
}

void StopDirectX() {
    StopInputDevices();
    StopSoundDevice();
    if (dx.context) {
        WriteDebugLog("Destroying Direct3D");
        dx.worldBatch.clear();
        dx.flatBatch.clear();
        dx.batch = BatchKind::None;
        dx.inks.clear();
        dx.textures.clear();
        dx.texturesMade.clear();
        dx.textureMaker = {};
        for (gl::Program& program : dx.quadPrograms)
            program.Reset();
        for (gl::Program& program : dx.flatPrograms)
            program.Reset();
        dx.quadArray.Reset();
        dx.quadBuffer.Reset();
        dx.flatArray.Reset();
        dx.flatBuffer.Reset();
        dx.whiteTexture.Reset();
        for (gl::Program& program : dx.presentPrograms)
            program.Reset();
        dx.presentArray.Reset();
        dx.fadeFrameBuffer.Reset();
        dx.fadeFrame.Reset();
        dx.fadeFrameKept = false;
        dx.fading = false;
        if (dx.frameFence != nullptr)
            glDeleteSync(dx.frameFence);
        dx.frameFence = nullptr;
        dx.backBuffer.Reset();
        dx.backColour.Reset();
        dx.backDepth.Reset();
    }
    dx.keepPresented = false;
    std::vector<std::uint8_t>().swap(dx.presented);
    dx.direct = false;
    dx.context.reset();
    dx.window.reset();
    if (dx.videoStarted) {
        WriteDebugLog("Destroying DirectX");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        dx.videoStarted = false;
    }
    dx.started = false;
    // The cap belongs to the window that asked for it.
    SetFrameRateCap(0);
}

bool DeviceStarted() { return dx.started; }
int ScreenWidth() { return dx.width; }
int ScreenHeight() { return dx.height; }

void SetupViewports(int viewWidth, int statusBarTop) {
    Flush();
    const int w = viewWidth;
    const int h = statusBarTop;
    dx.viewPort3D = {0, 0, w, h, 0.0f, 1.0f};
    dx.aboveStatusViewPort = {0, 0, dx.width, statusBarTop, 0.0f, 1.0f};
    dx.fullViewPort = {0, 0, dx.width, dx.height, 0.0f, 1.0f};
    dx.viewHalves[0] = {0, 0, w, h / 2};
    dx.viewHalves[1] = {0, h / 2, w, h};
    const auto left = static_cast<float>((w - h) / 2);
    const auto right = left + static_cast<float>(h);
    const auto bottom = static_cast<float>(h);
    dx.overlayQuad = {ScreenVertex{left, bottom, 0, 1, 0, 1}, ScreenVertex{left, 0, 0, 1, 0, 0},
                      ScreenVertex{right, bottom, 0, 1, 1, 1}, ScreenVertex{right, 0, 0, 1, 1, 0}};
    dx.projection = ProjectionForViewport(w, h);
    SetViewport(dx.viewPort3D);
}

const Viewport& ViewPort3D() { return dx.viewPort3D; }
const Viewport& FullViewPort() { return dx.fullViewPort; }
const Viewport& AboveStatusViewPort() { return dx.aboveStatusViewPort; }
const std::array<ScreenRect, 2>& ViewHalves() { return dx.viewHalves; }

void SetViewport(const Viewport& viewport) {
    if (viewport == dx.viewport)
        return;
    Flush();
    dx.viewport = viewport;
}

const Viewport& CurrentViewport() { return dx.viewport; }

void SetClearColours(std::uint32_t ceiling, std::uint32_t floor) {
    dx.clearColours = {ceiling, floor};
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t c = dx.clearColours[i];
        dx.clearColourValues[i] = {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                                   static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                   static_cast<float>(c & 0xFF) / 255.0f,
                                   static_cast<float>((c >> 24) & 0xFF) / 255.0f};
    }
}

void SetTintedClearColours(std::uint32_t ceiling, std::uint32_t floor) {
    dx.clearColours = {ceiling, floor};
}

const std::array<std::uint32_t, 2>& ClearColours() { return dx.clearColours; }
const std::array<std::array<float, 4>, 2>& ClearColourValues() { return dx.clearColourValues; }
void SetFlatTextures(int ceiling, int floor) { dx.flatTextures = {ceiling, floor}; }
const std::array<int, 2>& FlatTextures() { return dx.flatTextures; }

void SetAmbient(std::uint32_t colour) {
    colour &= 0x00FFFFFF;
    if (colour == dx.ambient)
        return;
    Flush();
    dx.ambient = colour;
}

std::uint32_t Ambient() { return dx.ambient; }

void ResizeWallSpriteTextures(int count) {
    Flush();
    dx.textures.clear();
    dx.textures.resize(static_cast<std::size_t>(std::max(0, count)));
    dx.texturesMade.assign(dx.textures.size(), false);
    dx.textureMaker = {};
    dx.lastTexture = -1;
}

void SetWallSpriteTextureMaker(WallSpriteTextureMaker maker) { dx.textureMaker = std::move(maker); }

int WallSpriteTextureCount() { return static_cast<int>(dx.textures.size()); }

void SetWallSpriteTexture(int index, std::unique_ptr<DeviceTexture> texture) {
    if (index < 0 || index >= static_cast<int>(dx.textures.size()))
        return;
    Flush();
    dx.textures[index] = std::move(texture);
    dx.texturesMade[index] = true;
}

const DeviceTexture* WallSpriteTexture(int index) { return SlotTexture(index); }

void ReleaseWallSpriteTextures() {
    Flush();
    dx.textures.clear();
    dx.texturesMade.clear();
    dx.textureMaker = {};
}

void SetWallQuad(float x1, float z1, float x2, float z2) { SetWallQuad(x1, z1, x2, z2, 0.0f, 1.0f); }

void SetWallQuad(float x1, float z1, float x2, float z2, float u1, float u2) {
    dx.worldQuad = {WorldVertex{x1, 0, -z1, u1, 1}, WorldVertex{x1, 1, -z1, u1, 0},
                    WorldVertex{x2, 0, -z2, u2, 1}, WorldVertex{x2, 1, -z2, u2, 0}};
}

void SetFlatQuad(float x1, float z1, float x2, float z2, float h) {
    dx.worldQuad = {WorldVertex{x2, h, -z1, 0, 1}, WorldVertex{x2, h, -z2, 0, 0},
                    WorldVertex{x1, h, -z1, 1, 1}, WorldVertex{x1, h, -z2, 1, 0}};
}

void SetBillboardQuad(float x, float y, float dirX, float dirY) {
    SetWallQuad(x + dirY / 2.0f, y - dirX / 2.0f, x - dirY / 2.0f, y + dirX / 2.0f);
}

const std::array<WorldVertex, 4>& WorldQuad() { return dx.worldQuad; }
const std::array<ScreenVertex, 4>& OverlayQuad() { return dx.overlayQuad; }

void DrawWorldQuad(int texture) {
    if (!dx.context)
        return;
    if (texture != dx.lastTexture) {
        dx.lastTexture = texture;
        ++dx.stats.textureBinds;
    }
    Begin(BatchKind::World, TextureName(texture));
    dx.batchOpaque = TextureOpaque(texture);
    const auto& q = dx.worldQuad;
    // The strip 0 1 2 3 as two triangles.
    const WorldVertex v[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
    dx.worldBatch.insert(dx.worldBatch.end(), std::begin(v), std::end(v));
    ++dx.stats.worldQuads;
}

void DrawOverlay(int texture) { DrawOverlayPart(texture, 0.0f, 0.0f, 1.0f, 1.0f); }

void DrawOverlayPart(int texture, float u0, float v0, float u1, float v1) {
    if (!dx.context)
        return;
    Flush();
    if (texture != dx.lastTexture) {
        dx.lastTexture = texture;
        ++dx.stats.textureBinds;
    }
    BindBackBuffer();
    // The same square, cut to the texture rectangle: x and y follow u and v.
    const auto& q = dx.overlayQuad;
    const float left = q[1].x;
    const float top = q[1].y;
    const float width = q[3].x - q[1].x;
    const float height = q[0].y - q[1].y;
    const ScreenVertex corners[4] = {
        {left + u0 * width, top + v1 * height, 0, 1, u0, v1},
        {left + u0 * width, top + v0 * height, 0, 1, u0, v0},
        {left + u1 * width, top + v1 * height, 0, 1, u1, v1},
        {left + u1 * width, top + v0 * height, 0, 1, u1, v0},
    };
    WorldVertex v[6];
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        const ScreenVertex& c = corners[order[i]];
        v[i] = {c.x, c.y, c.z, c.u, c.v};
    }
    // Pre-transformed vertices are neither lit nor tinted.
    DrawQuadVertices(v, 6, TextureName(texture), TextureOpaque(texture), ScreenToClip(), 0x00FFFFFF,
                     dx.viewport, true);
}

void SetViewMatrix(const Matrix4& view) {
    Flush();
    dx.view = view;
}

const Matrix4& ViewMatrix() { return dx.view; }
const Matrix4& ProjectionMatrix() { return dx.projection; }

void BeginScene() {}

void EndScene() { Flush(); }

namespace {
void WaitForFrameFence() {
    if (dx.frameFence == nullptr)
        return;
    glClientWaitSync(dx.frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
    glDeleteSync(dx.frameFence);
    dx.frameFence = nullptr;
}

// The window's pixels before the swap, turned top row first.
void ReadWindowPixels(int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (dx.direct) {
        dx.presented = std::move(bottomUp); // drawn in the back buffer's row order
        return;
    }
    dx.presented.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(dx.presented.data() + row * static_cast<std::size_t>(y),
                    bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row);
}
} // namespace

void SetPresentFade(const FadeTables& tables, const FadeFormula& formula) {
    if (!dx.context)
        return;
    dx.fadeFormula = FormulaFor(tables, formula);
    for (int v = 0; v < 256; ++v) {
        dx.fadeLevels[v * 4] = static_cast<float>(tables[2][v]) / 255.0f;     // red
        dx.fadeLevels[v * 4 + 1] = static_cast<float>(tables[1][v]) / 255.0f; // green
        dx.fadeLevels[v * 4 + 2] = static_cast<float>(tables[0][v]) / 255.0f; // blue
        dx.fadeLevels[v * 4 + 3] = 1.0f;
    }
    Flush();
    if (dx.direct && !dx.fadeFrameKept) {
        // The window is about to show faded frames: its pixels, the back
        // buffer, are kept aside on the device until the fade ends. The one
        // texture serves every fade: made anew for each, the last one's
        // memory may not yet be gone when the next is made.
        if (!dx.fadeFrameBuffer) {
            dx.fadeFrame = gl::MakeTexture();
            glBindTexture(GL_TEXTURE_2D, dx.fadeFrame.Get());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dx.width, dx.height, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            dx.fadeFrameBuffer = gl::MakeFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, dx.fadeFrameBuffer.Get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   dx.fadeFrame.Get(), 0);
        }
        glBindTexture(GL_TEXTURE_2D, dx.fadeFrame.Get());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, dx.width, dx.height);
        dx.fadeFrameKept = true;
        BindBackBuffer();
    }
    dx.fading = true;
}

void ClearPresentFadeTo(std::uint32_t colour) {
    if (!dx.context)
        return;
    // Everything is cleared: the kept frame need not be put back first. An
    // unscissored clear of the whole buffer is the renderer's cheapest pass.
    Flush();
    dx.fadeFrameKept = false;
    dx.fading = false;
    BindBackBuffer();
    glDisable(GL_SCISSOR_TEST);
    ClearColourAndDepth(colour);
}

void ClearPresentFade() {
    if (dx.context && dx.fadeFrameKept) {
        // The kept pixels back into the window.
        Flush();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, dx.fadeFrameBuffer.Get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, dx.width, dx.height, 0, 0, dx.width, dx.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        dx.fadeFrameKept = false;
        BindBackBuffer();
    }
    dx.fading = false;
}

namespace {
// The one pass of a fade's frame: the back buffer into the window through
// the fade's tables.
void PresentFaded(int drawableW, int drawableH) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // A direct window keeps the back buffer's row order.
    const FadeFormula& formula = dx.fadeFormula;
    const int kind =
        PresentKind(drawableW != dx.width || drawableH != dx.height, !dx.direct, formula.kind);
    glUseProgram(PresentProgram(kind));
    glUniform4i(dx.presentSize[kind], dx.width, dx.height, drawableW, drawableH);
    if (formula.kind == FadeFormula::Kind::Tables) {
        glUniform4fv(dx.presentTable[kind], 256, dx.fadeLevels.data());
    } else {
        glUniform1f(dx.presentLevel[kind], formula.level);
        glUniform3f(dx.presentTargets[kind], static_cast<float>(formula.targets[2]),
                    static_cast<float>(formula.targets[1]), static_cast<float>(formula.targets[0]));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dx.direct ? dx.fadeFrame.Get() : dx.backColour.Get());
    glBindVertexArray(dx.presentArray.Get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}
} // namespace

void KeepPresentedFrames(bool keep) {
    dx.keepPresented = keep;
    if (!keep)
        std::vector<std::uint8_t>().swap(dx.presented);
}

const std::vector<std::uint8_t>& PresentedFrame() { return dx.presented; }

void Present() {
    if (!dx.context)
        return;
    Flush();
    int drawableW = dx.width;
    int drawableH = dx.height;
    SDL_GL_GetDrawableSize(dx.window.get(), &drawableW, &drawableH);
    if (dx.fading) {
        PresentFaded(drawableW, drawableH);
    } else if (!dx.direct) {
        // The back buffer keeps its top row first; the window wants it last.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, dx.backBuffer.Get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, dx.width, dx.height, 0, drawableH, drawableW, 0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (dx.keepPresented)
        ReadWindowPixels(drawableW, drawableH);
    WaitForFrameFence();
    WaitForFrameTime();
    SDL_GL_SwapWindow(dx.window.get());
    dx.frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    NoteFrameShown();
    BindBackBuffer();
    ++dx.stats.presents;
    if (dx.presentObserver)
        dx.presentObserver();
}

void PresentClearedWindow(std::uint32_t colour) {
    if (!dx.context)
        return;
    Flush();
    int drawableW = dx.width;
    int drawableH = dx.height;
    SDL_GL_GetDrawableSize(dx.window.get(), &drawableW, &drawableH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableW, drawableH);
    glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(dx.window.get());
    BindBackBuffer();
}

void FinishDrawing() {
    if (dx.context) {
        Flush();
        glFinish();
    }
}

void SetScreenshotFolder(const std::string& folder) {
    dx.screenshotFolder = folder.empty() ? "." : folder;
}

bool SaveScreenshot() {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/Velmora%04d.png", n);
        const std::string path = dx.screenshotFolder + name;
        std::FILE* existing = std::fopen(path.c_str(), "rb");
        if (existing != nullptr) {
            std::fclose(existing);
            continue;
        }
        std::string failure;
        const bool ok = SaveBackBufferPng(path, &failure);
        WriteDebugLog(ok ? "Screenshot: " + path : "Screenshot: " + failure);
        return ok;
    }
    return false;
}

void SetPresentObserver(std::function<void()> observer) { dx.presentObserver = std::move(observer); }

void SetFrameRateCap(int framesPerSecond) {
    dx.frameRateCap = std::max(0, framesPerSecond);
    dx.nextPresent = -1.0e300;
}

int FrameRateCap() { return dx.frameRateCap; }

int DisplayRefreshRate() {
    if (!dx.window)
        return 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(dx.window.get());
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return std::max(0, mode.refresh_rate);
}

void Clear(const ScreenRect* rect, std::uint32_t colour) {
    if (!dx.context)
        return;
    Flush();
    const Viewport& v = dx.viewport;
    ScreenRect r{v.X, v.Y, v.X + v.Width, v.Y + v.Height};
    if (rect != nullptr) {
        r.left = std::max(r.left, rect->left);
        r.top = std::max(r.top, rect->top);
        r.right = std::min(r.right, rect->right);
        r.bottom = std::min(r.bottom, rect->bottom);
    }
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    BindBackBuffer();
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.Width(), r.Height());
    ClearColourAndDepth(colour);
    glDisable(GL_SCISSOR_TEST);
}

void ClearView() {
    if (!dx.context)
        return;
    Flush();
    BindBackBuffer();
    // Depth over the whole buffer: nothing outside the view tests it, and a
    // clear of less than the buffer costs the rasteriser a draw of its own.
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The two colours in one fill, not two scissored clears.
    const Viewport& v = dx.viewport;
    const ScreenRect view{v.X, v.Y, v.X + v.Width, v.Y + v.Height};
    Begin(BatchKind::Fill, 0);
    for (int i = 0; i < 2; ++i) {
        const ScreenRect& h = dx.viewHalves[i];
        const int left = std::max({h.left, view.left, 0});
        const int top = std::max({h.top, view.top, 0});
        const int right = std::min({h.right, view.right, dx.width});
        const int bottom = std::min({h.bottom, view.bottom, dx.height});
        if (right > left && bottom > top)
            AddFlatRect(left, top, right, bottom, 0, 0, dx.clearColours[i] & 0x00FFFFFF);
    }
}

namespace {
void CopySurfaceRect(const ImageSurface& source, const ScreenRect& sourceRect, int x, int y,
                     bool keyed) {
    // Clip the source to the surface and the target to the screen together.
    int left = std::max(0, sourceRect.left);
    int top = std::max(0, sourceRect.top);
    int right = std::min(source.Width(), sourceRect.right);
    int bottom = std::min(source.Height(), sourceRect.bottom);
    int dstX = x + (left - sourceRect.left);
    int dstY = y + (top - sourceRect.top);
    if (dstX < 0) {
        left -= dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        top -= dstY;
        dstY = 0;
    }
    right = std::min(right, left + (dx.width - dstX));
    bottom = std::min(bottom, top + (dx.height - dstY));
    if (right <= left || bottom <= top)
        return;
    BeginCopy(source, keyed);
    if (dx.batchSampled)
        AddSampledCopy(source, left, top, right, bottom, dstX, dstY);
    else
        AddFlatRect(dstX, dstY, dstX + (right - left), dstY + (bottom - top), left - dstX,
                    top - dstY, 0);
}

bool SameInk(const InkSurface& ink, std::span<const std::uint8_t> mask, int width, int height,
             std::span<const int> columns, std::span<const int> rows, std::uint32_t colour) {
    return ink.width == width && ink.height == height && ink.colour == colour &&
           std::ranges::equal(ink.mask, mask) && std::ranges::equal(ink.columns, columns) &&
           std::ranges::equal(ink.rows, rows);
}

// The surface of an ink mask: kept from when it was last drawn, or made.
const ImageSurface* InkSurfaceFor(std::span<const std::uint8_t> mask, int width, int height,
                                  std::span<const int> columns, std::span<const int> rows,
                                  std::uint32_t colour) {
    const auto kept = std::ranges::find_if(dx.inks, [&](const InkSurface& ink) {
        return SameInk(ink, mask, width, height, columns, rows, colour);
    });
    if (kept != dx.inks.end()) {
        std::rotate(kept, kept + 1, dx.inks.end());
        return dx.inks.back().surface.get();
    }
    if (dx.inks.size() >= MaxInkSurfaces)
        dx.inks.erase(dx.inks.begin());
    std::vector<std::uint8_t> bgra(mask.size() * 4, 0);
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] != 0) {
            bgra[i * 4] = static_cast<std::uint8_t>(colour & 0xFF);
            bgra[i * 4 + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
            bgra[i * 4 + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
            bgra[i * 4 + 3] = 255;
        }
    InkSurface ink{{mask.begin(), mask.end()},
                   width,
                   height,
                   {columns.begin(), columns.end()},
                   {rows.begin(), rows.end()},
                   colour,
                   CreateScaledImageSurface(width, height, bgra, columns, rows)};
    dx.inks.push_back(std::move(ink));
    return dx.inks.back().surface.get();
}
} // namespace

void CopyRects(const ImageSurface& source, const ScreenRect& sourceRect, int x, int y) {
    if (dx.context)
        CopySurfaceRect(source, sourceRect, x, y, false);
}

void FillInkCells(std::span<const std::uint8_t> mask, int width, int height,
                  std::span<const int> columns, std::span<const int> rows, int x, int y,
                  std::uint32_t colour) {
    if (!dx.context || width <= 0 || height <= 0 || columns.empty() || rows.empty() ||
        mask.size() < static_cast<std::size_t>(width) * height)
        return;
    const ImageSurface* surface =
        InkSurfaceFor(mask.first(static_cast<std::size_t>(width) * height), width, height, columns,
                      rows, colour & 0x00FFFFFF);
    if (surface != nullptr)
        CopySurfaceRect(*surface, {0, 0, surface->Width(), surface->Height()}, x, y, true);
}

void FillRects(std::span<const ScreenRect> rects, std::uint32_t colour) {
    if (!dx.context)
        return;
    Begin(BatchKind::Fill, 0);
    for (const ScreenRect& r : rects) {
        const int left = std::max(0, r.left);
        const int top = std::max(0, r.top);
        const int right = std::min(dx.width, r.right);
        const int bottom = std::min(dx.height, r.bottom);
        if (right > left && bottom > top)
            AddFlatRect(left, top, right, bottom, 0, 0, colour);
    }
}

void DrawFrameText(const std::string& text) {
    if (!dx.context || text.empty())
        return;
    // stb_easy_font emits axis-aligned quads of 4 vertices of 16 bytes.
    static thread_local std::vector<char> buffer(64 * 1024);
    std::string copy = text;
    const int quads = stb_easy_font_print(1.0f, 1.0f, copy.data(), nullptr, buffer.data(),
                                          static_cast<int>(buffer.size()));
    std::vector<ScreenRect> rects;
    rects.reserve(static_cast<std::size_t>(quads));
    for (int i = 0; i < quads; ++i) {
        float corner[4][4];
        std::memcpy(corner, buffer.data() + static_cast<std::size_t>(i) * 64, sizeof corner);
        // Scaled by 2 about the text origin so that the line is readable.
        auto sx = [](float v) { return static_cast<int>(std::lround(1.0f + (v - 1.0f) * 2.0f)); };
        rects.push_back({sx(corner[0][0]), sx(corner[0][1]), sx(corner[2][0]), sx(corner[2][1])});
    }
    FillRects(rects, 0x00FFFFFF);
}

void ReadBackBuffer(std::vector<std::uint8_t>& bgra) {
    bgra.assign(static_cast<std::size_t>(dx.width) * static_cast<std::size_t>(dx.height) * 4, 0);
    if (!dx.context)
        return;
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBackBufferName());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, dx.width, dx.height, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
}

void WriteBackBuffer(std::span<const std::uint8_t> bgra) {
    if (!dx.context ||
        bgra.size() < static_cast<std::size_t>(dx.width) * static_cast<std::size_t>(dx.height) * 4)
        return;
    Flush();
    if (dx.direct) {
        // Into the window through a copy of its own.
        const std::unique_ptr<ImageSurface> pixels = CreateImageSurface(dx.width, dx.height, bgra);
        if (pixels) {
            CopyRects(*pixels, {0, 0, dx.width, dx.height}, 0, 0);
            Flush();
        }
        return;
    }
    glBindTexture(GL_TEXTURE_2D, dx.backColour.Get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, dx.width, dx.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    bgra.data());
    ++dx.stats.uploads;
}

std::uint32_t BackBufferPixel(int x, int y) {
    if (!dx.context || x < 0 || y < 0 || x >= dx.width || y >= dx.height)
        return 0;
    Flush();
    std::uint8_t p[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBackBufferName());
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, p);
    return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
           p[0];
}

bool SaveBackBufferPng(const std::string& path, std::string* failure) {
    const auto fail = [failure](const std::string& why) {
        if (failure != nullptr)
            *failure = why;
        return false;
    };
    if (!dx.context)
        return fail("there is no game window");
    // Read in strips and encoded row by row: no copy of the whole screen.
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadBackBufferName());
    const std::string written = WriteFramebufferPng(path, {dx.width, dx.height, 3, false});
    return written.empty() ? true : fail(written);
}

bool GameWindowHasFocus() { return dx.focused; }

void MinimiseGameWindow() {
    if (dx.window)
        SDL_MinimizeWindow(dx.window.get());
}

const DeviceStats& Stats() { return dx.stats; }
void ResetStats() { dx.stats = {}; }

SDL_Window* GameWindowHandle() { return dx.window.get(); }
void NoteGameWindowFocus(bool focused) { dx.focused = focused; }

} // namespace velmora
