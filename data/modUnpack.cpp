/*
 * Recovers data files that certain game executables carry inside them and writes them to the
 * temporary folder. UnpackGameExecutables collects a folder's .EXE files and gives each to
 * UnpackageEXE, which compares its name with the settings table. On a name match ExpandEXE writes
 * an unpacked copy and returns its size, and that size picks the exact build. ExtractData then
 * cuts each listed byte range out of the copy, which is removed afterwards. The file helpers
 * return error text, empty on success, and their callers turn it into a closing message.
 */
#include "data/modUnpack.h"

#include "core/modGlobal.h"
#include "data/Lzexe.h"
#include "core/Services.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blanks are trimmed as well as case ignored, since a table name may carry padding: "DAVE.EXE "
// has to match a file called dave.exe.
bool SameName(const std::string& a, const std::string& b) {
    return Upper(Trimmed(a)) == Upper(Trimmed(b));
}

// Empty text on success, else what went wrong.
std::string ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::strerror(errno);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return "read error";
    return {};
}

// Written beside the target and renamed over it, so that a failure never
// leaves a half-written file under the real name.
std::string WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const std::string partial = path + ".part";
    {
        // The inner scope closes the stream before the rename below, so the file is complete and
        // no longer held open when it takes its real name.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return std::strerror(errno);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Flushing first brings a failed write, such as on a full disk, into the stream state that
        // the next check reads.
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return "write error";
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return error.message();
    }
    return {};
}

const std::string Tile16MsWarning =
    "Not all Tile16Ms are stored in EGAGRAPH.  Maps shown using Tile16Ms will not look correct.";

} // namespace

// An entry holds the build's title, its possible file names, its unpacked size, an error text, a
// warning text and the files to cut out. Builds often share a name, so the size tells them apart:
// CAT3D.EXE appears with 191536, 191440 and 192032. Offsets and sizes hold only for the exact
// layout UnpackLzexe produces, so a change to its output would invalidate them. Neighbouring
// ranges help to check an entry: in the first one AUDIOHED.C3D starts at 0x1BE60 and is 368
// (0x170) bytes long, ending at 0x1BFD0, where EGAHEAD.C3D begins.
const std::vector<UnpackSetting>& UnpackSettings() {
    // Offsets count from the start of the unpacked executable: MZ header with
    // its relocation table, then the load image.
    // clang-format off
    static const std::vector<UnpackSetting> settings = {
        {"Catacomb 3D - v1.00", {"CAT3D.EXE"}, 191536, "", "",
         {{"AUDIODCT.C3D", 0x24064, 1024}, {"AUDIOHED.C3D", 0x1BE60, 368},
          {"EGADICT.C3D", 0x24464, 1024}, {"EGAHEAD.C3D", 0x1BFD0, 0x59D},
          {"MAPHEAD.C3D", 0x1C570, 402}}},
        {"Catacomb 3D - The Descent", {"CAT3D.EXE"}, 191440, "", "",
         {{"AUDIODCT.C3D", 0x24008, 1024}, {"AUDIOHED.C3D", 0x1BB40, 368},
          {"EGADICT.C3D", 0x24408, 1024}, {"EGAHEAD.C3D", 0x1BCB0, 0x59D},
          {"MAPHEAD.C3D", 0x1C250, 402}}},
        {"Catacomb 3D - V1.11", {"CAT3D.EXE"}, 192032, "", "",
         {{"AUDIODCT.C3D", 0x24258, 1024}, {"AUDIOHED.C3D", 0x1BF80, 368},
          {"EGADICT.C3D", 0x24658, 1024}, {"EGAHEAD.C3D", 0x1C0F0, 0x59D},
          {"MAPHEAD.C3D", 0x1C690, 402}}},
        {"Catacomb Armageddon", {"CATARM.EXE"}, 198480, "", "",
         {{"AUDIODCT.ARM", 0x26158, 1024}, {"AUDIOHED.ARM", 0x1DB60, 428},
          {"EGADICT.ARM", 0x26558, 1024}, {"EGAHEAD.ARM", 0x1DD10, 0x789},
          {"MAPHEAD.ARM", 0x1D810, 402}}},
        {"Catacomb Apocalypse", {"CATAPOC.EXE"}, 200128, "", "",
         {{"AUDIODCT.APC", 0x264D4, 1024}, {"AUDIOHED.APC", 0x1DF50, 452},
          {"EGADICT.APC", 0x269D4, 1024}, {"EGAHEAD.APC", 0x1E120, 0x801},
          {"MAPHEAD.APC", 0x1DC00, 402}}},
        {"Catacomb Abyss - v1.0", {"CATABYSS.EXE"}, 200832, "", "",
         {{"AUDIODCT.ABS", 0x26E1C, 1024}, {"AUDIOHED.ABS", 0x1BA90, 416},
          {"EGADICT.ABS", 0x2721C, 1024}, {"EGAHEAD.ABS", 0x1BC30, 0x759},
          {"MAPHEAD.ABS", 0x1C390, 402}}},
        {"Catacomb Abyss - v1.3", {"CATABYSS.EXE"}, 200688, "", "",
         {{"AUDIODCT.ABS", 0x26D9C, 1024}, {"AUDIOHED.ABS", 0x1BA60, 416},
          {"EGADICT.ABS", 0x2719C, 1024}, {"EGAHEAD.ABS", 0x1BC00, 0x759},
          {"MAPHEAD.ABS", 0x1C360, 402}}},
        {"Corridor 7 - Disk", {"C7.EXE"}, 201444, "", "", {{"MAPHEAD.CO7", 0x24BF0, 402}}},
        {"Corridor 7 - CD", {"CORR7CD.EXE"}, 250776, "", "", {{"MAPHEAD.CO7", 0x30D50, 402}}},
        // Known builds without usable data: listed so that they are recognised.
        {"Commander Keen 4 - v1.0", {"KEEN4E.EXE"}, -1, "", "", {}},
        {"Commander Keen 4 - v1.1", {"KEEN4E.EXE"}, -1, "", "", {}},
        {"Commander Keen 4 - v1.2", {"KEEN4E.EXE"}, -1, "", "", {}},
        {"Commander Keen 4 - v1.4 - Apogee", {"KEEN4.EXE", "KEEN4E.EXE"}, 264832, "", "",
         {{"AUDIODCT.CK4", 0x387B6, 1024}, {"AUDIOHED.CK4", 0x240B0, 652},
          {"EGADICT.CK4", 0x38BB6, 1024}, {"EGAHEAD.CK4", 0x24340, 0x37B0},
          {"MAPHEAD.CK4", 0x27AF0, 402}}},
        {"Commander Keen 4 - v1.4 - Goodtimes Software", {"KEEN4E.EXE", "KEEN4.EXE"}, 263472, "",
         "",
         {{"AUDIODCT.CK4", 0x382E6, 1024}, {"AUDIOHED.CK4", 0x23BE0, 652},
          {"EGADICT.CK4", 0x386E6, 1024}, {"EGAHEAD.CK4", 0x23E70, 0x37B0},
          {"MAPHEAD.CK4", 0x27620, 402}}},
        {"Commander Keen 4 - v1.4 - CGA", {"KEEN4.EXE", "KEEN4C.EXE"}, 252928, "", "",
         {{"AUDIODCT.CK4", 0x35EDC, 1024}, {"AUDIOHED.CK4", 0x21320, 652},
          {"EGADICT.CK4", 0x362DC, 1024}, {"EGAHEAD.CK4", 0x215B0, 0x37B0},
          {"MAPHEAD.CK4", 0x24D60, 402}}},
        {"Commander Keen 5 - v1.4", {"KEEN5.EXE"}, 267520, "", "",
         {{"AUDIODCT.CK5", 0x38FC4, 1024}, {"AUDIOHED.CK5", 0x24D80, 828},
          {"EGADICT.CK5", 0x393C4, 1024}, {"EGAHEAD.CK5", 0x250C0, 0x39CC},
          {"MAPHEAD.CK5", 0x28A90, 402}}},
        {"Commander Keen 5 - v1.4 #2", {"KEEN5.EXE", "KEEN5E.EXE"}, 266032, "", "",
         {{"AUDIODCT.CK5", 0x38A84, 1024}, {"AUDIOHED.CK5", 0x24840, 828},
          {"EGADICT.CK5", 0x38E84, 1024}, {"EGAHEAD.CK5", 0x24B80, 0x39CC},
          {"MAPHEAD.CK5", 0x28550, 402}}},
        {"Commander Keen 5 - File 3", {"K5.EXE", "KEEN5.EXE"}, 261780, "", "", {}},
        {"Commander Keen 6 - v1.0", {"KEEN6.EXE"}, 265968, "", Tile16MsWarning,
         {{"AUDIODCT.CK6", 0x384D2, 1024}, {"AUDIOHED.CK6", 0x223E0, 760},
          {"EGADICT.CK6", 0x388D2, 1024}, {"EGAHEAD.CK6", 0x226E0, 0x412B},
          {"MAPHEAD.CK6", 0x26810, 402}}},
        {"Commander Keen 6 - v1.4", {"KEEN6.EXE"}, 271568,
         "Narvo does not currently load version 1.4 properly.", "",
         {{"AUDIODCT.CK6", 0x39A6E, 1024}, {"AUDIOHED.CK6", 0x237D0, 760},
          {"EGADICT.CK6", 0x39E6E, 1024}, {"EGAHEAD.CK6", 0x23AD0, 0x412B},
          {"MAPHEAD.CK6", 0x27C00, 402}}},
        {"Commander Keen 6 - Demo", {"K6Demo.exe"}, -1, "", "", {}},
        {"Commander Keen 6 - Special Demo Version v1.4", {"KEEN6.EXE", "KEEN6E.EXE"}, 238176, "",
         Tile16MsWarning,
         {{"AUDIODCT.CK6", 0x32250, 1024}, {"AUDIOHED.CK6", 0x1EBF0, 0x24C},
          {"EGADICT.CK6", 0x32650, 1024}, {"EGAHEAD.CK6", 0x1EE40, 0x332A},
          {"MAPHEAD.CK6", 0x22170, 402}}},
        {"Dangerous Dave 3", {"DAVE.EXE "}, 218480, "", "",
         {{"AUDIODCT.DAV", 0x2BF9C, 1024}, {"AUDIOHED.DAV", 0x22700, 0x7C},
          {"EGADICT.DAV", 0x2C39C, 1024}, {"EGAHEAD.DAV", 0x22780, 0x1E74},
          {"MAPHEAD.DAV", 0x24600, 402}}},
    };
    // clang-format on
    return settings;
}

// Returns the bytes unchanged when they carry no LZEXE mark. An LzexeError from the first round
// goes to the caller, because a marked file that cannot be unpacked is a real failure; one from
// the second round is caught here.
std::vector<std::uint8_t> UnpackExecutableBytes(const std::vector<std::uint8_t>& exe) {
    if (DetectLzexe(exe) == LzexeVersion::None)
        return exe;
    std::vector<std::uint8_t> unpacked = UnpackLzexe(exe);
    // A program packed twice is still packed inside, without its mark. Two
    // rounds at most, as the game's unpacking ran, and a round that changes
    // nothing ends it.
    const LzexeVersion inner = DetectLzexeStub(unpacked);
    if (inner == LzexeVersion::None)
        return unpacked;
    std::vector<std::uint8_t> twice;
    try {
        twice = UnpackLzexe(unpacked, inner);
    } catch (const LzexeError& error) {
        // Without a mark the stub is only recognised by its shape: a program
        // that merely looks like one stays as the first round left it.
        WriteDebugLog(std::string("ExpandEXE: not packed twice after all: ") + error.what());
        return unpacked;
    }
    // Whether the second round changed anything is judged by size alone.
    return twice.size() == unpacked.size() ? unpacked : twice;
}

// Writes the unpacked program to the temporary folder under its own file name. The returned size
// is what UnpackageEXE compares with endSize, so it must be the unpacked length and not that of
// the file on disk.
std::int64_t ExpandEXE(const std::string& path, std::string& copyPath) {
    std::vector<std::uint8_t> exe;
    const std::string readError = ReadWholeFile(path, exe);
    if (!readError.empty())
        QuitWithMessage("ExpandEXE: " + readError + " (" + path + ")");

    std::vector<std::uint8_t> unpacked;
    try {
        unpacked = UnpackExecutableBytes(exe);
    } catch (const LzexeError& error) {
        QuitWithMessage("ExpandEXE: " + FileNameFromPath(path, true) + ": " + error.what());
    }
    // An equal size alone would not prove that the file was unpacked, so the mark is checked as
    // well before the log says so.
    if (unpacked.size() == exe.size() && DetectLzexe(exe) == LzexeVersion::None)
        WriteDebugLog("ExpandEXE: " + FileNameFromPath(path, true) + " is not packed");

    // Set before the write, so that the caller's RemoveCopy already knows the path if writing
    // fails.
    copyPath = TempFolder() + "/" + FileNameFromPath(path, true);
    const std::string writeError = WriteWholeFile(copyPath, unpacked.data(), unpacked.size());
    if (!writeError.empty())
        QuitWithMessage("ExpandEXE: " + writeError + " (" + copyPath + ")");
    return static_cast<std::int64_t>(unpacked.size());
}

void ExtractData(const std::string& out, std::int64_t offset, std::int64_t length,
                 const std::vector<std::uint8_t>& exe) {
    std::error_code error;
    // A file that already exists is kept and never overwritten, so the first executable to supply
    // a name wins. Entries with no length are skipped.
    if (length <= 0 || fs::exists(out, error))
        return;
    const auto size = static_cast<std::int64_t>(exe.size());
    // The offset is tested first, so size - offset cannot be negative, and no sum of offset and
    // length can overflow. With 1000 bytes and offset 900, a length of 100 passes and 101 ends the
    // program.
    if (offset < 0 || offset > size || length > size - offset)
        QuitWithMessage("ExtractData: Input past end of file (" + FileNameFromPath(out, true) +
                        ")");
    const std::string writeError =
        WriteWholeFile(out, exe.data() + offset, static_cast<std::size_t>(length));
    if (!writeError.empty())
        QuitWithMessage("ExtractData: " + writeError + " (" + out + ")");
    WriteDebugLog("ExtractData: " + FileNameFromPath(out, true));
}

void UnpackageEXE(const std::string& path, const std::vector<UnpackSetting>& settings) {
    const std::string name = FileNameFromPath(path, true);
    // Unpacking waits for the first name match and happens once, however many entries share the
    // name; an executable with an unknown name is never unpacked.
    bool expanded = false;
    std::int64_t size = -1;
    std::string copyPath;
    // The copy only serves this executable's extraction.
    struct RemoveCopy {
        // A reference, because copyPath is still empty when the guard is created and is filled
        // later by ExpandEXE. If it stays empty, there is nothing to remove.
        const std::string& path;
        ~RemoveCopy() {
            // Errors go into a variable that is then ignored, since an exception leaving a
            // destructor would end the program.
            std::error_code ignored;
            if (!path.empty())
                fs::remove(path, ignored);
        }
    } removeCopy{copyPath};
    for (const UnpackSetting& setting : settings) {
        for (const std::string& candidate : setting.names) {
            if (!SameName(candidate, name))
                continue;
            if (!expanded) {
                size = ExpandEXE(path, copyPath);
                expanded = true;
            }
            // The name fits but the build does not, so the search goes on with further names and
            // entries. An endSize of -1 equals no real size, so such an entry never gets past this
            // point.
            if (setting.endSize != size)
                continue;
            // An error text ends the program before anything is extracted, while a warning is only
            // shown and extraction goes on.
            if (!setting.error.empty())
                QuitWithMessage("Shellpry Error: " + setting.section + " - " + setting.error);
            if (!setting.warning.empty())
                Services().messages->ShowMessage(
                    "Warning", "Shellpry Warning: " + setting.section + " - " + setting.warning,
                    MessageIcon::Information);
            WriteDebugLog("UnpackageEXE: " + name + " is " + setting.section);
            // ExpandEXE hands back only the size, so the bytes are read again from the copy.
            // Reading once here serves all the files of the entry.
            std::vector<std::uint8_t> exe;
            const std::string readError = ReadWholeFile(copyPath, exe);
            if (!readError.empty())
                QuitWithMessage("UnpackageEXE: " + readError + " (" + copyPath + ")");
            for (const UnpackFile& file : setting.files)
                ExtractData(TempFolder() + "/" + file.name, file.offset, file.length, exe);
            // The first entry that fits both name and size is the only one used. An executable
            // that fits none ends the loop without a message, and its copy is removed all the
            // same.
            return;
        }
    }
}

void UnpackGameExecutables(const std::string& folder) {
    UnpackGameExecutables(folder, UnpackSettings());
}

void UnpackGameExecutables(const std::string& folder, const std::vector<UnpackSetting>& settings) {
    // Checked before any work, because output paths are built as folder + "/" + name; with an
    // empty folder they would point to the root directory.
    if (TempFolder().empty())
        QuitWithMessage("Shellpry: no temporary folder");
    std::vector<std::string> executables;
    std::error_code error;
    // Only the folder itself is listed, not its subfolders. The error code form lets a missing or
    // unreadable folder be reported with its name instead of throwing.
    fs::directory_iterator it(folder, error);
    if (error)
        QuitWithMessage("Shellpry: " + error.message() + " (" + folder + ")");
    for (const fs::directory_entry& entry : it) {
        std::error_code ignored;
        // The extension is compared in upper case, so cat3d.exe is found on file systems that keep
        // case. Directories that merely end in .exe are left out.
        if (entry.is_regular_file(ignored) && Upper(entry.path().extension().string()) == ".EXE")
            executables.push_back(entry.path().string());
    }
    // Listing order differs between file systems: name order keeps runs alike.
    std::sort(executables.begin(), executables.end());
    // The order matters for the result too: when two executables supply a file of the same name,
    // ExtractData keeps the one from the earlier path.
    for (const std::string& path : executables)
        UnpackageEXE(path, settings);
}

} // namespace velmora
