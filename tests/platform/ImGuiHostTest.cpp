#include "platform/ImGuiHost.h"

#include "platform/SdlServices.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <cstdint>
#include <epoxy/gl.h>
#include <imgui.h>

namespace velmora {
namespace {

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(ImGuiHostTest, DrawsHeadlessAndDrivesInputThroughTheHook) {
    ImGuiHost host("Test", 320, 200);
    bool clicked = false;
    int frame = 0;
    host.SetInputHook([&frame](ImGuiIO& io) {
        io.MousePos = ImVec2(40.0f, 30.0f);
        io.MouseDown[0] = frame == 2; // press on one frame, release on the next
    });
    for (frame = 0; frame < 4; ++frame) {
        host.PollEvents();
        host.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(320, 200));
        ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(10, 10));
        if (ImGui::Button("Press", ImVec2(100, 40)))
            clicked = true;
        ImGui::End();
        host.Render();
        host.Present();
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(host.CloseRequested());
}

void DrawEmptyFrame(ImGuiHost& host) {
    host.BeginFrame();
    ImGui::Begin("w");
    ImGui::End();
    host.Render();
    host.Present();
}

TEST(ImGuiHostTest, AnIdleWindowSleepsUntilTheNextEventOnceSettled) {
    // A few frames after each event let ImGui settle; then the next poll waits
    // for an event instead of redrawing an unchanged window. The host is
    // woken whenever it says it would wait, so the test never blocks.
    for (const bool scripted : {false, true}) {
        ImGuiHost host("Test", 200, 100);
        if (scripted)
            host.SetInputHook([](ImGuiIO&) {});
        std::vector<bool> waits;
        for (int frame = 0; frame < 8; ++frame) {
            waits.push_back(host.WaitsForEvents());
            if (waits.back())
                host.Wake();
            EXPECT_FALSE(host.PollEvents());
            DrawEmptyFrame(host);
        }
        // Scripted input (tests) runs at full speed.
        const std::vector<bool> expected =
            scripted ? std::vector<bool>(8, false)
                     : std::vector<bool>{false, false, false, true, false, false, true, false};
        EXPECT_EQ(waits, expected) << (scripted ? "scripted" : "idle");
    }
}

TEST(ImGuiHostTest, AskedToCloseReturnsAtOnceWithoutWaiting) {
    ImGuiHost host("Test", 200, 100);
    while (!host.WaitsForEvents()) {
        host.PollEvents();
        DrawEmptyFrame(host);
    }
    host.RequestClose();
    EXPECT_TRUE(host.PollEvents()); // no event is queued: a wait would hang here
}

TEST(ImGuiHostTest, ScreenshotIsAPngOfTheWindowSize) {
    test::TempDir dir;
    ImGuiHost host("Test", 300, 120);
    host.PollEvents();
    host.BeginFrame();
    ImGui::Begin("w");
    ImGui::Text("Hello");
    ImGui::End();
    host.Render();
    ASSERT_TRUE(host.SaveScreenshot(dir / "shot.png"));
    host.Present();
    const std::string png = test::ReadFile(dir / "shot.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(BigEndian32(png, 16), 300u);
    EXPECT_EQ(BigEndian32(png, 20), 120u);
    std::string failure;
    EXPECT_FALSE(host.SaveScreenshot(dir / "missing-folder/shot.png", &failure));
    EXPECT_EQ(failure, "cannot write " + (dir / "missing-folder/shot.png") + ": No such file or directory");
    // A full disk leaves no truncated picture behind.
    {
        const test::FileSizeLimit full(40);
        EXPECT_FALSE(host.SaveScreenshot(dir / "full.png", &failure));
    }
    EXPECT_EQ(failure, "cannot write " + (dir / "full.png") + ": File too large");
    // Nothing but the first picture, not even a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(ImGuiHostTest, ClosingLeavesAnotherWindowsContextAndObjectsAlone) {
    // Load starts the game window's graphics before the start-up window
    // closes: closing it must not free objects in the game's context.
    auto host = std::make_unique<ImGuiHost>("Start", 200, 100);
    host->PollEvents();
    host->BeginFrame();
    ImGui::Text("x");
    host->Render();
    host->Present();

    const SdlVideo gameVideo; // the game's device holds video of its own
    SDL_Window* game =
        SDL_CreateWindow("Game", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(game, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(game);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(game, context), 0);
    GLuint textures[4] = {};
    glGenTextures(4, textures); // the same names ImGui's own context handed out
    for (const GLuint texture : textures)
        glBindTexture(GL_TEXTURE_2D, texture);
    host.reset();

    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    for (const GLuint texture : textures)
        EXPECT_TRUE(glIsTexture(texture)) << texture;
    glDeleteTextures(4, textures);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(game);
}

} // namespace
} // namespace velmora
