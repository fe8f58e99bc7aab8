// A program folder with Games/ and Scripts/ in a temporary folder, fake
// services, and the sizes a display offers.
#pragma once

#include "core/modGlobal.h"
#include "app/frmGameSelect.h"
#include "core/Services.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace velmora::test {

class GameSelectFixture : public ::testing::Test {
  protected:
    void TearDown() override { SetDebugLogPath(""); }

    void AddGame(const std::string& name, const std::vector<std::string>& files = {}) {
        std::filesystem::create_directories(root / ("Games/" + name));
        for (const std::string& file : files)
            WriteFile(root / ("Games/" + name + "/" + file), "data");
    }
    void AddScript(const std::string& name) {
        std::filesystem::create_directories(root / "Scripts");
        WriteFile(root / ("Scripts/" + name), "; script\r\n");
    }
    void StoreSettings(const std::string& text) { WriteFile(root / "Velmora.ini", text); }
    std::string Settings() const { return ReadFile(root / "Velmora.ini"); }

    // Opens the form; its temporary folder is moved into the test's folder.
    frmGameSelect& Open() {
        form = std::make_unique<frmGameSelect>(root.Path().string());
        form->Open(modes);
        SetTempFolder(root / "tmp");
        return *form;
    }

    TempDir root;
    GraphicModes modes{{"640x480", "800x600", "1024x768"}, {4, 9, 12}};
    RecordingMessageBox box;
    NullFolderOpener folders;
    ScopedServices services{PlatformServices{nullptr, &box, &folders}};
    std::unique_ptr<frmGameSelect> form;
};

} // namespace velmora::test
