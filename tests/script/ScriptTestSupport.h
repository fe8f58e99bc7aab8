// Small helpers for the script tests: a VGA data set's counts, an EGA one,
// and a parse of inline script text with the boxes recorded.
#pragma once

#include "core/Services.h"
#include "script/modZPKScript.h"

#include <string>
#include <vector>

namespace velmora::test {

// A VGA set: pictures 3..132, tile chunk 133, extra chunks 133..149,
// 64 wall pages, 100 sprites from page 64, 40 digitised sounds.
inline ScriptDataLimits VgaLimits() {
    ScriptDataLimits d;
    d.egaDataSet = false;
    d.mapCount = 20;
    d.wallPageCount = 64;
    d.spritePageCount = 100;
    d.firstSpritePage = 64;
    d.digitisedSoundCount = 40;
    d.soundCount = 87;
    d.songCount = 27;
    d.lastChunkIndex = 150;
    d.firstPictureChunk = 3;
    d.pictureCount = 130;
    d.firstFontChunk = 1;
    d.fontCount = 2;
    return d;
}

// An EGA set: fonts 3..4, pictures 5..54, masked pictures 55..64.
inline ScriptDataLimits EgaLimits() {
    ScriptDataLimits d;
    d.egaDataSet = true;
    d.mapCount = 20;
    d.soundCount = 60;
    d.songCount = 1;
    d.lastChunkIndex = 80;
    d.firstPictureChunk = 5;
    d.pictureCount = 50;
    d.maskedPictureCount = 10;
    d.firstFontChunk = 3;
    d.fontCount = 2;
    return d;
}

struct ParseOutcome {
    bool ok = false;
    GameDefinition game;
    std::vector<ScriptMessage> messages;
    RecordingMessageBox box;
    // The first error's text, or empty.
    std::string Error() const {
        for (const ScriptMessage& m : messages)
            if (m.kind == ScriptMessage::Kind::Error) return m.text;
        return {};
    }
    int ErrorLine() const {
        for (const ScriptMessage& m : messages)
            if (m.kind == ScriptMessage::Kind::Error) return m.lineIndex;
        return -2;
    }
};

// Lines joined with CR LF, the line ends of a ZPK file.
inline std::string Script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The least a script needs to pass the validation on VgaLimits().
inline std::string MinimalGameInfo() {
    return Script({"gameinfo", "nointermission", "setpicture pt_statusbar 10", "setpicture pt_tile8 133", "end"});
}

inline void Parse(ParseOutcome& outcome, const std::string& text, const ScriptDataLimits& limits = VgaLimits()) {
    PlatformServices services = Services();
    services.messages = &outcome.box;
    const ScopedServices scope(services);
    outcome.ok = ParseZPKText(text, limits, outcome.game, &outcome.messages);
}

} // namespace velmora::test
