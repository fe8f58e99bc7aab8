// Writes the seed corpora of the harnesses: small writer-built files of every
// form each reader knows, plus the real maps when the shared data is here.
// Usage: fuzz_seeds OUT (writes OUT/<harness>/seed-*).
#include "data/modGameMaps.h"
#include "frontend/modSavedGames.h"
#include "tests/frontend/SavedGameFixture.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/LzexeWriter.h"
#include "tools/writers/DataSetWriter.h"
#include "tools/writers/HuffmanWriter.h"

#include <filesystem>
#include <fstream>
#include <iostream>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Builds valid inputs in memory and stores each as a numbered file in the folder of the harness
// that reads it. The main function derives most of them from a reduced sample set, once plain and
// once EGA, then adds page files, sounds, packed programs, real files where present, and saved
// games. Bytes travel as strings, zeros included. Flag bits, field order and part order must match
// what each harness takes apart, or the seed reaches the wrong reader.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes the first free number, so a second run into the same folder adds files and overwrites
// none.
void Seed(const fs::path& out, const std::string& harness, const std::string& bytes) {
    const fs::path folder = out / harness;
    fs::create_directories(folder);
    int n = 0;
    while (fs::exists(folder / ("seed-" + std::to_string(n))))
        ++n;
    std::ofstream(folder / ("seed-" + std::to_string(n)), std::ios::binary) << bytes;
}

// The sample set made small enough for quick mutation.
DataSetContent SmallSet(bool ega) {
    DataSetContent set = SampleDataSet(ega);
    // The first map is dropped, so index 0 below means the sample's second map.
    set.Maps.Maps.erase(set.Maps.Maps.begin());
    set.Graphics.Pictures[0] = {32, 20, std::vector<std::uint8_t>(32 * 20, 3)};
    // Every seventh pixel differs, which breaks up the single-colour runs: 92 of the 640 pixels
    // become 9.
    for (std::size_t i = 0; i < set.Graphics.Pictures[0].Pixels.size(); i += 7)
        set.Graphics.Pictures[0].Pixels[i] = 9;
    set.Pages.Walls.resize(2);
    set.Pages.Sprites.resize(2);
    // A short sound, a long one and an empty one.
    set.Pages.Sounds = {std::vector<std::uint8_t>(300, 128), std::vector<std::uint8_t>(5000, 100), {}};
    return set;
}

// Saved games of both fixture levels, whole and cut before the push wall.
void SavedGameSeeds(const fs::path& out) {
    // The world is declared after the game and services it is built with, so it is destroyed
    // before them.
    for (const int map : {0, 1}) {
        GameDefinition game = test::SavedGameFixtureGame();
        test::SavedGameFixtureServices services;
        World world;
        test::BuildSavedGameFixtureWorld(world, game, services);
        if (map == 1) {
            // Map index 1 is the 32 x 32 level. The player is put in the middle of cell 5, 5
            // before SetupGameLevel builds it.
            world.player.CurrentMap = 1;
            world.player.camera.PosX = world.player.camera.PosY = 5.5f;
            SetupGameLevel(world);
        }
        const std::string bytes =
            Text(EncodeSavedGame(world, "Seed", {{100, 50, 25, 90000, true}}, 2, {900, 1}));
        Seed(out, "savedgame", bytes);
        // The cut relies on the push wall being the last 28 bytes of the file; a change to that
        // record's size must change this number.
        Seed(out, "savedgame", bytes.substr(0, bytes.size() - 28));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUT\n";
        return 2;
    }
    const fs::path out = argv[1];
    try {
        for (const bool ega : {false, true}) {
            const DataSetContent set = SmallSet(ega);
            const std::uint8_t egaFlag = ega ? 1 : 0;

            for (const auto form : {MapHeaderForm::Plain, MapHeaderForm::Ted6v10, MapHeaderForm::Ted6v11})
                for (const bool temp : {false, true}) {
                    // A fresh copy each time, so the form and codec set here do not leak into the
                    // next seed or into the plane used below.
                    MapSetContent maps = set.Maps;
                    maps.Form = form;
                    maps.RlewOnly = temp;
                    const MapFiles files = WriteMapFiles(maps);
                    // Bit 0 must agree with RlewOnly, as the harness picks the map file kind from
                    // it. Here EGA is bit 1, not bit 0: a temp file of the EGA set gets 3.
                    Seed(out, "gamemaps",
                         fuzz::JoinInput(static_cast<std::uint8_t>((temp ? 1 : 0) | (ega ? 2 : 0)),
                                         {Text(files.Header), Text(files.Data)}));
                }
            const auto& plane = set.Maps.Maps[0].Planes[0];
            const std::vector<std::uint8_t> rlew = RlewCompress(plane, 0xABCD);
            const std::vector<std::uint8_t> carmack = CarmackCompress(rlew);
            // Both words are low byte first: the harness reads CD, AB back as 0xABCD. The length
            // is that of the RLEW data, which is what the Carmack stage has to produce.
            const std::string lengthAndTag{static_cast<char>(rlew.size() & 0xFF),
                                           static_cast<char>(rlew.size() >> 8), '\xCD', '\xAB'};
            Seed(out, "mapcodecs", std::string(1, '\1') + lengthAndTag + Text(carmack));
            // The length is not used for RLEW alone, but it must still be there because the
            // harness starts the data at byte 5. The counted constructor keeps the zero flag byte,
            // which a plain literal would lose.
            Seed(out, "mapcodecs", std::string(1, '\0') + lengthAndTag + Text(rlew));

            AudioContent audio = set.Audio;
            // Only the EGA pass is compressed, since the harness hands over the dictionary part
            // only when bit 0 is set.
            audio.Huffman = ega;
            const AudioFiles audioFiles = WriteAudioFiles(audio);
            Seed(out, "audiochunks",
                 fuzz::JoinInput(egaFlag, {Text(audioFiles.Header), Text(audioFiles.Data),
                                           Text(audioFiles.Dictionary)}));

            const GraphicsFiles graphics = WriteGraphicsFiles(set.Graphics);
            Seed(out, "graphics", fuzz::JoinInput(egaFlag, {Text(graphics.Header), Text(graphics.Dictionary),
                                                            Text(graphics.Data)}));

            const std::vector<std::uint8_t>& sample = set.Graphics.Extra[1].Bytes;
            // The dictionary is built from the sample itself, so each byte in it has a code.
            const HuffmanNodes nodes = BuildHuffmanDictionary({sample});
            // Bit 0 means grow in this harness, so the EGA pass doubles as the growing case. The
            // expected length follows, low byte first.
            Seed(out, "huffman", std::string{static_cast<char>(egaFlag), static_cast<char>(sample.size() & 0xFF),
                                             static_cast<char>(sample.size() >> 8)} +
                                     Text(HuffmanDictionaryBytes(nodes)) + Text(HuffCompress(sample, nodes)));
        }
        DataSetContent set = SmallSet(false);
        // With flag 0 the harness removes the extra sound file, so the second part stays empty.
        Seed(out, "pagefile", fuzz::JoinInput(0, {Text(WritePageFile(set.Pages)), ""}));
        set.Pages.WallSize = 128;
        set.Pages.Walls = {std::vector<std::uint8_t>(128 * 128, 7)};
        set.Pages.Sprites = {std::vector<std::uint8_t>(128 * 128, 255)};
        // One pixel differs from the 255 around it, at row 60 and column 60, so the index is the
        // same by rows or by columns.
        set.Pages.Sprites[0][128 * 60 + 60] = 1;
        for (const bool longEntries : {false, true}) {
            const ExtraSoundContent extra{{std::vector<std::uint8_t>(5000, 1), std::vector<std::uint8_t>(10, 2)},
                                          longEntries};
            Seed(out, "pagefile",
                 fuzz::JoinInput(1, {Text(WritePageFile(set.Pages)), Text(WriteExtraSoundFile(extra))}));
        }

        // Songs and sound effects for the conversion library: a short tune
        // (its last command past the length word, as in the games), a song
        // of no delays, and sounds of a few notes with a rest between.
        const std::string tune{"\x1E\x00"
                               "\x20\x01\x00\x00\x23\x01\x00\x00\x40\x10\x00\x00\x60\xF4\x00\x00"
                               "\x63\xF2\x00\x00\xA0\x44\x00\x00\xB0\x32\x1E\x00\xB0\x12\x0A\x00",
                               34};
        // The length word 8 covers two four-byte commands, and two zero bytes follow. The count 12
        // is needed because the literal contains zeros and would otherwise end after its first
        // byte.
        const std::string noDelays{"\x08\x00\xA0\x44\x00\x00\xB0\x32\x00\x00\x00\x00", 12};
        std::string sound(23, '\0');
        // The length, five, matches the note bytes appended after the 23-byte header; the zero
        // among them is the rest.
        sound[0] = 5;
        const char instrument[10] = {0x01, 0x01, 0x10, 0x00, '\xF4', '\xF2', 0x44, 0x46, 0, 0};
        sound.replace(6, 10, instrument, 10);
        sound[22] = 4;
        sound += std::string("\x80\x80\x00\x81\x81", 5);
        Seed(out, "tonemill", fuzz::JoinInput(0, {tune, sound}));
        // Twenty bytes end inside the header, before the byte at 22 and all the notes.
        Seed(out, "tonemill", fuzz::JoinInput(1, {tune, sound.substr(0, 20)}));
        Seed(out, "tonemill", fuzz::JoinInput(1, {noDelays, sound}));

        // Packed executables of both versions, with relocations in two 64 KiB
        // frames and an overlay behind the program.
        for (const LzexeVersion version : {LzexeVersion::V090, LzexeVersion::V091}) {
            DosExecutable program;
            // Every fifth byte counts up and wraps at 256, while the others stay equal for 40
            // positions, so the packer meets both repeats and changes.
            for (int i = 0; i < 700; ++i)
                program.image.push_back(static_cast<std::uint8_t>(i % 5 == 0 ? i : i / 40));
            // Offset, then segment: the entries lie at 3, 9 + 256 = 265 and 2 + 65536, the last in
            // the second frame.
            program.relocations = {{3, 0}, {9, 0x10}, {2, 0x1000}};
            program.initialSP = 0x100;
            std::vector<std::uint8_t> exe = PackLzexe(program, version);
            Seed(out, "unpack", Text(exe));
            // Appended only after the bare program has been stored, so each version gives one seed
            // without an overlay and one with 40 bytes of it.
            exe.insert(exe.end(), 40, 'o');
            Seed(out, "unpack", Text(exe));
        }

#ifdef VELMORA_GAMEDATA_DEFAULT
        if (const fs::path help = fs::path(VELMORA_GAMEDATA_DEFAULT) / "wolf3d-shareware-1.4" /
                                  "W3DHELP.EXE";
            fs::exists(help))
            Seed(out, "unpack", ReadAll(help));
        for (const char* real : {"wolf3d-shareware-1.4", "sod-demo"}) {
            const fs::path folder = fs::path(VELMORA_GAMEDATA_DEFAULT) / real;
            // A data set that is not installed is skipped.
            if (!fs::is_directory(folder))
                continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                const std::string ext = entry.path().extension().string();
                // A search limited to position 0 is a prefix test. The extension pairs the files,
                // so MAPHEAD.WL1 goes with GAMEMAPS.WL1.
                if (name.rfind("MAPHEAD", 0) == 0)
                    Seed(out, "gamemaps", fuzz::JoinInput(0, {ReadAll(entry.path()),
                                                              ReadAll(folder / ("GAMEMAPS" + ext))}));
                // The real audio file is left out: at 130 KB it slows the
                // harness to a crawl, and the written sets cover its forms.
            }
        }
#endif
        SavedGameSeeds(out);
    } catch (const std::exception& error) {
        // Seeds written before the failure stay on disk.
        std::cerr << "fuzz_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
