/*
 * Shows the start-up selection form with Dear ImGui and runs its loop until the user closes it or
 * a load succeeds. Every pass redraws the whole form from the form object and writes changes
 * straight back to it, so the view holds no selection of its own. While drawing, it notes each
 * control's rectangle by name, which lets the hook that runs before a frame find controls from the
 * previous one. A click on Load is only noted during drawing and acted on after the frame has been
 * presented.
 */
#include "app/GameSelectWindow.h"

#include "core/modGlobal.h"
#include "platform/ImGuiHost.h"
#include "platform/SdlServices.h"
#include "core/Services.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace velmora {

namespace {

// The frame whose picture --screenshot saves: ImGui settles its layout on
// the first frame, so the second is the first complete one.
constexpr int ScreenshotFrame = 1;

// The second font of the atlas serves for captions. With fewer than two loaded this is null, and
// captions keep the current font.
ImFont* CaptionFont() {
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    return fonts->Fonts.Size > 1 ? fonts->Fonts[1] : nullptr;
}

// A bordered frame with a bold caption, like a dialog's group box.
bool BeginFrame(const char* caption, float height) {
    // The caption is also the child's ImGui ID, so it must be unique within the window. ImGui
    // requires EndChild whatever this returns, which is why callers place it outside their if.
    const bool open = ImGui::BeginChild(caption, ImVec2(0, height), true);
    if (ImFont* bold = CaptionFont())
        ImGui::PushFont(bold);
    ImGui::TextUnformatted(caption);
    // Must repeat the condition of the push, or the font stack becomes unbalanced.
    if (CaptionFont() != nullptr)
        ImGui::PopFont();
    return open;
}

} // namespace

// Reads the rectangle of the last item submitted, so it has to follow its widget directly. Corners
// (10, 20) and (110, 45) are stored as position 10, 20 and size 100, 25.
void GameSelectView::Remember(const std::string& name) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    controls_[name] = ControlRect{min.x, min.y, max.x - min.x, max.y - min.y};
}

// Null when the control was not drawn in the latest frame, such as a resolution row while the
// combo is closed. The pointer holds only until the next Draw.
const ControlRect* GameSelectView::Control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : &it->second;
}

// Reading the click also clears it, so one press leads to one load attempt.
bool GameSelectView::TakeLoadClick() {
    const bool clicked = loadClicked_;
    loadClicked_ = false;
    return clicked;
}

void GameSelectView::Draw() {
    // Drops the rectangles of controls that are no longer shown, such as the rows of a combo that
    // has closed.
    controls_.clear();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("Game Selection", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    const float line = ImGui::GetFrameHeightWithSpacing();
    const float padding = ImGui::GetStyle().WindowPadding.y * 2;

    if (BeginFrame("Resolution",
                   ImGui::GetTextLineHeightWithSpacing() + ImGui::GetFrameHeight() + padding)) {
        const auto& resolutions = form_.Resolutions();
        const int selected = form_.SelectedResolution();
        // A negative selection means none, and it must not be used as an index.
        const char* current =
            selected >= 0 ? resolutions[static_cast<std::size_t>(selected)].c_str() : "";
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.55f);
        if (ImGui::BeginCombo("##cboResolution", current)) {
            for (int i = 0; i < static_cast<int>(resolutions.size()); ++i) {
                if (ImGui::Selectable(resolutions[static_cast<std::size_t>(i)].c_str(),
                                      i == selected))
                    form_.SelectResolution(i);
                Remember("Resolution:" + resolutions[static_cast<std::size_t>(i)]);
            }
            ImGui::EndCombo();
        }
        Remember("Resolution");
        ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x * 4);
        // ImGui edits this copy; the form changes only when the box is toggled.
        bool fullScreen = form_.FullScreen();
        if (ImGui::Checkbox("Full Screen", &fullScreen))
            form_.SetFullScreen(fullScreen);
        Remember("FullScreen");
    }
    ImGui::EndChild();

    // The lists share what the check box and the button leave.
    const float below = line * 2 + ImGui::GetStyle().ItemSpacing.y * 3;
    // What remains after the reserved rows is split 55 to 45: with 300 pixels the games get 165
    // and the scripts 135.
    const float listsHeight = ImGui::GetContentRegionAvail().y - below;
    const auto list = [this](const char* caption, float height,
                             const std::vector<std::string>& names, int selected, bool games) {
        if (BeginFrame(caption, height)) {
            const ImVec2 size(-1.0f, ImGui::GetContentRegionAvail().y);
            if (ImGui::BeginListBox(games ? "##lstGame" : "##lstScript", size)) {
                for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                    const std::string& name = names[static_cast<std::size_t>(i)];
                    // Like a dialog's list box, moving through the list with
                    // the arrow keys selects, so the game rule applies too.
                    if (ImGui::Selectable(name.c_str(), i == selected,
                                          ImGuiSelectableFlags_SelectOnNav)) {
                        if (games)
                            form_.SelectGame(i);
                        else
                            form_.SelectScript(i);
                    }
                    // The prefix keeps a game and a script of the same name apart.
                    Remember((games ? "Game:" : "Script:") + name);
                }
                ImGui::EndListBox();
            }
        }
        ImGui::EndChild();
    };
    list("Games", listsHeight * 0.55f, form_.Games(), form_.SelectedGame(), true);
    list("Scripts", listsHeight * 0.45f, form_.Scripts(), form_.SelectedScript(), false);

    ImGui::Spacing();
    bool debugLog = form_.DebugLog();
    if (ImGui::Checkbox("Log debug info to \"Debug.log\"", &debugLog))
        form_.SetDebugLog(debugLog);
    Remember("DebugLog");

    ImGui::Spacing();
    // A disabled button never reports a press, so Load cannot be triggered while the form refuses
    // it.
    ImGui::BeginDisabled(!form_.LoadEnabled());
    if (ImGui::Button("Load", ImVec2(-1.0f, 0)))
        loadClicked_ = true;
    ImGui::EndDisabled();
    Remember("Load");
    ImGui::End();
}

// Returns LoadReady only after form.Load reported Ready; every other way out of the loop leaves
// Closed.
GameSelectEnd RunGameSelectWindow(frmGameSelect& form, const GameSelectRun& run) {
    GameSelectEnd end = GameSelectEnd::Closed;
    {
        ImGuiHost host("Game Selection", GameSelectWidth, GameSelectHeight);
        GameSelectView view(form);
        const bool headless = IsHeadless();
        for (int frame = 0; !host.PollEvents(); ++frame) {
            // Runs before the frame is drawn, so the view still holds the previous frame's
            // rectangles, and none at frame 0.
            if (run.beforeFrame)
                run.beforeFrame(frame, host, view);
            host.BeginFrame();
            view.Draw();
            host.Render();
            if (!run.screenshotPath.empty() && frame == ScreenshotFrame) {
                std::string failure;
                if (!host.SaveScreenshot(run.screenshotPath, &failure))
                    QuitWithMessage("Could not write the screenshot " + run.screenshotPath + ": " +
                                    failure);
                host.RequestClose(); // then close as the user would
            }
            host.Present();
            // The click is taken first, so Load runs only after a press. Any outcome but Ready
            // keeps the window open for another try.
            if (view.TakeLoadClick() && form.Load() == LoadOutcome::Ready) {
                end = GameSelectEnd::LoadReady;
                break;
            }
            if (headless) // no vertical sync to pace the loop
                Services().clock->Sleep(5);
        }
    } // the window closes here
    // Reached on both outcomes, after the host and the view are destroyed.
    form.Close();
    return end;
}

} // namespace velmora
