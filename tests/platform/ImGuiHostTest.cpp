#include "platform/ImGuiHost.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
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
    EXPECT_FALSE(host.SaveScreenshot(dir / "missing-folder/shot.png"));
}

} // namespace
} // namespace velmora
