/*
 * Holds the one current palette and the choices it is built from, and answers colour lookups
 * against it. The data set kind and the optional script palette are only stored by their setters;
 * InitGamePalette must run afterwards to make them take effect. LoadPaletteChunk replaces the
 * current palette with one from a chunk and records its number, until InitGamePalette brings the
 * game palette back and sets the number to -1. The palette is 8-bit per channel, while the VGA
 * table and the chunks are 6-bit, so both are multiplied by 4 on the way in.
 */
#include "render/modPalette.h"

#include "core/modGlobal.h"
#include "data/modDataPath.h"
#include "data/modVGAGraph.h"

#include <cctype>

namespace velmora {

namespace {

// The 16 EGA colours, 8-bit, that open every built-in palette.
constexpr std::uint8_t EgaColours[16][3] = {
    {0, 0, 0},     {0, 0, 168},     {0, 168, 0},    {0, 168, 168},   {168, 0, 0},   {168, 0, 168},
    {168, 84, 0},  {168, 168, 168}, {84, 84, 84},   {84, 84, 252},   {84, 252, 84}, {84, 252, 252},
    {252, 84, 84}, {252, 84, 252},  {252, 252, 84}, {252, 252, 252},
};

// Entries 16-255 of the standard VGA palette of these games, 6-bit red, green,
// blue: read once from the load image of the shareware WOLF3D.EXE v1.4 (the
// 768 bytes at 0x3CA8A of the unpacked executable, whose first 16 entries are
// the EGA colours above).
// clang-format off
constexpr std::uint8_t VgaColours[240 * 3] = {
    59, 59, 59, 55, 55, 55, 52, 52, 52, 48, 48, 48,  // 16
    45, 45, 45, 42, 42, 42, 38, 38, 38, 35, 35, 35,  // 20
    31, 31, 31, 28, 28, 28, 25, 25, 25, 21, 21, 21,  // 24
    18, 18, 18, 14, 14, 14, 11, 11, 11,  8,  8,  8,  // 28
    63,  0,  0, 59,  0,  0, 56,  0,  0, 53,  0,  0,  // 32
    50,  0,  0, 47,  0,  0, 44,  0,  0, 41,  0,  0,  // 36
    38,  0,  0, 34,  0,  0, 31,  0,  0, 28,  0,  0,  // 40
    25,  0,  0, 22,  0,  0, 19,  0,  0, 16,  0,  0,  // 44
    63, 54, 54, 63, 46, 46, 63, 39, 39, 63, 31, 31,  // 48
    63, 23, 23, 63, 16, 16, 63,  8,  8, 63,  0,  0,  // 52
    63, 42, 23, 63, 38, 16, 63, 34,  8, 63, 30,  0,  // 56
    57, 27,  0, 51, 24,  0, 45, 21,  0, 39, 19,  0,  // 60
    63, 63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31,  // 64
    63, 62, 23, 63, 61, 16, 63, 61,  8, 63, 61,  0,  // 68
    57, 54,  0, 51, 49,  0, 45, 43,  0, 39, 39,  0,  // 72
    33, 33,  0, 28, 27,  0, 22, 21,  0, 16, 16,  0,  // 76
    52, 63, 23, 49, 63, 16, 45, 63,  8, 40, 63,  0,  // 80
    36, 57,  0, 32, 51,  0, 29, 45,  0, 24, 39,  0,  // 84
    54, 63, 54, 47, 63, 46, 39, 63, 39, 32, 63, 31,  // 88
    24, 63, 23, 16, 63, 16,  8, 63,  8,  0, 63,  0,  // 92
     0, 63,  0,  0, 59,  0,  0, 56,  0,  0, 53,  0,  // 96
     1, 50,  0,  1, 47,  0,  1, 44,  0,  1, 41,  0,  // 100
     1, 38,  0,  1, 34,  0,  1, 31,  0,  1, 28,  0,  // 104
     1, 25,  0,  1, 22,  0,  1, 19,  0,  1, 16,  0,  // 108
    54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 62,  // 112
    23, 63, 63, 16, 63, 63,  8, 63, 63,  0, 63, 63,  // 116
     0, 57, 57,  0, 51, 51,  0, 45, 45,  0, 39, 39,  // 120
     0, 33, 33,  0, 28, 28,  0, 22, 22,  0, 16, 16,  // 124
    23, 47, 63, 16, 44, 63,  8, 42, 63,  0, 39, 63,  // 128
     0, 35, 57,  0, 31, 51,  0, 27, 45,  0, 23, 39,  // 132
    54, 54, 63, 46, 47, 63, 39, 39, 63, 31, 32, 63,  // 136
    23, 24, 63, 16, 16, 63,  8,  9, 63,  0,  1, 63,  // 140
     0,  0, 63,  0,  0, 59,  0,  0, 56,  0,  0, 53,  // 144
     0,  0, 50,  0,  0, 47,  0,  0, 44,  0,  0, 41,  // 148
     0,  0, 38,  0,  0, 34,  0,  0, 31,  0,  0, 28,  // 152
     0,  0, 25,  0,  0, 22,  0,  0, 19,  0,  0, 16,  // 156
    10, 10, 10, 63, 56, 13, 63, 53,  9, 63, 51,  6,  // 160
    63, 48,  2, 63, 45,  0, 45,  8, 63, 42,  0, 63,  // 164
    38,  0, 57, 32,  0, 51, 29,  0, 45, 24,  0, 39,  // 168
    20,  0, 33, 17,  0, 28, 13,  0, 22, 10,  0, 16,  // 172
    63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63,  // 176
    63, 23, 63, 63, 16, 63, 63,  8, 63, 63,  0, 63,  // 180
    56,  0, 57, 50,  0, 51, 45,  0, 45, 39,  0, 39,  // 184
    33,  0, 33, 27,  0, 28, 22,  0, 22, 16,  0, 16,  // 188
    63, 58, 55, 63, 56, 52, 63, 54, 49, 63, 53, 47,  // 192
    63, 51, 44, 63, 49, 41, 63, 47, 39, 63, 46, 36,  // 196
    63, 44, 32, 63, 41, 28, 63, 39, 24, 60, 37, 23,  // 200
    58, 35, 22, 55, 34, 21, 52, 32, 20, 50, 31, 19,  // 204
    47, 30, 18, 45, 28, 17, 42, 26, 16, 40, 25, 15,  // 208
    39, 24, 14, 36, 23, 13, 34, 22, 12, 32, 20, 11,  // 212
    29, 19, 10, 27, 18,  9, 23, 16,  8, 21, 15,  7,  // 216
    18, 14,  6, 16, 12,  6, 14, 11,  5, 10,  8,  3,  // 220
    24,  0, 25,  0, 25, 25,  0, 24, 24,  0,  0,  7,  // 224
     0,  0, 11, 12,  9,  4, 18,  0, 18, 20,  0, 20,  // 228
     0,  0, 13,  7,  7,  7, 19, 19, 19, 23, 23, 23,  // 232
    16, 16, 16, 12, 12, 12, 13, 13, 13, 54, 61, 61,  // 236
    46, 58, 58, 39, 55, 55, 29, 50, 50, 18, 48, 48,  // 240
     8, 45, 45,  8, 44, 44,  0, 41, 41,  0, 38, 38,  // 244
     0, 35, 35,  0, 33, 33,  0, 31, 31,  0, 30, 30,  // 248
     0, 29, 29,  0, 28, 28,  0, 27, 27, 38,  0, 34,  // 252
};
// clang-format on

// Spear of Destiny's own colours for two entries of its default palette.
constexpr int SpearEntry = 166;
// These are already 8-bit, unlike the table above, so InitGamePalette stores them without the
// factor of 4. They replace entries 166 and 167.
constexpr std::uint8_t SpearColours[2][3] = {{0, 56, 0}, {0, 40, 0}};

// On EGA sets this is the entry (168, 0, 168), which makes the sprite colour key 0xFFA800A8. On
// VGA sets entry 255 is (38, 0, 34) in 6 bits, which makes it 0xFF980088.
constexpr int EgaTransparentIndex = 5;
constexpr int VgaTransparentIndex = 255;

// The fields do not all change together: a palette chunk replaces only palette and currentChunk,
// while the colour key and transparent index keep the values of the last built-in palette.
struct PaletteModule {
    PaletteTable palette{};
    int currentChunk = -1;
    std::uint32_t spriteColourKey = 0;
    int transparentIndex = VgaTransparentIndex;
    bool egaDataSet = false;
    std::string extension;
    std::optional<PaletteTable> gamePalette;
};

// A static inside the function is built at the first call, so code that runs during the start-up
// of another file can already use it.
PaletteModule& State() {
    static PaletteModule state;
    return state;
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Each component keeps only its low 8 bits, so callers must pass 0 to 255: 256 would become 0.
PaletteEntry MakePaletteEntry(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue), 0};
}

// Built once, at the first call, and shared by reference afterwards. The EGA colours are divided
// by 4 to match the 6-bit rest, 168 becoming 42; as they are all multiples of 4, nothing is lost.
const std::array<std::uint8_t, 768>& StandardVgaPalette() {
    static const std::array<std::uint8_t, 768> table = [] {
        std::array<std::uint8_t, 768> values{};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                values[static_cast<std::size_t>(3 * i + c)] =
                    static_cast<std::uint8_t>(EgaColours[i][c] / 4);
        // The first 16 entries take 48 bytes, so the 720 bytes of the other 240 entries fill the
        // table exactly to 768.
        for (std::size_t i = 0; i < sizeof VgaColours; ++i)
            values[48 + i] = VgaColours[i];
        return values;
    }();
    return table;
}

// Only records the choice; the current palette stays as it is until InitGamePalette runs. The
// extension is stored in upper case because it is compared with upper-case names there.
void SetPaletteDataSet(bool egaDataSet, const std::string& dataFileExtension) {
    State().egaDataSet = egaDataSet;
    State().extension = Upper(dataFileExtension);
}

// An empty optional takes the script's palette away, and the next InitGamePalette builds the
// default one again.
void SetScriptGamePalette(const std::optional<PaletteTable>& gamePalette) {
    State().gamePalette = gamePalette;
}

void InitGamePalette() {
    PaletteModule& state = State();
    state.currentChunk = -1;
    if (state.gamePalette) {
        // The script's palette leaves the colour key as it was.
        state.palette = *state.gamePalette;
        return;
    }
    // Clearing first matters on EGA sets, which fill only 16 entries: the other 240 are then black
    // instead of left over from an earlier palette.
    state.palette.fill(PaletteEntry{});
    for (int i = 0; i < 16; ++i)
        state.palette[static_cast<std::size_t>(i)] =
            MakePaletteEntry(EgaColours[i][0], EgaColours[i][1], EgaColours[i][2]);
    if (state.egaDataSet) {
        state.transparentIndex = EgaTransparentIndex;
    } else {
        const auto& vga = StandardVgaPalette();
        // Scaling by 4 turns 63 into 252, so the brightest built-in channel is 252 and not 255.
        for (int i = 16; i < 256; ++i)
            state.palette[static_cast<std::size_t>(i)] =
                MakePaletteEntry(4 * vga[static_cast<std::size_t>(3 * i)],
                                 4 * vga[static_cast<std::size_t>(3 * i + 1)],
                                 4 * vga[static_cast<std::size_t>(3 * i + 2)]);
        if (state.extension == "SOD" || state.extension == "SDM")
            for (int i = 0; i < 2; ++i)
                state.palette[static_cast<std::size_t>(SpearEntry + i)] =
                    MakePaletteEntry(SpearColours[i][0], SpearColours[i][1], SpearColours[i][2]);
        state.transparentIndex = VgaTransparentIndex;
    }
    // Has to come after the entries are filled, since PaletteColour reads the current palette. The
    // OR sets the alpha byte, which PaletteColour leaves at 0.
    state.spriteColourKey = PaletteColour(state.transparentIndex) | 0xFF000000u;
}

// The order counts: the data set must be recorded before the palette is built from it.
void InitGamePaletteForDataSet() {
    SetPaletteDataSet(DataPath().EgaDataSet, DataPath().DataFileExtension);
    InitGamePalette();
}

bool LoadPaletteChunk(int chunk) {
    std::vector<std::uint8_t> bytes;
    // If the chunk can't be read, the current palette and its chunk number are left unchanged.
    if (!LoadCachedChunk(chunk, bytes))
        return false;
    return LoadPaletteChunk(chunk, bytes);
}

bool LoadPaletteChunk(int chunk, std::span<const std::uint8_t> chunkBytes) {
    // Bytes after the first 768 are ignored. The new table is filled on the side and becomes
    // current only after every entry has been checked.
    if (chunkBytes.size() < 768)
        QuitWithMessage("LoadPaletteChunk: palette chunk " + std::to_string(chunk) +
                        " is shorter than 768 bytes");
    PaletteTable palette{};
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t red = chunkBytes[3 * i];
        const std::uint8_t green = chunkBytes[3 * i + 1];
        const std::uint8_t blue = chunkBytes[3 * i + 2];
        // The limit keeps the scaling within a byte: 63 gives 252, but 64 would give 256 and wrap
        // to 0.
        if (red > 63 || green > 63 || blue > 63)
            QuitWithMessage("LoadPaletteChunk: palette chunk " + std::to_string(chunk) +
                            " holds a colour value above 63");
        palette[i] = MakePaletteEntry(4 * red, 4 * green, 4 * blue);
    }
    // The colour key and transparent index are not recomputed here, so sprites go on using those
    // of the game palette.
    State().palette = palette;
    State().currentChunk = chunk;
    return true;
}

// Reads whatever palette is current at the time of the call, so a colour fetched earlier does not
// follow a later palette change. The top byte of the result is 0.
std::uint32_t PaletteColour(int index) {
    if (index < 0 || index > 255)
        QuitWithMessage("PaletteColour: index " + std::to_string(index) + " is not 0-255");
    const PaletteEntry& entry = State().palette[static_cast<std::size_t>(index)];
    return (static_cast<std::uint32_t>(entry.red) << 16) |
           (static_cast<std::uint32_t>(entry.green) << 8) | entry.blue;
}

const PaletteTable& CurrentPalette() {
    return State().palette;
}
int CurrentPaletteChunk() {
    return State().currentChunk;
}
std::uint32_t SpriteColourKey() {
    return State().spriteColourKey;
}
int TransparentIndex() {
    return State().transparentIndex;
}

} // namespace velmora
