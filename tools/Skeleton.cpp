/*
 * Turns the open data set into the text of a starting script. GuessGameType weighs the graphics
 * and the maps, then SkeletonScript passes one ScriptText through the writers, which append to it
 * in script order. That order matters: WriteHeader opens the gameinfo block, the next two writers
 * add to it, and WritePictureList closes it before episodes and walls follow. The data comes from
 * accessors such as Graphics() and GameMaps(), so a data set must be open before either public
 * function is called. Pictures are handled here by index, while the script wants chunk numbers,
 * hence the repeated addition of FirstPictureChunk.
 */
#include "tools/Skeleton.h"

#include "data/modAudioT.h"
#include "data/modDataPath.h"
#include "data/modGameMaps.h"
#include "data/modVGAGraph.h"
#include "data/modVSwap.h"
#include "script/GameDefinition.h"

#include <algorithm>
#include <sstream>

namespace velmora {

namespace {

// Serves both as the step between episodes and as the size for which WriteEpisodes leaves out the
// nummaps line.
constexpr int MapsPerEpisode = 10;
// Caps both wall writers, which keeps their codes below the doors written from 90 upwards.
constexpr int MaxWallCode = 63; // codes above are doors, floors and areas in these games
// Object-plane codes with which gt_blakestone maps set their flats.
constexpr int FlatTextureCode = 0xFB00;
constexpr int FlatColourCode = 0xFE00;

// The index counts from 0 within the pictures and is not a chunk number. It is not checked here,
// so callers stay within 0..PictureCount - 1.
const PictureSize& PictureAt(int index) {
    return Graphics().PictureTable[static_cast<std::size_t>(index)];
}

// The height limits keep out other pictures 320 wide, such as a 320 x 200 full screen or a 320 x 8
// window edge.
bool StatusBarShaped(const PictureSize& size) {
    return size.Width == 320 && size.Height >= 24 && size.Height <= 64;
}

// Tall and narrow, but wider than the thin frame pieces around texts.
bool SideBarShaped(const PictureSize& size) {
    // A 64 x 128 picture just passes, since twice 64 is 128. An 8 x 192 frame piece fails on its
    // width.
    return size.Height >= 100 && size.Width >= 32 && size.Width * 2 <= size.Height;
}

// The first picture that fits, preferring a height of 40; -1 when none does.
int FindStatusBar() {
    int found = -1;
    for (int i = 0; i < Graphics().PictureCount; ++i) {
        if (!StatusBarShaped(PictureAt(i)))
            continue;
        // A 40-row bar ends the search at once, even after another candidate. With a 48-row bar at
        // index 3 and a 40-row bar at index 9 the result is 9; without the latter it is 3.
        if (PictureAt(i).Height == 40)
            return i;
        if (found < 0)
            found = i;
    }
    return found;
}

// Takes the first match in table order and gives -1 when there is none, which GuessGameType reads
// as the sign of gt_catacombtrilogy.
int FindSideBar() {
    for (int i = 0; i < Graphics().PictureCount; ++i)
        if (SideBarShaped(PictureAt(i)))
            return i;
    return -1;
}

// A single matching code in one map is enough. The search loads maps one after another into
// GameMaps(), so afterwards the planes there belong to the last map it loaded.
bool MapsSetFlats() {
    for (int m = 0; m < GameMaps().MapCount; ++m) {
        // Plane 1 is indexed below, so a map that fails to load or has fewer than two planes is
        // passed over without ending the search.
        if (!LoadMap(m) || GameMaps().MapPlanes.size() < 2)
            continue;
        // The codes must arrive as non-negative numbers: 0xFB00 is 64256, while the same 16 bits
        // read as signed would be -1280 and never match.
        for (const std::int32_t code : GameMaps().MapPlanes[1])
            if (code == FlatTextureCode || code == FlatColourCode)
                return true;
    }
    return false;
}

std::string SizeText(const PictureSize& size) {
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

// Roles whose pictures these games draw at a known size.
std::string RoleCandidates(const PictureSize& size) {
    struct Shape {
        int width, height;
        const char* roles;
    };
    static const Shape shapes[] = {
        {320, 200, "full screen: pt_title, pt_credits, pt_deathscreen, victory and end screens"},
        {320, 40, "status bar: pt_statusbar"},
        {24, 32, "face: pt_firstface, pt_deadface"},
        {8, 16,
         "status-bar digit or key: pt_num0, pt_blanknum, pt_nokey, pt_key1, pt_key2; "
         "narrow sign: pt_expoint, pt_apostrophe"},
        {16, 16, "level-completed letter or digit: pt_inum0, pt_a, pt_colon, pt_percent"},
        {48, 24, "a weapon's statusbarpic"},
        {64, 32, "pt_paused"},
        {320, 8, "pt_topwindowpic"},
        {8, 192, "pt_leftwindowpic, pt_rightwindowpic"},
    };
    // Exact sizes go first, so 320 x 40 gets the table's text, while 320 x 48 falls through to the
    // looser shape test below.
    for (const Shape& shape : shapes)
        if (shape.width == size.Width && shape.height == size.Height)
            return shape.roles;
    if (StatusBarShaped(size))
        return "status bar: pt_statusbar";
    if (SideBarShaped(size))
        return "side bar: pt_sidebar";
    // WritePictureList takes the empty string as no suggestion and leaves out the comma.
    return "";
}

// The type indexes the list directly, so it must lie in 0..3 and the names must stay in the order
// of the gt_ values.
const char* GameTypeName(int type) {
    static const char* names[] = {"gt_normal", "gt_blakestone", "gt_catacomb3d",
                                  "gt_catacombtrilogy"};
    return names[type];
}

// Collects the script in memory line by line. The writers share one instance, so their call order
// is the order of the text.
class ScriptText {
  public:
    void Line(const std::string& text = "") { text_ += text + "\r\n"; }
    // The text must be a single line, because a line break inside it would end the comment and
    // leave the rest to be read as script.
    void Comment(const std::string& text) { Line(text.empty() ? ";" : "; " + text); }
    void Banner(const std::string& title) {
        Line();
        Comment(std::string(76, '-'));
        Comment(title);
        Comment(std::string(76, '-'));
    }
    // The reference lasts only as long as this object; SkeletonScript returns a copy by value for
    // that reason.
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// Leaves the gameinfo block open. Whatever is written before WritePictureList puts its "end"
// becomes part of that block.
void WriteHeader(ScriptText& s, const GameTypeGuess& guess) {
    const DataPathState& path = DataPath();
    s.Comment(std::string(76, '='));
    s.Comment("A starting script for the data files *." + path.DataFileExtension + " (" +
              (path.EgaDataSet ? "EGA graphics, no page file" : "VGA graphics with a page file") +
              ").");
    s.Comment("Written by velmora-data skeleton; docs/modding.md says how to go on from");
    s.Comment("here and docs/zpk.md describes every command. It passes the checker");
    s.Comment("as it stands; fill in the roles of the pictures, sounds and songs, the");
    s.Comment("actors, objects and weapons.");
    s.Comment(std::string(76, '='));
    s.Line();
    s.Line("gameinfo");
    s.Comment("game type guessed from " + guess.reason);
    s.Line(std::string("gametype ") + GameTypeName(guess.gameType));
}

// Writes comments only. The ranges are inclusive, so 87 sounds are shown as 0..86.
void WriteCounts(ScriptText& s) {
    const AudioChunkState& audio = AudioChunks();
    s.Comment("sounds 0.." + std::to_string(audio.NumSounds - 1) + " (" +
              std::to_string(audio.NumSounds) + " sound effects) and songs 0.." +
              std::to_string(audio.MusicCount - 1) + " (" + std::to_string(audio.MusicCount) +
              " songs): give them roles with");
    s.Comment("setsound st_ROLE N and setsong mt_ROLE N, and each map its song with mapmusic");
    // An EGA set has no page file, so the digitised sounds are mentioned for VGA sets alone.
    if (!DataPath().EgaDataSet)
        s.Comment(
            std::to_string(PageFile().DigitisedSoundCount) +
            " digitised sounds in the page file: a digimap block says which sound each replaces");
}

// Takes statusBar as a picture index, or -1 when FindStatusBar found nothing, and turns it into a
// chunk number on output.
void WriteRequiredPictures(ScriptText& s, int statusBar) {
    const GraphicsState& g = Graphics();
    s.Line();
    s.Comment("The level-completed screen needs pt_colon, pt_inum0, pt_percent, pt_a and");
    s.Comment("pt_expoint; until they are set it is skipped.");
    s.Line("nointermission");
    s.Line();
    if (statusBar >= 0) {
        s.Comment("the " + SizeText(PictureAt(statusBar)) + " picture shaped like a status bar");
        s.Line("setpicture pt_statusbar " + std::to_string(g.FirstPictureChunk + statusBar));
    } else {
        // The bar is placed at the bottom of the screen and the 3D view ends
        // above it, so the lowest picture leaves the most of the view.
        int lowest = 0;
        // The strict comparison keeps the first of equally low pictures: heights 64, 8, 8 give
        // index 1.
        for (int i = 1; i < g.PictureCount; ++i)
            if (PictureAt(i).Height < PictureAt(lowest).Height)
                lowest = i;
        s.Comment("no picture is shaped like a status bar (320 wide, 24 to 64 rows): the lowest");
        s.Comment("picture (" + SizeText(PictureAt(lowest)) + ") stands in");
        s.Line("setpicture pt_statusbar " + std::to_string(g.FirstPictureChunk + lowest));
    }
    s.Comment("the 8 x 8 tiles: the chunk after the pictures");
    // The limit matters when the pictures run up to the end of the chunks: with both
    // PictureChunkEnd and LastChunkIndex at 150, chunk 149 is written.
    s.Line("setpicture pt_tile8 " +
           std::to_string(std::min(g.PictureChunkEnd, g.LastChunkIndex - 1)));
    if (g.FontCount >= 1) {
        // The menu takes the second font if there is one, else the first: with fonts from chunk 1,
        // two fonts give chunk 2 and one font gives chunk 1.
        const int menu = g.FirstFontChunk + std::min(1, g.FontCount - 1);
        s.Comment("fonts: chunks " + std::to_string(g.FirstFontChunk) + ".." +
                  std::to_string(g.FirstFontChunk + g.FontCount - 1));
        s.Line("setfont ft_menu " + std::to_string(menu));
        s.Line("setfont ft_endart " + std::to_string(g.FirstFontChunk));
        s.Line("setfont ft_highscore " + std::to_string(g.FirstFontChunk));
    }
}

void WritePictureList(ScriptText& s) {
    const GraphicsState& g = Graphics();
    s.Line();
    s.Comment("Every picture, as a role candidate: pick its role from the exported");
    s.Comment("pictures (velmora-data export), put it in place of ROLE and remove the \";\".");
    for (int i = 0; i < g.PictureCount; ++i) {
        const int chunk = g.FirstPictureChunk + i;
        const std::string candidates = RoleCandidates(PictureAt(i));
        s.Comment("chunk " + std::to_string(chunk) + ": " + SizeText(PictureAt(i)) +
                  (candidates.empty() ? "" : ", " + candidates));
        // The leading semicolon keeps the line a comment, so the unfilled word ROLE never reaches
        // the script as a command.
        s.Line(";setpicture ROLE " + std::to_string(chunk));
    }
    if (g.MaskedCount > 0)
        s.Comment("masked pictures (sprites of this set): chunks " +
                  std::to_string(g.FirstMaskedChunk) + ".." +
                  std::to_string(g.FirstMaskedChunk + g.MaskedCount - 1));
    // Closes the gameinfo block that WriteHeader opened.
    s.Line("end");
}

void WriteEpisodes(ScriptText& s) {
    const GameMapsState& maps = GameMaps();
    s.Banner("Episodes: ten maps each, in the order of the map file.");
    // With 23 maps the blocks start at 0, 10 and 20 and hold 10, 10 and 3 maps; only the last one
    // gets a nummaps line.
    for (int first = 0; first < maps.MapCount; first += MapsPerEpisode) {
        const int count = std::min(MapsPerEpisode, maps.MapCount - first);
        s.Line();
        // The number is the episode's first map counted from 0, while the title counts episodes
        // from 1.
        s.Line("episode " + std::to_string(first) + " \"Episode " +
               std::to_string(first / MapsPerEpisode + 1) + "\"");
        if (count != MapsPerEpisode)
            s.Line("nummaps " + std::to_string(count));
        for (int k = 0; k < count; ++k) {
            const MapHeaderRecord& header =
                maps.MapHeaderTable[static_cast<std::size_t>(first + k)];
            s.Comment("map " + std::to_string(k + 1) + ": " + CleanMapName(header.Name) + ", " +
                      std::to_string(header.Width) + " x " + std::to_string(header.Height));
        }
        s.Line("end");
    }
}

// Light and dark faces on consecutive pages; the last eight pages hold the
// doors, as in the built-in defaults.
void WritePageFileWalls(ScriptText& s) {
    const int pages = PageFile().WallPageCount;
    // With 106 pages, 98 remain for walls and make 49 pairs, code 49 using pages 96 and 97. Below
    // ten pages nothing is held back, so walls and doors share pages.
    const int wallPages = pages >= 10 ? pages - 8 : pages;
    const int walls = std::clamp(wallPages / 2, 1, MaxWallCode);
    s.Comment("map codes 1.." + std::to_string(walls) +
              ": wall pages in pairs (north-south face, east-west face)");
    for (int code = 1; code <= walls; ++code) {
        const int texture = std::min(2 * (code - 1), pages - 1);
        s.Line("addwall " + std::to_string(code) + " " + std::to_string(texture) + " " +
               std::to_string(std::min(texture + 1, pages - 1)));
    }
    // The defaults' door pages, kept inside a page file with fewer pages.
    const auto page = [&](int fromEnd) {
        // Counts back from the end and clamps: with 106 pages page(8) is 98, with 4 pages it is 0.
        return std::to_string(std::clamp(pages - fromEnd, 0, pages - 1));
    };
    s.Comment(
        "doors: vertical code (code + 1 is the horizontal door), leaf faces, side faces, kind");
    s.Line("adddoor 90 " + page(8) + " " + page(7) + " " + page(6) + " " + page(5) + " dr_normal");
    const char* locks[] = {"dr_lock1", "dr_lock2", "dr_lock3", "dr_lock4"};
    // Codes go up in twos, 92 to 98, because each door also takes the next code for its horizontal
    // form. The four locks share the same pages.
    for (int k = 0; k < 4; ++k)
        s.Line("adddoor " + std::to_string(92 + 2 * k) + " " + page(2) + " " + page(1) + " " +
               page(6) + " " + page(5) + " " + locks[k]);
    s.Line("adddoor 100 " + page(4) + " " + page(3) + " " + page(6) + " " + page(5) + " dr_normal");
}

// EGA walls are square pictures of the graphics file, one per wall.
void WritePictureWalls(ScriptText& s) {
    const GraphicsState& g = Graphics();
    std::vector<int> squares;
    // The 32-pixel minimum leaves out small square pictures such as the 16 x 16 letters.
    for (int i = 0; i < g.PictureCount && static_cast<int>(squares.size()) < MaxWallCode; ++i)
        if (PictureAt(i).Width == PictureAt(i).Height && PictureAt(i).Width >= 32)
            squares.push_back(g.FirstPictureChunk + i);
    if (squares.empty()) {
        s.Comment("no square picture to serve as a wall: the first picture stands in");
        squares.push_back(g.FirstPictureChunk);
    }
    s.Comment("map codes 1.." + std::to_string(squares.size()) +
              ": the square pictures, the same on every face");
    for (std::size_t k = 0; k < squares.size(); ++k)
        s.Line("addwall " + std::to_string(k + 1) + " " + std::to_string(squares[k]) + " " +
               std::to_string(squares[k]));
}

// For EGA sets the block holds only addwall lines, since the door lines come from page-file pages.
void WriteWalls(ScriptText& s) {
    s.Banner("Walls and doors.");
    s.Line("walls");
    if (DataPath().EgaDataSet)
        WritePictureWalls(s);
    else
        WritePageFileWalls(s);
    s.Line("end");
}

} // namespace

GameTypeGuess GuessGameType() {
    if (DataPath().EgaDataSet) {
        const int side = FindSideBar();
        if (side >= 0)
            return {gt_catacomb3d, "EGA graphics and a side-bar shaped picture (chunk " +
                                       std::to_string(Graphics().FirstPictureChunk + side) + ", " +
                                       SizeText(PictureAt(side)) + ")"};
        return {gt_catacombtrilogy, "EGA graphics and no side-bar shaped picture"};
    }
    if (MapsSetFlats())
        return {gt_blakestone,
                "VGA graphics and maps that set their floor and ceiling in the object plane"};
    const int bar = FindStatusBar();
    // FindStatusBar prefers 40 rows, so another height here means that no 40-row bar exists. A set
    // without any bar-shaped picture goes on to gt_normal.
    if (bar >= 0 && PictureAt(bar).Height != 40)
        return {gt_blakestone, "VGA graphics and a status bar " +
                                   std::to_string(PictureAt(bar).Height) + " rows tall (chunk " +
                                   std::to_string(Graphics().FirstPictureChunk + bar) + ")"};
    return {gt_normal, bar >= 0 ? "VGA graphics and a 320 x 40 status bar (chunk " +
                                      std::to_string(Graphics().FirstPictureChunk + bar) + ")"
                                : std::string("VGA graphics")};
}

std::string SkeletonScript() {
    ScriptText s;
    WriteHeader(s, GuessGameType());
    WriteCounts(s);
    WriteRequiredPictures(s, FindStatusBar());
    WritePictureList(s);
    WriteEpisodes(s);
    WriteWalls(s);
    return s.Text();
}

} // namespace velmora
