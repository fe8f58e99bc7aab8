/*
 * Turns a command line into one tool action and maps its outcome to an exit status. RunDataTool
 * matches the command word together with its argument count, so a known command with the wrong
 * count ends at the usage text. Commands that read game data keep a DataSetSession alive while
 * they work; unpack and make-demo need none. Helpers report failure by throwing, and the handlers
 * at the end of RunDataTool turn that into a single line on err.
 */
#include "tools/DataTool.h"

#include "core/modGlobal.h"
#include "data/Lzexe.h"
#include "tools/DataExport.h"
#include "tools/DataInfo.h"
#include "tools/DataSetSession.h"
#include "tools/OutputFiles.h"
#include "tools/Skeleton.h"
#include "tools/demo/MakeDemo.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora {

namespace {

constexpr const char* Usage =
    "usage: velmora-data info DIR [--json] | export DIR OUT | skeleton DIR OUT.zpk | "
    "unpack EXE OUT | make-demo OUT [--type normal|blakestone|catacomb3d|catacombtrilogy] "
    "[--script FILE.zpk]";

// Fatal messages may run over lines; the tool reports one.
std::string OneLine(const std::string& text) {
    // A CR is dropped only when an LF follows, and that LF then gives the blank: "a\r\nb" becomes
    // "a b". A lone CR or LF also becomes one blank.
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF becomes one blank
        line.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
    }
    return line;
}

std::vector<std::uint8_t> ReadInput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Reaching the end of the file sets other flags, so bad() singles out a read error that would
    // otherwise pass as a short file.
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

// make-demo OUT [--type T] [--script FILE]; false on a malformed line.
bool MakeDemoCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() < 2)
        return false;
    demo::DemoType type = demo::DemoType::Normal;
    std::string script;
    // Options come in pairs after the command and OUT, so i stands on a name and i + 1 on its
    // value. When an option is repeated, the last value wins.
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--type") {
            const auto named = demo::DemoTypeFromName(args[i + 1]);
            if (!named)
                throw std::runtime_error("unknown demo type " + args[i + 1]);
            type = *named;
        } else if (args[i] == "--script") {
            script = args[i + 1];
        } else {
            return false;
        }
    }
    // Well-formed lines have an even count: command and OUT, plus two per option. An odd count
    // means an option without a value, which the loop bound left unread. Nothing has been written
    // yet at this point.
    if (args.size() % 2 != 0)
        return false;
    const demo::DemoSet set = demo::BuildDemo(type);
    // The start-up window pairs a game with the script named after its data
    // files' extension, whatever the folder is called.
    if (script.empty())
        script = (std::filesystem::path(args[1]) / (set.Data.Extension + ".zpk")).string();
    const std::vector<std::string> files = demo::WriteDemo(set, args[1], script);
    // The script is named separately, so it is taken off the count of data files.
    out << "wrote the " << demo::DemoTypeName(type) << " demo: " << files.size() - 1
        << " data files in " << args[1] << ", script " << script << '\n';
    return true;
}

} // namespace

void UnpackCommand(const std::string& exePath, const std::string& outPath) {
    const std::vector<std::uint8_t> exe = ReadInput(exePath);
    // Checked before unpacking so that an ordinary file gets a plain message instead of a decoder
    // error.
    if (DetectLzexe(exe) == LzexeVersion::None)
        throw std::runtime_error(exePath + " is not packed with LZEXE 0.90 or 0.91");
    std::vector<std::uint8_t> unpacked;
    try {
        unpacked = UnpackLzexe(exe);
    } catch (const LzexeError& error) {
        // Rethrown with the path in front, as the decoder sees only bytes and cannot name the
        // file. The output is written after this block, so a failed unpack leaves any existing
        // output file alone.
        throw std::runtime_error(exePath + ": " + error.what());
    }
    WriteBytesFile(outPath, unpacked);
}

int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Status 2 is kept for a wrong command line; failures inside a command leave the try block and
    // reach the return 1 at the end.
    const auto usage = [&] {
        err << Usage << '\n';
        return 2;
    };
    if (args.empty())
        return usage();
    try {
        const std::string& command = args[0];
        if (command == "info" && (args.size() == 2 || (args.size() == 3 && args[2] == "--json"))) {
            // The session must outlive the report calls below, which read the data set it has
            // opened.
            const DataSetSession session(args[1]);
            if (args.size() == 3)
                // Non-ASCII as \u escapes: the report stays plain ASCII.
                out << DataSetInfoJson().dump(-1, ' ', true) << '\n';
            else
                out << DataSetInfoText();
            return 0;
        }
        if (command == "export" && args.size() == 3) {
            const DataSetSession session(args[1]);
            const int files = ExportDataSet(args[2], out);
            out << "wrote " << files << " files to " << args[2] << '\n';
            return 0;
        }
        if (command == "skeleton" && args.size() == 3) {
            // A script is where a modder's work goes; a second run must not wipe it.
            std::error_code error;
            if (std::filesystem::exists(args[2], error))
                throw std::runtime_error(
                    args[2] + " exists already; the skeleton is only written to a new file");
            std::string script;
            {
                // The inner scope closes the session, and so removes its temporary folder, before
                // the output is written. The script is an own string and stays valid after that.
                const DataSetSession session(args[1]);
                script = SkeletonScript();
            }
            WriteBytesFile(args[2], std::span(reinterpret_cast<const std::uint8_t*>(script.data()),
                                              script.size()));
            out << "wrote " << args[2] << "; check it with velmora --check-script " << args[2]
                << " --game " << args[1] << '\n';
            return 0;
        }
        if (command == "unpack" && args.size() == 3) {
            UnpackCommand(args[1], args[2]);
            out << "unpacked " << args[1] << " to " << args[2] << '\n';
            return 0;
        }
        if (command == "make-demo") {
            if (MakeDemoCommand(args, out))
                return 0;
            return usage();
        }
        return usage();
    } catch (const QuitRequest& quit) {
        // Both handlers fall through to the failure status below.
        err << "velmora-data: " << OneLine(quit.what()) << '\n';
    } catch (const std::exception& error) {
        err << "velmora-data: " << OneLine(error.what()) << '\n';
    }
    return 1;
}

} // namespace velmora
