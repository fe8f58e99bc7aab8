#include "platform/ImGuiHost.h"

#include "core/FileWrite.h"
#include "core/modGlobal.h"
#include "platform/SdlServices.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <filesystem>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>
#include <vector>

namespace velmora {

namespace {

// ImGui settles a change (a hover, a click's release, a moved focus) within a
// couple of frames of the event that caused it.
constexpr int SettleFrames = 3;

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct ContextDeleter {
    void operator()(void* context) const { SDL_GL_DeleteContext(context); }
};

bool AddFont(ImGuiIO& io, const char* path, float size) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) &&
           io.Fonts->AddFontFromFileTTF(path, size) != nullptr;
}

// Font 0 is the text face, font 1 the bold face of captions: DejaVu Sans
// when the system has it, ImGui's own font otherwise.
void LoadFonts(ImGuiIO& io) {
    if (!AddFont(io, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15.0f)) {
        io.Fonts->AddFontDefault();
        return;
    }
    AddFont(io, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 13.0f);
}

} // namespace

struct ImGuiHost::State {
    SdlVideo video;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<void, ContextDeleter> context;
    bool imguiStarted = false;
    bool sdlBackend = false;
    bool glBackend = false;
    bool closeRequested = false;
    int width = 0;
    int height = 0;
    // Frames still to draw before an idle window sleeps until an event: the
    // one that an event starts and a few after it.
    int framesToSettle = 0;
    std::function<void(ImGuiIO&)> inputHook;

    ~State() {
        // Load may have made the game window's context current by now; the
        // backend must free its objects in this window's context, not in that
        // one, which is then made current again.
        SDL_Window* const otherWindow = SDL_GL_GetCurrentWindow();
        const SDL_GLContext otherContext = SDL_GL_GetCurrentContext();
        const SDL_GLContext own = context.get();
        if (context)
            SDL_GL_MakeCurrent(window.get(), context.get());
        if (glBackend)
            ImGui_ImplOpenGL3_Shutdown();
        if (sdlBackend)
            ImGui_ImplSDL2_Shutdown();
        if (imguiStarted)
            ImGui::DestroyContext();
        context.reset();
        if (otherContext != nullptr && otherContext != own)
            SDL_GL_MakeCurrent(otherWindow, otherContext);
    }

    void MakeCurrent() const {
        if (SDL_GL_GetCurrentContext() != context.get())
            SDL_GL_MakeCurrent(window.get(), context.get());
    }
};

ImGuiHost::ImGuiHost(const std::string& title, int width, int height)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (!s.video.Ok())
        QuitWithMessage("ImGuiHost: " + s.video.Error());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    s.window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!s.window)
        QuitWithMessage("ImGuiHost: " + std::string(SDL_GetError()));
    s.context.reset(SDL_GL_CreateContext(s.window.get()));
    if (!s.context)
        QuitWithMessage("ImGuiHost: " + std::string(SDL_GetError()));
    SDL_GL_SetSwapInterval(1);
    s.framesToSettle = SettleFrames;
    s.width = width;
    s.height = height;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    s.imguiStarted = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini beside the program
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsLight();
    ImGui::GetStyle().FrameBorderSize = 1.0f; // check boxes and buttons drawn like a dialog's
    LoadFonts(io);
    s.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(s.window.get(), s.context.get());
    s.glBackend = s.sdlBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!s.glBackend)
        QuitWithMessage("ImGuiHost: the ImGui backends did not start");
}

ImGuiHost::~ImGuiHost() = default;

bool ImGuiHost::WaitsForEvents() const {
    return !state_->inputHook && state_->framesToSettle <= 0;
}

bool ImGuiHost::PollEvents() {
    State& s = *state_;
    if (s.closeRequested)
        return true;
    const auto handle = [&s](SDL_Event& event) {
        s.framesToSettle = SettleFrames;
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT)
            s.closeRequested = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(s.window.get()))
            s.closeRequested = true;
    };
    SDL_Event event;
    // An unchanged dialog needs no redrawing: it sleeps until something
    // happens rather than drawing the same frame many times a second.
    if (WaitsForEvents() && SDL_WaitEvent(&event) != 0)
        handle(event);
    while (SDL_PollEvent(&event) != 0)
        handle(event);
    --s.framesToSettle; // the frame this poll starts
    return s.closeRequested;
}

void ImGuiHost::Wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

bool ImGuiHost::CloseRequested() const {
    return state_->closeRequested;
}

void ImGuiHost::RequestClose() {
    state_->closeRequested = true;
}

void ImGuiHost::BeginFrame() {
    state_->MakeCurrent();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (state_->inputHook)
        state_->inputHook(ImGui::GetIO());
    ImGui::NewFrame();
}

void ImGuiHost::Render() {
    ImGui::Render();
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(state_->window.get(), &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiHost::SaveScreenshot(const std::string& path, std::string* failure) const {
    const auto fail = [failure](const std::string& why) {
        if (failure != nullptr)
            *failure = why;
        return false;
    };
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(state_->window.get(), &w, &h);
    if (w <= 0 || h <= 0)
        return fail("the window has no size");
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                      4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        return fail("cannot read the window's pixels");
    // OpenGL's rows run bottom-up; PNG's top-down.
    const int stride = w * 4;
    stbi_flip_vertically_on_write(1);
    // Encoded in memory first: the file writer checks every step, which the
    // PNG writer's own file output does not.
    std::vector<std::uint8_t> png;
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    if (stbi_write_png_to_func(append, &png, w, h, 4, pixels.data(), stride) == 0)
        return fail("cannot encode " + path);
    const std::string written = WriteWholeFileAtomically(path, png);
    return written.empty() ? true : fail(written);
}

void ImGuiHost::Present() {
    SDL_GL_SwapWindow(state_->window.get());
}

void ImGuiHost::SetInputHook(std::function<void(ImGuiIO&)> hook) {
    state_->inputHook = std::move(hook);
}

int ImGuiHost::Width() const {
    return state_->width;
}
int ImGuiHost::Height() const {
    return state_->height;
}

} // namespace velmora
