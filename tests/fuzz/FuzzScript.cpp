// Random scripts into the ZPK reader. The first byte picks the data set's
// counts (bit 0: an EGA set; bits 1-7 scale the counts, down to none; 0xFE
// is the Wolfenstein shareware set); the
// rest is the script. Every parse must end without a crash, and every
// failure must have been reported: a false result with no error message
// (other than for an empty script) is a fault.
#include "core/Services.h"
#include "script/modZPKScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace velmora;

namespace {

ScriptDataLimits LimitsFor(std::uint8_t flags) {
    ScriptDataLimits d;
    d.egaDataSet = (flags & 1) != 0;
    const int scale = flags >> 1; // 0..127
    if (scale == 127 && !d.egaDataSet) {
        // The shareware Wolfenstein set, so that its script reads to the end.
        d.mapCount = 10;
        d.wallPageCount = 106;
        d.spritePageCount = 436;
        d.firstSpritePage = 106;
        d.digitisedSoundCount = 46;
        d.soundCount = 87;
        d.songCount = 27;
        d.lastChunkIndex = 156;
        d.firstPictureChunk = 3;
        d.pictureCount = 144;
        d.fontCount = 2;
        return d;
    }
    d.mapCount = scale % 101;
    d.soundCount = scale;
    d.songCount = scale / 4;
    d.firstFontChunk = d.egaDataSet ? 3 : 1;
    d.fontCount = scale % 3;
    d.firstPictureChunk = d.firstFontChunk + d.fontCount;
    d.pictureCount = scale;
    d.maskedPictureCount = d.egaDataSet ? scale / 3 : 0;
    d.lastChunkIndex = d.firstPictureChunk + d.pictureCount + d.maskedPictureCount + scale % 17;
    if (!d.egaDataSet) {
        d.wallPageCount = scale;
        d.spritePageCount = scale * 3;
        d.firstSpritePage = scale;
        d.digitisedSoundCount = scale / 2;
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static RecordingMessageBox silent;
    PlatformServices services = Services();
    services.messages = &silent;
    const ScopedServices scope(services);

    const std::uint8_t flags = size > 0 ? data[0] : 0;
    const std::string script = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    const ScriptDataLimits limits = LimitsFor(flags);
    GameDefinition game;
    std::vector<ScriptMessage> messages;
    const bool ok = ParseZPKText(script, limits, game, &messages);

    bool error = false;
    for (const ScriptMessage& m : messages) {
        error = error || m.kind == ScriptMessage::Kind::Error;
        if (m.text.empty()) std::abort();
    }
    if (ok == error) {
        // A failure without a report is allowed only for an empty script.
        if (!(!ok && script.empty())) std::abort();
    }
    // The model stays well-formed: the reserved classes, the terminator, and
    // what others index by is present.
    if (game.Classes.size() < 3 || game.ObjectDefs.empty() || game.ObjectDefs.back().MapCode != -1) std::abort();
    if (ok) {
        if (game.WallDefs.empty()) std::abort();
        for (const EpisodeDef& e : game.Episodes)
            if (e.Maps.empty() || e.StartMap < 0 || e.StartMap >= static_cast<int>(e.Maps.size())) std::abort();
        for (const ObjectDef& o : game.ObjectDefs)
            if (o.MapCode != -1 && (o.Type < 0 || o.Type >= static_cast<int>(game.ObjectTypes.size()))) std::abort();
        for (const WeaponDef& w : game.Weapons)
            if (w.Attack.empty()) std::abort();
    }
    return 0;
}
